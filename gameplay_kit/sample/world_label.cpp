#include "gameplay_kit/sample/world_label.h"

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace VXGameplay
{
void WorldLabel::Reflect(engine::TypeBuilder<WorldLabel>& b)
{
    b.Field("m_target", &WorldLabel::m_target).Field("m_worldOffset", &WorldLabel::m_worldOffset);
}

void WorldLabel::LateUpdate()
{
    Place();
}

void WorldLabel::Place()
{
    engine::Transform* target = m_target.Get();
    engine::Camera* camera = engine::Camera::main();
    if (!target || !camera)
        return;
    const engine::Vector3 screen = camera->WorldToScreenPoint(target->position() + m_worldOffset);
    // Behind the camera there is nothing to point at.
    if (screen.z <= 0.0f)
        return;
    // A screen-space canvas lays its rectangles out in screen pixels.
    transform().SetPosition({screen.x, screen.y, 0.0f});
}
}  // namespace VXGameplay
