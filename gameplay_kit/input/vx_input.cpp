/*
 * Passes each query straight to the gate, which is looked up anew on every call; the result of
 * Core() is dereferenced unchecked, so it must not be null.
 */
#include "gameplay_kit/input/vx_input.h"

#include "core/services/nexum.h"

namespace VXGameplay
{
bool VXInput::GetMouseButtonDown(int fingerIndex)
{
    return VXCore::Nexum::Core()->GetMouseButtonDown(fingerIndex);
}

bool VXInput::GetMouseButton(int fingerIndex)
{
    return VXCore::Nexum::Core()->GetMouseButton(fingerIndex);
}

bool VXInput::GetMouseButtonUp(int fingerIndex)
{
    return VXCore::Nexum::Core()->GetMouseButtonUp(fingerIndex);
}
}  // namespace VXGameplay
