// Internal to engine/ui (no stability promise): the walk over every canvas's graphics in draw
// order that the draw list and the hit tests share.
#pragma once

#include <functional>

#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"
#include "engine/ui/fwd.h"

namespace engine
{
namespace ui::detail
{
// One graphic as the walk meets it.
struct GraphicVisit
{
    Graphic* graphic = nullptr;
    RectTransform* rect = nullptr;
    Canvas* layer = nullptr;  // the canvas drawn as one layer (root or overriding)
    int sortingOrder = 0;
    int depth = 0;           // position in the layer's draw order
    Rect screenRect;         // pixels, origin bottom-left
    Rect localRect;          // the rectangle in its own space
    Matrix4x4 localToWorld;  // its space to screen pixels
    bool clipped = false;
    Rect clipRect;               // intersection of the masks above (pixels)
    float groupAlpha = 1.0f;     // product of the canvas groups above and on the object
    bool blocksRaycasts = true;  // every canvas group above blocks raycasts
    bool drawn = true;           // false for a mask's own graphic with showMaskGraphic off
};

// Calls `visit` for every enabled graphic on an active object under the system's canvases,
// layers in ascending sorting order, each in hierarchy order (parents before children).
void WalkGraphics(UiSystem& system, const std::function<void(const GraphicVisit&)>& visit);
}  // namespace ui::detail

}  // namespace engine
