// The sniper: far off, with a visible aiming line to the President. He shoots the first
// bodyguard that steps into that line; otherwise he shoots the President when the President
// reaches the car. One shot per life.
#pragma once

#include "engine/content/type_registry.h"
#include "engine/render/fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class President;

// On the sniper's root object, with his own line renderer. Subscribes to PresidentAtEndEvent
// while it exists. Not an attacker in the tackling or shooting sense. Main thread only.
class Sniper : public engine::Component
{
public:
    // Spends the one shot: hides the line and announces the shot.
    void Shot();
    // The President reached the car: an unspent sniper kills him.
    void GameplayEvents_SnipeEvent();
    bool HasShot() const { return m_shot; }

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    static void Reflect(engine::TypeBuilder<Sniper>& b);

    // Layers the aiming ray may hit (scene data).
    int m_rayMask = 0;
    // Own aiming line, fetched at creation when not set.
    engine::Handle<engine::LineRenderer> m_lineRender;

private:
    engine::Handle<President> m_president;
    bool m_shot = false;
};
