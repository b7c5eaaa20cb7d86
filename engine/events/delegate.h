#pragma once

// engine::Delegate<R(Args...)>: a small, copyable reference to "something to call".
//
// A delegate is one of three kinds:
//   - a member function bound to a target object (const, non-const and noexcept methods);
//   - a free or static function;
//   - an arbitrary callable (a lambda), owned by the delegate through a shared pointer.
//
// Equality is what makes unsubscribing work: two method delegates are equal when both the
// target object and the method match; two function delegates when the function matches; two
// callable delegates when their identity pointers match (the callable itself is not compared,
// because lambdas have no useful equality). A callable made without an identity is equal only
// to copies of itself.
//
// Threading: a delegate is an immutable value; copies may be called from any thread. The
// target object must outlive every call, as the delegate does not own it.

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine
{

template <typename Signature>
class Delegate;

namespace detail
{

class UnknownClass;

// A pointer to a member of an incomplete class is the widest member pointer the ABI has, so
// every member pointer fits in this many bytes.
inline constexpr std::size_t DELEGATE_METHOD_BYTES = sizeof(void(UnknownClass::*)());

// Reports a call through an empty delegate and aborts. Kept in release builds: the alternative
// is a jump through a null pointer with no message.
[[noreturn]] void EmptyDelegateCalled();

// Splits a member function pointer type into its class and its call signature, dropping the
// const and noexcept qualifiers, which do not change how the delegate is called.
// (Volatile and ref-qualified methods are not supported.)
template <typename Method>
struct MethodTraits;

template <typename C, typename R, typename... A>
struct MethodTraits<R (C::*)(A...)>
{
    using Class = C;
    using Signature = R(A...);
};
template <typename C, typename R, typename... A>
struct MethodTraits<R (C::*)(A...) const>
{
    using Class = C;
    using Signature = R(A...);
};
template <typename C, typename R, typename... A>
struct MethodTraits<R (C::*)(A...) noexcept>
{
    using Class = C;
    using Signature = R(A...);
};
template <typename C, typename R, typename... A>
struct MethodTraits<R (C::*)(A...) const noexcept>
{
    using Class = C;
    using Signature = R(A...);
};

// Calls f with args and converts the result to R; a void R discards the result.
template <typename R, typename F, typename... CallArgs>
R InvokeAs(F&& f, CallArgs&&... args)
{
    if constexpr (std::is_void_v<R>)
    {
        std::invoke(std::forward<F>(f), std::forward<CallArgs>(args)...);
    }
    else
    {
        return std::invoke(std::forward<F>(f), std::forward<CallArgs>(args)...);
    }
}

}  // namespace detail

// A bound method, a function or a callable with the call signature R(Args...). Default
// constructed delegates are empty; calling one is a programmer error and aborts.
template <typename R, typename... Args>
class Delegate<R(Args...)>
{
public:
    // An empty delegate: false in a boolean test, equal only to other empty delegates.
    constexpr Delegate() noexcept = default;

    // Binds method to target, which must not be null and may be of a class derived from the
    // method's class. Cost: no allocation.
    template <typename T, typename Method>
    requires std::is_member_function_pointer_v<Method> && std::is_invocable_r_v<R, Method, T*, Args...>
    static Delegate FromMethod(T* target, Method method) noexcept
    {
        static_assert(sizeof(Method) <= detail::DELEGATE_METHOD_BYTES,
                      "member function pointer wider than the delegate's storage");
        using Class = typename detail::MethodTraits<Method>::Class;
        // Stored as a pointer to the method's class, so that the same object reached through a
        // derived or const pointer gives an equal delegate. The invocable check above has already
        // rejected calling a non-const method on a const target.
        const Class* object = target;
        Delegate delegate;
        delegate.m_kind = Kind::Method;
        delegate.m_target = const_cast<Class*>(object);
        delegate.m_stub = &MethodStub<Class, Method>;
        std::memcpy(delegate.m_method, &method, sizeof(Method));
        return delegate;
    }

    // Binds a free or static function. Cost: no allocation.
    template <typename Function>
    requires std::is_pointer_v<Function> && std::is_function_v<std::remove_pointer_t<Function>> &&
        std::is_invocable_r_v<R, Function, Args...>
    static Delegate FromFunction(Function function) noexcept
    {
        Delegate delegate;
        if (function == nullptr)
        {
            return delegate;
        }
        delegate.m_kind = Kind::Function;
        delegate.m_stub = &FunctionStub<Function>;
        std::memcpy(delegate.m_method, &function, sizeof(Function));
        return delegate;
    }

    // Wraps any callable (a lambda, a functor). identity decides equality, so pass the pointer
    // that you will later unsubscribe with (typically `this`); with a null identity the delegate
    // equals only its own copies. Cost: one allocation; copies share the callable.
    template <typename F>
    requires std::is_invocable_r_v < R, std::decay_t<F>
    &, Args... > static Delegate FromCallable(const void* identity, F&& callable)
    {
        using Stored = std::decay_t<F>;
        Delegate delegate;
        delegate.m_kind = Kind::Callable;
        delegate.m_callable = std::make_shared<Stored>(std::forward<F>(callable));
        delegate.m_target = identity != nullptr ? const_cast<void*>(identity) : delegate.m_callable.get();
        delegate.m_stub = &CallableStub<Stored>;
        return delegate;
    }

    // Calls the bound target. Aborts with a message when the delegate is empty.
    R operator()(Args... args) const
    {
        if (m_stub == nullptr)
        {
            detail::EmptyDelegateCalled();
        }
        return m_stub(*this, std::forward<Args>(args)...);
    }

    // True when the delegate is bound to something.
    explicit operator bool() const noexcept { return m_kind != Kind::Empty; }

    // Same kind and same target; for methods and functions also the same function.
    friend bool operator==(const Delegate& a, const Delegate& b) noexcept
    {
        if (a.m_kind != b.m_kind || a.m_target != b.m_target)
        {
            return false;
        }
        if (a.m_kind == Kind::Callable)
        {
            return true;
        }
        // The stub encodes the target class and the member pointer type: the same bytes may
        // denote different virtual slots in unrelated classes.
        return a.m_stub == b.m_stub && std::memcmp(a.m_method, b.m_method, sizeof(m_method)) == 0;
    }

private:
    enum class Kind : unsigned char
    {
        Empty,
        Method,
        Function,
        Callable
    };
    using Stub = R (*)(const Delegate&, Args...);

    // Not inlined: real calls come through m_stub and cannot inline it anyway, and where a
    // direct call would inline, g++ 12 wrongly warns (-Warray-bounds) about the never-taken
    // virtual-dispatch branch of a member pointer call on a small object.
    template <typename Class, typename Method>
    [[gnu::noinline]] static R MethodStub(const Delegate& self, Args... args)
    {
        Method method;
        std::memcpy(&method, self.m_method, sizeof(Method));
        return detail::InvokeAs<R>(method, static_cast<Class*>(self.m_target), std::forward<Args>(args)...);
    }

    template <typename Function>
    static R FunctionStub(const Delegate& self, Args... args)
    {
        Function function;
        std::memcpy(&function, self.m_method, sizeof(Function));
        return detail::InvokeAs<R>(function, std::forward<Args>(args)...);
    }

    template <typename Stored>
    static R CallableStub(const Delegate& self, Args... args)
    {
        return detail::InvokeAs<R>(*static_cast<Stored*>(self.m_callable.get()), std::forward<Args>(args)...);
    }

    Stub m_stub = nullptr;
    void* m_target = nullptr;
    // The member or function pointer as raw bytes, zero-padded, so that equality works for any
    // member pointer type without knowing it.
    alignas(void*) unsigned char m_method[detail::DELEGATE_METHOD_BYTES] = {};
    std::shared_ptr<void> m_callable;
    Kind m_kind = Kind::Empty;
};

// Binds method to object, deducing the signature from the method: MakeDelegate(this, &Hud::OnScore).
template <typename T, typename Method>
requires std::is_member_function_pointer_v<Method>
auto MakeDelegate(T* object, Method method) noexcept
{
    return Delegate<typename detail::MethodTraits<Method>::Signature>::FromMethod(object, method);
}

// Binds a free or static function, deducing the signature: MakeDelegate(&OnQuit).
template <typename R, typename... A>
Delegate<R(A...)> MakeDelegate(R (*function)(A...)) noexcept
{
    return Delegate<R(A...)>::FromFunction(function);
}

// Binds a noexcept free or static function.
template <typename R, typename... A>
Delegate<R(A...)> MakeDelegate(R (*function)(A...) noexcept) noexcept
{
    return Delegate<R(A...)>::FromFunction(function);
}

}  // namespace engine
