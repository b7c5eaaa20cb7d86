// InputExtension: the pointer position in units of the screen width, so that a drag measures
// the same on screens of any resolution. Main thread only.
#pragma once

#include "engine/math/vector2.h"

namespace VXGameplay
{
class InputExtension
{
public:
    InputExtension() = delete;
    // The primary pointer's screen position with both coordinates divided by the screen width
    // in pixels (origin bottom-left, so x runs 0 to 1 and y 0 to height / width).
    static engine::Vector2 unescaledMousePosition();
};
}  // namespace VXGameplay
