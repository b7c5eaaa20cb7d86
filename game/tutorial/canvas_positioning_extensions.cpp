/*
 * Projects a world point through the camera and scales the result to the canvas rectangle, falling
 * back to zero when a needed object is absent.
 */
#include "game/tutorial/canvas_positioning_extensions.h"

#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

engine::Vector3 CanvasPositioningExtensions::WorldToCanvasPosition(const engine::Canvas* canvas,
                                                                   engine::Vector3 worldPosition,
                                                                   const engine::Camera* camera)
{
    if (!camera)
        camera = engine::Camera::main();
    if (!camera || !canvas)
        return engine::Vector3::zero;
    const auto* rect = dynamic_cast<const engine::RectTransform*>(&canvas->transform());
    if (!rect)
        return engine::Vector3::zero;
    // Viewport coordinates run from 0 to 1, so subtracting 0.5 moves the origin to the centre:
    // (0.75, 0.5) on an 800 by 600 canvas gives (200, 0).
    const engine::Vector3 v = camera->WorldToViewportPoint(worldPosition);
    const engine::Vector2 size = rect->rect().size();
    return {(v.x - 0.5f) * size.x, (v.y - 0.5f) * size.y, 0.0f};
}
