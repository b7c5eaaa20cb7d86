/*
 * Draws each shot as short-lived objects: a tracer, a muzzle flash and, if something was hit, a
 * puff. The fired event carries no data, so the handler works out the shooter from the actors'
 * state, trying snipers first and then armed gunmen and guards. Sniper shots depend on LateUpdate,
 * which restyles the aim lines and stores their ends in m_snipers for the event to use later.
 * LateUpdate also ages the effects in scaled time and destroys those whose life is over.
 */
#include "game/feel/shot_effects.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/math/color.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/time.h"
#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"
#include "game/actors/bodyguard.h"
#include "game/actors/gun.h"
#include "game/actors/gunman.h"
#include "game/actors/sniper.h"
#include "game/events/gameplay_events.h"
#include "game/feel/feel_support.h"

using namespace engine;

namespace
{
const Color TRACER_COLOR{1.0f, 0.93f, 0.55f, 1.0f};
const Color FLASH_COLOR{1.0f, 0.78f, 0.25f, 1.0f};
const Color PUFF_COLOR{0.85f, 0.82f, 0.75f, 0.8f};
const Color SNIPER_COLOR{1.0f, 0.12f, 0.08f, 0.9f};

// The gun whose owner is shooting right now, or null.
Gun* ShootingGun()
{
    // The first match wins, and gunmen are tried before guards. A gunman needs a target as well as
    // a fired gun; a guard counts while he wields a gun but cannot shoot.
    for (Gunman* gunman : FindObjectsOfType<Gunman>())
        if (gunman->IsAlive() && gunman->HasShotGun() && gunman->Target() && gunman->m_gun)
            return gunman->m_gun.Get();
    for (Bodyguard* guard : FindObjectsOfType<Bodyguard>())
        if (guard->IsAlive() && guard->WieldingGun() && !guard->CanShoot() && guard->m_gun)
            return guard->m_gun.Get();
    return nullptr;
}

// Faces a camera-plane sprite towards the main camera.
void FaceCamera(Transform& t)
{
    if (const Camera* camera = Camera::main())
        t.SetRotation(camera->transform().rotation());
}
}  // namespace

void ShotEffects::Awake()
{
    GameplayEvents::GunFiredEvent.Subscribe(this, &ShotEffects::GameplayEvents_GunFired);
}

void ShotEffects::OnDestroy()
{
    GameplayEvents::GunFiredEvent.Unsubscribe(this, &ShotEffects::GameplayEvents_GunFired);
}

void ShotEffects::GameplayEvents_GunFired()
{
    if (!Feel::WindowShown())
        return;
    // A sniper who has just spent his shot: his line's last ends are the shot.
    for (SniperAim& aim : m_snipers)
        if (!aim.spent && aim.sniper && aim.sniper->HasShot())
        {
            aim.spent = true;
            ShowShot(aim.from, aim.to, true);
            return;
        }
    // Reached only when no sniper has a newly spent shot.
    Gun* gun = ShootingGun();
    if (!gun || !gun->m_muzzle)
        return;
    const Vector3 origin = gun->m_muzzle->position();
    const Vector3 forward = gun->transform().forward();
    RaycastHit hit;
    // The ray starts at the muzzle but runs along the gun's own forward axis. With no hit within
    // range the tracer is drawn 20 units long and there is no puff.
    if (Physics::Raycast(origin, forward, hit, Gun::SHOT_RANGE))
        ShowShot(origin, hit.point, true);
    else
        ShowShot(origin, origin + forward * 20.0f, false);
}

void ShotEffects::Add(Effect effect)
{
    m_effects.push_back(std::move(effect));
}

// The three parts are separate entries with their own lifetimes, so each is removed on its own.
// All hang under this component's object.
void ShotEffects::ShowShot(const Vector3& muzzle, const Vector3& hit, bool hitSomething)
{
    GameObject* root = &gameObject();
    Vector2 from, to;
    // The trace needs both ends on the canvas; the effects are made either way.
    if (Feel::WorldToCanvas(muzzle, from) && Feel::WorldToCanvas(hit, to))
        Feel::Trace("Tracer " + std::to_string(from.x) + " " + std::to_string(from.y) + " " +
                    std::to_string(to.x) + " " + std::to_string(to.y));
    {
        LineRenderer* line = Feel::MakeLine(root, "Tracer", TRACER_COLOR, 0.07f);
        line->SetPosition(0, muzzle);
        line->SetPosition(1, hit);
        // Brightest at the muzzle end, thinning out towards the hit.
        line->SetEndColor(Color(TRACER_COLOR.r, TRACER_COLOR.g, TRACER_COLOR.b, 0.75f));
        line->SetEndWidth(0.04f);
        line->SetStartWidth(0.1f);
        // There is no sprite handle here, so LateUpdate ages the tracer without resizing or fading
        // it.
        Add({Handle<GameObject>(&line->gameObject()), Handle<LineRenderer>(line), {}, 0.0f, TRACER_SECONDS});
    }
    {
        SpriteRenderer* flash = Feel::MakeSprite(root, "MuzzleFlash", "builtin:circle", FLASH_COLOR, 0.55f,
                                                 SpriteFacing::Forward, 20);
        flash->transform().SetPosition(muzzle);
        FaceCamera(flash->transform());
        // The last two values are the start and end size: the flash shrinks from 0.6 to 0.3, while
        // the puff below grows from 0.2 to 0.9.
        Add({Handle<GameObject>(&flash->gameObject()),
             {},
             Handle<SpriteRenderer>(flash),
             0.0f,
             FLASH_SECONDS,
             0.6f,
             0.3f});
    }
    if (hitSomething)
    {
        SpriteRenderer* puff = Feel::MakeSprite(root, "ImpactPuff", "builtin:circle", PUFF_COLOR, 0.2f,
                                                SpriteFacing::Forward, 19);
        puff->transform().SetPosition(hit);
        FaceCamera(puff->transform());
        Add({Handle<GameObject>(&puff->gameObject()),
             {},
             Handle<SpriteRenderer>(puff),
             0.0f,
             PUFF_SECONDS,
             0.2f,
             0.9f});
    }
}

