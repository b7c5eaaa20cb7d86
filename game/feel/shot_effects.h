// Shots made visible: a muzzle flash, a tracer from the muzzle to the hit point for about a
// tenth of a second and a puff where it hit; and the sniper's aiming line drawn thick, red and
// pulsing faster as the President nears the car.
//
// ShotEffects sits in the persistent scene and listens to GunFiredEvent. The event carries no
// shooter, so the shooter is read from the actors' views at that moment: a gunman who is
// shooting still holds his target, an armed bodyguard who is shooting cannot shoot again, a
// sniper has just spent his shot. The shot's ray is cast again from that gun's muzzle (the
// event is sent before the gun's own cast, so both see the same scene). Effects are objects of
// its own, made in code; headless nothing is made. Main thread only.
#pragma once

#include <vector>

#include "engine/content/type_registry.h"
#include "engine/math/vector3.h"
#include "engine/render/fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/fwd.h"
#include "engine/scene/handle.h"

class Sniper;

class ShotEffects : public engine::Component
{
public:
    // How long the tracer and the flash stay, and the puff grows and fades (game seconds).
    static constexpr float TRACER_SECONDS = 0.1f;
    static constexpr float FLASH_SECONDS = 0.06f;
    static constexpr float PUFF_SECONDS = 0.4f;
    // Width of the sniper's line (world units), swinging by the pulse share either way.
    static constexpr float SNIPER_LINE_WIDTH = 0.09f;
    static constexpr float SNIPER_PULSE_SHARE = 0.45f;

    // Shows one shot from `muzzle` to `hit` (also used by tests and tools).
    void ShowShot(const engine::Vector3& muzzle, const engine::Vector3& hit, bool hitSomething);
    // Number of shot effects still on screen.
    int ActiveEffects() const { return static_cast<int>(m_effects.size()); }

    void GameplayEvents_GunFired();
    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;
    static void Reflect(engine::TypeBuilder<ShotEffects>& b);

private:
    struct Effect
    {
        engine::Handle<engine::GameObject> object;
        engine::Handle<engine::LineRenderer> line;
        engine::Handle<engine::SpriteRenderer> sprite;
        float age = 0.0f;
        float life = 0.1f;
        float startSize = 0.5f;
        float endSize = 0.5f;
    };
    struct SniperAim
    {
        engine::Handle<Sniper> sniper;
        engine::Vector3 from;
        engine::Vector3 to;
        bool spent = false;
    };
    void StyleSniperLines();
    void Add(Effect effect);

    std::vector<Effect> m_effects;
    std::vector<SniperAim> m_snipers;
    float m_pulseClock = 0.0f;
};
