/*
 * Checks engine::Delegate, a callable value bound to a free function, to a method with its object,
 * or to a callable object with an optional identity pointer. The small types above the tests
 * supply the targets: plain, const, noexcept, static and virtual methods, and a class with two
 * bases. The first tests call through delegates and look at results, forwarded arguments and the
 * empty state. The later ones deal with equality, which rests on the target and not on where the
 * delegate was made.
 */
#include "engine/events/delegate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Free functions have no object to write to, so FreeSet and FreeNegate leave their result here. It
// carries over between tests, so set it through a call before checking it.
int g_lastFree = 0;

void FreeSet(int value)
{
    g_lastFree = value;
}
// The body differs from that of FreeSet, so a linker that merges identical functions cannot give
// both the same address, and the two stay unequal as targets.
void FreeNegate(int value)
{
    g_lastFree = -value;
}
// Since C++17 noexcept is part of a function's type, so binding this one needs its own match in
// MakeDelegate.
int FreeTwice(int value) noexcept
{
    return 2 * value;
}

struct Counter
{
    int m_value = 0;

    void Add(int amount) { m_value += amount; }
    void Sub(int amount) { m_value -= amount; }
    int Get() const { return m_value; }
    int Plus(int amount) const noexcept { return m_value + amount; }
    static int Square(int value) { return value * value; }
};

struct Base
{
    virtual ~Base() = default;
    virtual std::string Name() const { return "base"; }
    // Gives Base a second virtual method with the same signature as Name, so two delegates can
    // differ in the method alone.
    virtual std::string Other() const { return "other"; }
};

struct Derived : Base
{
    std::string Name() const override { return "derived"; }
};

// A second base at a non-zero offset: calling through it needs the this-adjustment that the
// member pointer carries.
struct Tagged
{
    virtual ~Tagged() = default;
    int m_tag = 7;
    int Tag() const { return m_tag; }
};

// Base comes first and has a virtual table, so the Tagged part lies further inside the object and
// its address differs from that of the whole.
struct Both : Base, Tagged
{
};

TEST(DelegateTest, CallsEachKindOfTarget)
{
    Counter counter;
    auto add = engine::MakeDelegate(&counter, &Counter::Add);
    add(5);
    add(2);
    EXPECT_EQ(counter.m_value, 7);

    const Counter& constCounter = counter;
    EXPECT_EQ(engine::MakeDelegate(&constCounter, &Counter::Get)(), 7);
    EXPECT_EQ(engine::MakeDelegate(&counter, &Counter::Plus)(3), 10);

    // FreeSet returns nothing, so the call is checked through the global it writes.
    engine::MakeDelegate (&FreeSet)(42);
    EXPECT_EQ(g_lastFree, 42);
    EXPECT_EQ(engine::MakeDelegate(&FreeTwice)(21), 42);
    EXPECT_EQ(engine::MakeDelegate(&Counter::Square)(9), 81);

    int calls = 0;
    // The counter is raised before it is added, so 10 gives 11 on the first call and 12 on the
    // second. The state lives in the captured local, which must outlive the delegate.
    auto lambda = engine::Delegate<int(int)>::FromCallable(nullptr, [&calls](int v) { return v + ++calls; });
    EXPECT_EQ(lambda(10), 11);
    EXPECT_EQ(lambda(10), 12);
}

TEST(DelegateTest, MethodCallsDispatchVirtuallyAndAdjustThis)
{
    Derived derived;
    EXPECT_EQ(engine::MakeDelegate(&derived, &Base::Name)(), "derived");
    Both both;
    // Without the shift to the Tagged part, Tag would read m_tag from the wrong place and not
    // return 7.
    EXPECT_EQ(engine::MakeDelegate(&both, &Tagged::Tag)(), 7);
}

TEST(DelegateTest, ArgumentsAreForwardedByReferenceAndByValue)
{
    auto append = engine::Delegate<void(std::vector<int>&, int)>::FromCallable(
        nullptr, [](std::vector<int>& out, int v) { out.push_back(v); });
    std::vector<int> out;
    append(out, 1);
    append(out, 2);
    EXPECT_EQ(out, (std::vector<int>{1, 2}));

    // Move-only arguments pass through every hop of the call.
    auto take = engine::Delegate<int(std::unique_ptr<int>)>::FromCallable(
        nullptr, [](std::unique_ptr<int> p) { return *p; });
    // A unique_ptr cannot be copied, so a single copy anywhere on the way would stop this from
    // compiling.
    EXPECT_EQ(take(std::make_unique<int>(9)), 9);
}

TEST(DelegateTest, EmptyDelegates)
{
    engine::Delegate<void(int)> empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty, engine::Delegate<void(int)>{});
    // Binding a null function pointer gives an empty delegate instead of one that looks bound and
    // fails when called.
    EXPECT_FALSE(engine::Delegate<void(int)>::FromFunction(static_cast<void (*)(int)>(nullptr)));
    EXPECT_TRUE(engine::MakeDelegate(&FreeSet));
    // The death check runs the call in a child process, so the abort does not end the test run.
    // The text must match what that process prints to the error stream.
    EXPECT_DEATH(empty(1), "empty delegate");
}

