/*
 * Scales both pointer coordinates by one common factor, which keeps drag angles intact.
 */
#include "gameplay_kit/input/input_extension.h"

#include "engine/input/input.h"

namespace VXGameplay
{
engine::Vector2 InputExtension::unescaledMousePosition()
{
    const engine::Vector3 p = engine::Input::mousePosition();
    const int width = engine::Screen::width();
    if (width <= 0)
        return {0.0f, 0.0f};
    const float w = static_cast<float>(width);
    // At width 1000, pixel (500, 2000) gives (0.5, 2).
    return {p.x / w, p.y / w};
}
}  // namespace VXGameplay