void ShotEffects::LateUpdate()
{
    if (!Feel::WindowShown())
        return;
    const float dt = Time::deltaTime();
    for (Effect& e : m_effects)
    {
        e.age += dt;
        // Age as a share of life, held at 1 so a long frame cannot carry the size past its end
        // value.
        const float t = std::clamp(e.age / e.life, 0.0f, 1.0f);
        if (SpriteRenderer* sprite = e.sprite.Get())
        {
            const float size = e.startSize + (e.endSize - e.startSize) * t;
            sprite->SetSize({size, size});
            Color c = sprite->color();
            // Opacity comes from age alone, 0.45 at half life, and not from the previous frame's
            // value. A sprite already at zero stays there.
            c.a = c.a > 0.0f ? std::max(0.0f, 1.0f - t) * 0.9f : 0.0f;
            sprite->SetColor(c);
        }
    }
    // An effect is seen for at least one drawn frame, then removed once its life is over.
    std::erase_if(m_effects,
                  [](const Effect& e)
                  {
                      if (e.age < e.life)
                          return false;
                      // Destroying inside the predicate works because erase_if calls it once for
                      // each element. The object may already be gone, hence the check.
                      if (GameObject* go = e.object.Get())
                          Destroy(go);
                      return true;
                  });
    StyleSniperLines();
}

// Runs every frame, also when nothing fires, so that the stored ends are at hand when a sniper's
// shot is reported.
void ShotEffects::StyleSniperLines()
{
    m_pulseClock += Time::deltaTime();
    // Entries of destroyed snipers go first, so the search below compares against living ones
    // only.
    std::erase_if(m_snipers, [](const SniperAim& aim) { return !aim.sniper.IsAlive(); });
    for (Sniper* sniper : FindObjectsOfType<Sniper>())
    {
        auto it = std::find_if(m_snipers.begin(), m_snipers.end(),
                               [sniper](const SniperAim& a) { return a.sniper.Get() == sniper; });
        if (it == m_snipers.end())
        {
            // A sniper who has already fired when first seen starts as spent, so his old shot is
            // not drawn at the next gunshot.
            m_snipers.push_back({Handle<Sniper>(sniper), {}, {}, sniper->HasShot()});
            // Adding to the vector may move its storage, so the iterator is taken anew.
            it = m_snipers.end() - 1;
        }
        // A restart gives the same sniper his shot back.
        if (!sniper->HasShot())
            it->spent = false;
        LineRenderer* line = sniper->m_lineRender.Get();
        // Without two points the ends stored earlier are kept, so a line that has been emptied can
        // still supply the shot.
        if (!line || line->positionCount() < 2)
            continue;
        it->from = line->GetPosition(0);
        it->to = line->GetPosition(1);
        // The pulse quickens from one beat a second to three as the aim gets older.
        const float rate = 1.0f + std::min(2.0f, m_pulseClock / 6.0f);
        const float pulse = 0.5f + 0.5f * std::sin(m_pulseClock * rate * 6.2831853f);
        line->SetWidthMultiplier(1.0f);
        // The width swings around SNIPER_LINE_WIDTH by SNIPER_PULSE_SHARE either way: pulse 0
        // gives the thinnest line, 0.5 the plain width and 1 the thickest. The multiplier is set
        // to 1 so the curve's value is not scaled.
        line->SetWidthCurve(Curve::Constant(
            0.0f, 1.0f, SNIPER_LINE_WIDTH * (1.0f + SNIPER_PULSE_SHARE * (2.0f * pulse - 1.0f))));
        Color c = SNIPER_COLOR;
        // Opacity rises with the width, from 0.55 to 0.95, so the line never fades out fully.
        c.a = 0.55f + 0.4f * pulse;
        line->SetStartColor(c);
        line->SetEndColor(c);
    }
}

void ShotEffects::Reflect(TypeBuilder<ShotEffects>&) {}
