/*
 * Prints a fixed message to stderr, then aborts, so callers never resume.
 */
#include "engine/events/delegate.h"

#include <cstdio>
#include <cstdlib>

namespace engine::detail
{

void EmptyDelegateCalled()
{
    std::fputs("engine::Delegate: called an empty delegate\n", stderr);
    std::abort();
}

}  // namespace engine::detail
