/*
 * Once per frame, after the game's own updates, drops the decorations of actors that no longer
 * exist, then walks the living scene type by type and moves each actor's sprites to where he now
 * stands. Sprites are made on first need, parented to this object and kept in a map keyed by the
 * actor's address, so later frames only move, show or hide them. Actors are mostly read; the
 * exceptions are the route line's width and the glow renderers, which are changed in place.
 */
#include "game/feel/character_decor.h"

#include <cmath>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/time.h"
#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"
#include "game/actors/bodyguard.h"
#include "game/actors/enemy_base.h"
#include "game/actors/president.h"
#include "game/actors/spectator.h"
#include "game/feel/feel_support.h"

using namespace engine;

namespace
{
constexpr float SHADOW_HEIGHT = 0.025f;
constexpr float RETICLE_HEIGHT = 2.45f;
const Color RETICLE_COLOR{1.0f, 0.85f, 0.1f, 0.95f};

// Accepts null, so callers can pass a sprite that was not made yet, and touches the renderer only
// when the state really changes.
void Show(SpriteRenderer* sprite, bool shown)
{
    if (sprite && sprite->enabled() != shown)
        sprite->SetEnabled(shown);
}
}  // namespace

CharacterDecor::Decor& CharacterDecor::DecorFor(Component* actor)
{
    // A fresh entry holds an empty actor handle, so the liveness test applies only to entries that
    // were already there.
    auto [it, inserted] = m_decor.try_emplace(actor);
    if (!inserted && !it->second.actor.IsAlive())
    {
        // The address was reused by a new actor: start over.
        for (auto* sprite : {it->second.shadow.Get(), it->second.reticle.Get(), it->second.capEnd.Get(),
                             it->second.capStart.Get()})
            if (sprite)
                Destroy(&sprite->gameObject());
        // The reset also clears glowHidden, so the new actor's own glow gets switched off in its
        // turn.
        it->second = Decor{};
    }
    it->second.actor = Handle<Component>(actor);
    return it->second;
}

void CharacterDecor::FollowShadow(Decor& decor, const Component& actor, bool alive)
{
    // Made on the first call for this actor; his later frames reuse it.
    if (!decor.shadow)
        decor.shadow =
            Feel::MakeSprite(&gameObject(), "BlobShadow", "builtin:circle",
                             Color(0.0f, 0.0f, 0.0f, SHADOW_ALPHA), SHADOW_SIZE, SpriteFacing::Up, -10);
    SpriteRenderer* shadow = decor.shadow.Get();
    const Vector3 p = actor.transform().position();
    // Only x and z follow the actor. The height is fixed just above zero, so the shadow does not
    // rise with him.
    shadow->transform().SetPosition({p.x, SHADOW_HEIGHT, p.z});
    // A fallen ragdoll leaves its root behind; the shadow goes with the standing body.
    Show(shadow, alive && actor.gameObject().activeInHierarchy());
}

