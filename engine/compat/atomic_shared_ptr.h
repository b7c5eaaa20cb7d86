// engine::compat::atomic<std::shared_ptr<T>>: the standard library's std::atomic<std::shared_ptr<T>>
// where it has one, else the same members over the std::atomic_* free functions of shared_ptr
// (older libc++, such as the one of the WebAssembly toolchain). Code that needs an atomic
// shared pointer names this one, so that nothing is added to namespace std.
//
// Under the thread sanitizer the free functions are used as well: libstdc++'s atomic<shared_ptr>
// guards the pointer with a spin lock, and with a handful of threads spinning on it the
// sanitizer's bookkeeping of every failed attempt starves the holder's unlock (the threaded event
// tests went from a second to more than ten minutes). The free functions take a mutex from a
// small pool, which the sanitizer follows at normal speed; the callers' compare-and-swap logic
// is the same either way.
#pragma once

#include <atomic>
#include <memory>

#if defined(__SANITIZE_THREAD__)
#define ENGINE_COMPAT_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ENGINE_COMPAT_TSAN 1
#endif
#endif

namespace engine::compat
{
#if defined(__cpp_lib_atomic_shared_ptr) && !defined(ENGINE_COMPAT_TSAN)
template <class T>
using atomic = std::atomic<T>;
#else
// Only the shared_ptr form is given here.
template <class T>
struct atomic;

template <class T>
struct atomic<std::shared_ptr<T> >
{
    using value_type = std::shared_ptr<T>;

    constexpr atomic() noexcept = default;
    atomic(std::shared_ptr<T> desired) noexcept : m_value(std::move(desired)) {}
    atomic(const atomic&) = delete;
    atomic& operator=(const atomic&) = delete;

    std::shared_ptr<T> load(std::memory_order order = std::memory_order_seq_cst) const noexcept
    {
        return std::atomic_load_explicit(&m_value, order);
    }
    void store(std::shared_ptr<T> desired, std::memory_order order = std::memory_order_seq_cst) noexcept
    {
        std::atomic_store_explicit(&m_value, std::move(desired), order);
    }
    std::shared_ptr<T> exchange(std::shared_ptr<T> desired,
                                std::memory_order order = std::memory_order_seq_cst) noexcept
    {
        return std::atomic_exchange_explicit(&m_value, std::move(desired), order);
    }
    bool compare_exchange_strong(std::shared_ptr<T>& expected, std::shared_ptr<T> desired,
                                 std::memory_order success, std::memory_order failure) noexcept
    {
        return std::atomic_compare_exchange_strong_explicit(&m_value, &expected, std::move(desired), success,
                                                            failure);
    }
    bool compare_exchange_strong(std::shared_ptr<T>& expected, std::shared_ptr<T> desired,
                                 std::memory_order order = std::memory_order_seq_cst) noexcept
    {
        return compare_exchange_strong(expected, std::move(desired), order, order);
    }
    bool compare_exchange_weak(std::shared_ptr<T>& expected, std::shared_ptr<T> desired,
                               std::memory_order success, std::memory_order failure) noexcept
    {
        return std::atomic_compare_exchange_weak_explicit(&m_value, &expected, std::move(desired), success,
                                                          failure);
    }
    bool compare_exchange_weak(std::shared_ptr<T>& expected, std::shared_ptr<T> desired,
                               std::memory_order order = std::memory_order_seq_cst) noexcept
    {
        return compare_exchange_weak(expected, std::move(desired), order, order);
    }
    operator std::shared_ptr<T>() const noexcept { return load(); }
    void operator=(std::shared_ptr<T> desired) noexcept { store(std::move(desired)); }
    bool is_lock_free() const noexcept { return std::atomic_is_lock_free(&m_value); }

private:
    std::shared_ptr<T> m_value;
};
#endif
}  // namespace engine::compat
