// WorldLabel: a UI caption that names a scene object, kept over it on screen. Placed on a text
// object of a screen-space canvas, it moves its rectangle each frame (after the objects moved) to
// where the main camera shows m_target, m_worldOffset above it, so a sample scene can say which
// object shows which piece. Without a camera or a target it stays where it is. Main thread only.
#pragma once

#include "engine/content/type_registry.h"
#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

namespace VXGameplay
{
class WorldLabel : public engine::Component
{
public:
    void LateUpdate() override;
    // Puts the label over its target now.
    void Place();

    // Content fields: m_target, m_worldOffset.
    static void Reflect(engine::TypeBuilder<WorldLabel>& b);

    engine::Handle<engine::Transform> m_target;
    // World units from the target's position to the point the label is centred on.
    engine::Vector3 m_worldOffset{0.0f, 1.0f, 0.0f};
};
}  // namespace VXGameplay