TEST(DelegateTest, CopiesShareTheCallable)
{
    int calls = 0;
    auto original = engine::Delegate<void()>::FromCallable(nullptr, [&calls] { ++calls; });
    auto copy = original;
    copy();
    original();
    EXPECT_EQ(calls, 2);
    // With no identity given, equality comes from the shared callable, so a copy equals its
    // original.
    EXPECT_EQ(copy, original);
}

struct EqualityCase
{
    const char* m_name;
    engine::Delegate<void(int)> m_a;
    engine::Delegate<void(int)> m_b;
    bool m_equal;
};

TEST(DelegateTest, Equality)
{
    Counter first;
    Counter second;
    int identity = 0;
    int otherIdentity = 0;
    auto noop = [](int) {};
    // Made once and used on both sides of its case, because each FromCallable call with a null
    // identity gives a delegate equal only to its own copies.
    auto anonymous = engine::Delegate<void(int)>::FromCallable(nullptr, noop);
    using D = engine::Delegate<void(int)>;

    // For callables the identity pointer decides and not the code: two different lambdas with the
    // same identity are equal. An identity that happens to be an object's address must still not
    // equal a method bound to that object.
    const std::vector<EqualityCase> cases = {
        {"same object and method", engine::MakeDelegate(&first, &Counter::Add),
         engine::MakeDelegate(&first, &Counter::Add), true},
        {"same method, other object", engine::MakeDelegate(&first, &Counter::Add),
         engine::MakeDelegate(&second, &Counter::Add), false},
        {"other method, same object", engine::MakeDelegate(&first, &Counter::Add),
         engine::MakeDelegate(&first, &Counter::Sub), false},
        {"same free function", engine::MakeDelegate(&FreeSet), engine::MakeDelegate(&FreeSet), true},
        {"other free function", engine::MakeDelegate(&FreeSet), engine::MakeDelegate(&FreeNegate), false},
        {"free function vs method", engine::MakeDelegate(&FreeSet),
         engine::MakeDelegate(&first, &Counter::Add), false},
        {"empty vs bound", D{}, engine::MakeDelegate(&FreeSet), false},
        {"callables, same identity", D::FromCallable(&identity, noop), D::FromCallable(&identity, [](int) {}),
         true},
        {"callables, other identity", D::FromCallable(&identity, noop), D::FromCallable(&otherIdentity, noop),
         false},
        {"callable identity vs method on that object", D::FromCallable(&first, noop),
         engine::MakeDelegate(&first, &Counter::Add), false},
        {"anonymous callable vs its copy", anonymous, anonymous, true},
        {"two anonymous callables", D::FromCallable(nullptr, noop), D::FromCallable(nullptr, noop), false},
    };
    for (const EqualityCase& c : cases)
    {
        EXPECT_EQ(c.m_a == c.m_b, c.m_equal) << c.m_name;
        // Equality is checked in both directions, since a comparison that looks only at the left
        // side's kind could pass one way and fail the other.
        EXPECT_EQ(c.m_b == c.m_a, c.m_equal) << c.m_name << " (swapped)";
        EXPECT_EQ(c.m_a != c.m_b, !c.m_equal) << c.m_name;
    }
}

TEST(DelegateTest, EqualityOfConstAndVirtualMethods)
{
    Counter first;
    Counter second;
    const Counter* constFirst = &first;
    using Getter = engine::Delegate<int()>;
    EXPECT_EQ(engine::MakeDelegate(constFirst, &Counter::Get),
              engine::MakeDelegate(constFirst, &Counter::Get));
    EXPECT_NE(engine::MakeDelegate(constFirst, &Counter::Get), engine::MakeDelegate(&second, &Counter::Get));
    // A const method bound through a non-const pointer is still the same target and method.
    EXPECT_EQ(Getter::FromMethod(&first, &Counter::Get), Getter::FromMethod(constFirst, &Counter::Get));

    // Virtual member pointers hold a slot rather than an address: different slots differ.
    Derived derived;
    using Namer = engine::Delegate<std::string()>;
    EXPECT_EQ(Namer::FromMethod(&derived, &Base::Name), Namer::FromMethod(&derived, &Base::Name));
    EXPECT_NE(Namer::FromMethod(&derived, &Base::Name), Namer::FromMethod(&derived, &Base::Other));

    // The same object reached through a derived pointer and through its (offset) base pointer.
    Both both;
    Tagged* tagged = &both;
    // Makes sure that the two addresses really differ; if they were the same, the comparison below
    // would prove nothing.
    ASSERT_NE(static_cast<void*>(&both), static_cast<void*>(tagged));
    // The raw pointers differ, so equality holds only if each is first brought to the Tagged part
    // on which the method runs.
    EXPECT_EQ(Getter::FromMethod(&both, &Tagged::Tag), Getter::FromMethod(tagged, &Tagged::Tag));
}

}  // namespace
