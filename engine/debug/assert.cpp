/*
 * Keeps the failure handler in one process-wide atomic pointer, which is never null, so a failed
 * check calls it without testing.
 */
#include "engine/debug/assert.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace engine
{
namespace
{
void DefaultHandler(const char* file, int line, const char* condition, const char* message)
{
    std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", file, line, condition, message ? message : "");
    std::fflush(stderr);
    std::abort();
}

// Constant-initialised, so checks in other files' static constructors already find the default
// handler.
std::atomic<AssertHandler> g_handler{&DefaultHandler};
}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler)
{
    return g_handler.exchange(handler ? handler : &DefaultHandler);
}

namespace detail
{
void AssertFailed(const char* file, int line, const char* condition, const char* message)
{
    g_handler.load()(file, line, condition, message);
}
}  // namespace detail
}  // namespace engine