void CharacterDecor::LateUpdate()
{
    if (!Feel::WindowShown())
        return;
    // Unscaled time keeps the reticle pulsing at the same pace during slow motion.
    m_clock += Time::unscaledDeltaTime();
    for (auto& [key, decor] : m_decor)
        decor.actor = decor.actor.IsAlive() ? decor.actor : Handle<Component>();
    // Decorations of actors that are gone go with them.
    std::erase_if(m_decor,
                  [](const auto& entry)
                  {
                      const Decor& d = entry.second;
                      if (d.actor.IsAlive())
                          return false;
                      // The sprites are children of this object, not of the actor, so his
                      // destruction does not take them along; they must be destroyed before the
                      // entry holding their handles is erased.
                      for (auto* sprite : {d.shadow.Get(), d.reticle.Get(), d.capEnd.Get(), d.capStart.Get()})
                          if (sprite)
                              Destroy(&sprite->gameObject());
                      return true;
                  });

    for (Spectator* spectator : FindObjectsOfType<Spectator>())
        FollowShadow(DecorFor(spectator), *spectator, spectator->IsAlive());
    // His shadow also goes once he is in the car, although he is still alive.
    for (President* president : FindObjectsOfType<President>())
        FollowShadow(DecorFor(president), *president, president->IsAlive() && !president->IsInCar());

    // Maps the sine from -1..1 to 0..1; at 9 radians per second one beat lasts about 0.7 seconds.
    // All reticles share the clock and so beat together.
    const float pulse = 0.5f + 0.5f * std::sin(m_clock * 9.0f);
    for (EnemyBase* enemy : FindObjectsOfType<EnemyBase>())
    {
        Decor& decor = DecorFor(enemy);
        FollowShadow(decor, *enemy, enemy->IsAlive());
        const bool marked = enemy->IsMarked() && enemy->IsAlive();
        // An attacker who is never marked gets no reticle; one who loses his mark keeps it hidden
        // for the next time.
        if (marked && !decor.reticle)
            decor.reticle = Feel::MakeSprite(&gameObject(), "MarkReticle", "builtin:ring", RETICLE_COLOR,
                                             0.7f, SpriteFacing::Forward, 30);
        if (SpriteRenderer* reticle = decor.reticle.Get())
        {
            Show(reticle, marked);
            const Vector3 p = enemy->transform().position();
            reticle->transform().SetPosition({p.x, RETICLE_HEIGHT, p.z});
            // Taking the camera's rotation keeps the ring parallel to the screen, so it looks
            // round from any angle.
            if (const Camera* camera = Camera::main())
                reticle->transform().SetRotation(camera->transform().rotation());
            // Runs from 0.6 to 0.78 units and replaces the size given at creation.
            const float size = 0.6f + 0.18f * pulse;
            reticle->SetSize({size, size});
            reticle->SetRingThickness(0.35f);
        }
        // The template's glow is a solid capsule over the attacker: keep its ring, drop the glow.
        if (GameObject* outline = enemy->m_markerOutline.Get(); outline && !decor.glowHidden)
        {
            // Done once per actor, as glowHidden records. Only the mesh renderers are disabled;
            // the outline object itself stays as it was.
            for (MeshRenderer* glow : outline->GetComponentsInChildren<MeshRenderer>(true))
                glow->SetEnabled(false);
            decor.glowHidden = true;
        }
    }

    for (Bodyguard* guard : FindObjectsOfType<Bodyguard>())
    {
        Decor& decor = DecorFor(guard);
        FollowShadow(decor, *guard, guard->IsAlive());
        LineRenderer* line = guard->TraceLine();
        // With fewer than two points there is no stretch of route to cap, and front() and back()
        // below need a point to read.
        const bool drawn = line && line->enabled() && line->positionCount() >= 2;
        if (drawn)
        {
            line->SetWidthMultiplier(1.0f);
            // Width is curve times multiplier, so a multiplier of 1 leaves exactly ROUTE_WIDTH
            // along the whole line.
            line->SetWidthCurve(Curve::Constant(0.0f, 1.0f, ROUTE_WIDTH));
            // Both caps are made together, so testing one is enough. Their diameter is 0.3 * 2.4 =
            // 0.72 units.
            if (!decor.capEnd)
            {
                decor.capEnd = Feel::MakeSprite(&gameObject(), "RouteCap", "builtin:circle", Color::white,
                                                ROUTE_WIDTH * ROUTE_CAP_SCALE, SpriteFacing::Up, 5);
                decor.capStart = Feel::MakeSprite(&gameObject(), "RouteStart", "builtin:ring", Color::white,
                                                  ROUTE_WIDTH * ROUTE_CAP_SCALE, SpriteFacing::Up, 5);
            }
            const std::vector<Vector3> points = line->WorldPositions();
            // The small lift keeps the cap from lying in the same plane as the line's end.
            decor.capEnd->transform().SetPosition(points.back() + Vector3(0.0f, 0.01f, 0.0f));
            decor.capEnd->SetColor(line->endColor());
            decor.capStart->transform().SetPosition(points.front() + Vector3(0.0f, 0.01f, 0.0f));
            decor.capStart->SetColor(line->startColor());
        }
        // Runs without a route too, which is what hides the caps once the line is gone.
        Show(decor.capEnd.Get(), drawn);
        Show(decor.capStart.Get(), drawn);
    }
}

int CharacterDecor::ShadowCount() const
{
    int n = 0;
    for (const auto& [key, decor] : m_decor)
        n += decor.shadow && decor.shadow->enabled() ? 1 : 0;
    return n;
}

int CharacterDecor::ReticleCount() const
{
    int n = 0;
    for (const auto& [key, decor] : m_decor)
        n += decor.reticle && decor.reticle->enabled() ? 1 : 0;
    return n;
}

void CharacterDecor::Reflect(TypeBuilder<CharacterDecor>&) {}
