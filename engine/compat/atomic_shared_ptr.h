// std::atomic<std::shared_ptr<T>> for standard libraries that lack it (older libc++, such as the
// one of the WebAssembly toolchain): the same members over the std::atomic_* free functions of
// shared_ptr. Where the library has the specialization this header only includes <atomic>.
#pragma once

#include <atomic>
#include <memory>

#if !defined(__cpp_lib_atomic_shared_ptr)
namespace std
{
// Wraps one plain shared_ptr and sends every load, store, exchange and compare on it through the
// library's atomic free functions. Direct access to m_value from a new member would race with
// those calls.
template <class T>
struct atomic<shared_ptr<T>>
{
    using value_type = shared_ptr<T>;

    // Starts out holding a null pointer.
    constexpr atomic() noexcept = default;
    atomic(shared_ptr<T> desired) noexcept : m_value(std::move(desired)) {}
    atomic(const atomic&) = delete;
    atomic& operator=(const atomic&) = delete;

    // The returned copy owns a reference, so the object stays alive for the caller even if another
    // thread stores a new pointer right after.
    shared_ptr<T> load(memory_order order = memory_order_seq_cst) const noexcept
    {
        return atomic_load_explicit(&m_value, order);
    }
    void store(shared_ptr<T> desired, memory_order order = memory_order_seq_cst) noexcept
    {
        atomic_store_explicit(&m_value, std::move(desired), order);
    }
    // Hands the previous pointer to the caller, so its reference is released outside the atomic
    // step.
    shared_ptr<T> exchange(shared_ptr<T> desired, memory_order order = memory_order_seq_cst) noexcept
    {
        return atomic_exchange_explicit(&m_value, std::move(desired), order);
    }
    bool compare_exchange_strong(shared_ptr<T>& expected, shared_ptr<T> desired, memory_order success,
                                 memory_order failure) noexcept
    {
        // Succeeds only if both pointers have the same address and share ownership. On failure,
        // expected receives the current value, ready for another attempt.
        return atomic_compare_exchange_strong_explicit(&m_value, &expected, std::move(desired), success,
                                                       failure);
    }
    bool compare_exchange_strong(shared_ptr<T>& expected, shared_ptr<T> desired,
                                 memory_order order = memory_order_seq_cst) noexcept
    {
        return compare_exchange_strong(expected, std::move(desired), order, order);
    }
    bool compare_exchange_weak(shared_ptr<T>& expected, shared_ptr<T> desired, memory_order success,
                               memory_order failure) noexcept
    {
        // May fail even when the values match, so call it in a loop.
        return atomic_compare_exchange_weak_explicit(&m_value, &expected, std::move(desired), success,
                                                     failure);
    }
    bool compare_exchange_weak(shared_ptr<T>& expected, shared_ptr<T> desired,
                               memory_order order = memory_order_seq_cst) noexcept
    {
        return compare_exchange_weak(expected, std::move(desired), order, order);
    }
    operator shared_ptr<T>() const noexcept { return load(); }
    // Returns nothing, so assignments cannot be chained.
    void operator=(shared_ptr<T> desired) noexcept { store(std::move(desired)); }
    bool is_lock_free() const noexcept { return atomic_is_lock_free(&m_value); }

private:
    shared_ptr<T> m_value;
};
}  // namespace std
#endif
