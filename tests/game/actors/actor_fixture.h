// Shared fixture of the actor tests: a fresh world with a top-down orthographic main camera
// (100 screen pixels per world unit, screen centre over the origin), a ground plane, and
// builders for code-made characters with the colliders, bodies, triggers and animation states
// their templates give them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/world/world_fixture.h"
#include "core/services/nexum.h"
#include "core/ui/ui_animator.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/animation/register_animation.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/register_physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/render.h"
#include "engine/render/sprite_renderer.h"
#include "game/actors/bodyguard.h"
#include "game/actors/bodyguard_range.h"
#include "game/actors/camera_controller.h"
#include "game/actors/car.h"
#include "game/actors/enemy_range.h"
#include "game/actors/gun.h"
#include "game/actors/gunman.h"
#include "game/actors/president.h"
#include "game/actors/register_actors.h"
#include "game/actors/sniper.h"
#include "game/actors/spectator.h"
#include "game/actors/thug.h"
#include "game/events/gameplay_events.h"

namespace actor_test
{
using namespace engine;

// Counts haptic pulses by type.
class FakeHaptics final : public VXCore::HapticsAccess
{
public:
    void Trigger(int hapticType) override { pulses.push_back(hapticType); }
    void TriggerBurst(int, float, int, bool) override {}
    bool GetSupported() const override { return true; }
    bool GetEnabled() const override { return true; }
    void SetEnabled(bool) override {}
    std::vector<int> pulses;
};

// Length of every test clip, seconds (long enough to see a state run, short enough to end).
constexpr float CLIP_SECONDS = 0.5f;

class ActorTest : public testing_support::WorldTest
{
public:
    void SetUp() override
    {
        engine::RegisterPhysicsTypes();
        engine::RegisterAnimationTypes();
        engine::RegisterRenderTypes();
        RegisterActorTypes();
        GameplayEvents::ClearAllForTests();
        VXCore::Nexum::Reset();
        auto haptics = std::make_unique<FakeHaptics>();
        fakeHaptics = haptics.get();
        VXCore::Nexum::InitialiseHapticsNexum(std::move(haptics));
        WorldTest::SetUp();
        Random::InitState(7);
        finishedDrawing = 0;
        gunshots = 0;
        GameObject* cam = world->CreateGameObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 20, 0});
        cam->transform().SetRotation(Quaternion::Euler(90, 0, 0));
        camera = cam->AddComponent<Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(9.6f);
        GameObject* ground = world->CreateGameObject("Ground");
        ground->AddComponent<PlaneCollider>()->SetSize(100, 100);
        GameplayEvents::FinishedDrawing.Subscribe(
            GameplayEvents::BasicDelegate::FromCallable(this, [this] { ++finishedDrawing; }));
        GameplayEvents::GunFiredEvent.Subscribe(
            GameplayEvents::BasicDelegate::FromCallable(this, [this] { ++gunshots; }));
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        GameplayEvents::ClearAllForTests();
        VXCore::Nexum::Reset();
    }

    // ---- Input through the main camera ----
    Vector2 ScreenOf(const Vector3& worldPoint) const
    {
        const Vector3 s = camera->WorldToScreenPoint(worldPoint);
        return {s.x, s.y};
    }
    void Pointer(PointerAction action, const Vector3& worldPoint)
    {
        world->input().QueuePointer(action, ScreenOf(worldPoint));
    }
    // Presses at `from`, drags through `points` (one frame each) and releases at the last.
    void Draw(const Vector3& from, const std::vector<Vector3>& points, bool release = true)
    {
        Pointer(PointerAction::Down, from);
        Step();
        for (const Vector3& p : points)
        {
            Pointer(PointerAction::Move, p);
            Step();
        }
        if (release)
        {
            Pointer(PointerAction::Up, points.empty() ? from : points.back());
            Step();
        }
    }
    void RunSeconds(double seconds) { Step(static_cast<int>(seconds * 60.0 + 0.5)); }

    // ---- Builders ----
    GameObject* Root(const std::string& name, const Vector3& position, float yaw = 0.0f, int layer = 0)
    {
        GameObject* go = world->CreateGameObject(name);
        go->SetActive(false);
        go->SetLayer(layer);
        go->transform().SetPosition(position);
        go->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        return go;
    }
    GameObject* Child(GameObject* parent, const std::string& name, const Vector3& localPosition,
                      int layer = 0)
    {
        GameObject* go = world->CreateGameObject(name);
        go->transform().SetParent(&parent->transform(), false);
        go->transform().SetLocalPosition(localPosition);
        go->SetLayer(layer);
        return go;
    }
    static Rigidbody* Kinematic(GameObject* go)
    {
        auto* body = go->AddComponent<Rigidbody>();
        body->SetIsKinematic(true);
        return body;
    }
    static CapsuleCollider* BodyCapsule(GameObject* go, bool trigger)
    {
        auto* capsule = go->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.8f);
        capsule->SetCenter({0, 0.9f, 0});
        capsule->SetIsTrigger(trigger);
        return capsule;
    }
    // Animator plus wrapper listing every state; each state's clip lasts CLIP_SECONDS (the
    // idles and the run loop).
    static VXCore::UI::UIAnimator* Animated(GameObject* go, const std::vector<std::string>& states)
    {
        auto controller = std::make_shared<AnimatorController>();
        auto& layer = controller->AddLayer("Base Layer");
        AnimatorController::AddState(layer, "Default", nullptr);
        for (const std::string& name : states)
        {
            auto clip = std::make_shared<AnimationClip>();
            clip->SetLength(CLIP_SECONDS);
            const bool loop = name == "Run" || name == "Walk";
            clip->SetLooping(loop);
            AnimatorController::AddState(layer, name, clip);
        }
        auto* animator = go->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(controller);
        auto* ui = go->AddComponent<VXCore::UI::UIAnimator>();
        for (const std::string& name : states)
            ui->AddState(name);
        ui->m_animator = Handle<Animator>(animator);
        return ui;
    }
    static std::vector<std::string> CharacterStates()
    {
        return {"Run",
                "Walk",
                "Tackle_Tackler",
                "Tackle_Victim",
                "Enemy_DrawAndShoot",
                "Character_Idle_01",
                "Character_Idle_02",
                "Character_Idle_03",
                "Character_Idle_04",
                "Reaction_Gunshot",
                "Enter_Car_Hurry",
                "Enter_Car_Normal",
                "Spectator_Idle_Camera",
                "Spectator_Clapping",
                "Spectator_Waving",
                "Pushed_Reaction"};
    }
    // One ragdoll limb (kinematic, with a box) under `root`, listed in `bodies`.
    Rigidbody* Limb(GameObject* root, std::vector<Handle<Rigidbody>>& bodies)
    {
        GameObject* torso = Child(root, "Torso", {0, 1.1f, 0}, ACTOR_LAYER_RAGDOLL);
        torso->AddComponent<BoxCollider>()->SetSize({0.5f, 0.6f, 0.3f});
        Rigidbody* body = Kinematic(torso);
        bodies.push_back(Handle<Rigidbody>(body));
        return body;
    }
    Gun* MakeGun(GameObject* parent, const Vector3& localPosition)
    {
        GameObject* go = Child(parent, "Gun", localPosition, 2);
        go->AddComponent<BoxCollider>()->SetSize({0.1f, 0.1f, 0.3f});
        Kinematic(go);
        GameObject* muzzle = Child(go, "Muzzle", {0, 0, 0.2f}, 2);
        auto* gun = go->AddComponent<Gun>();
        gun->m_muzzle = Handle<Transform>(&muzzle->transform());
        return gun;
    }

    Bodyguard* MakeBodyguard(const Vector3& position, bool armed = false, float yaw = 0.0f,
                             float range = 2.0f)
    {
        GameObject* go = Root("Bodyguard", position, yaw, ACTOR_LAYER_CHARACTER);
        Kinematic(go);
        BodyCapsule(go, true);
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize({0.8f, 1.8f, 0.8f});
        box->SetCenter({0, 0.9f, 0});
        box->SetIsTrigger(true);
        go->AddComponent<LineRenderer>();
        auto* anim = Animated(go, CharacterStates());
        auto* guard = go->AddComponent<Bodyguard>();
        GameObject* rangeObject = Child(go, "Range", {0, 0, 0}, 2);
        auto* sphere = rangeObject->AddComponent<SphereCollider>();
        sphere->SetRadius(range);
        sphere->SetIsTrigger(true);
        Kinematic(rangeObject);
        rangeObject->AddComponent<BodyguardRange>();
        Limb(go, guard->m_rigidbodies);
        guard->m_charAnim = Handle<VXCore::UI::UIAnimator>(anim);
        guard->m_range = Handle<GameObject>(rangeObject);
        guard->m_dragMask = (1 << 0) | (1 << ACTOR_LAYER_ENEMY);
        guard->m_wieldGun = armed;
        if (armed)
            guard->m_gun = Handle<Gun>(MakeGun(go, {0.0f, 1.3f, 0.45f}));
        go->SetActive(true);
        return guard;
    }

    template <class T>
    T* MakeEnemy(const Vector3& position, float yaw, float radius)
    {
        GameObject* go = Root("Enemy", position, yaw, ACTOR_LAYER_ENEMY);
        Kinematic(go);
        BodyCapsule(go, true);
        auto* anim = Animated(go, CharacterStates());
        T* enemy = go->AddComponent<T>();
        GameObject* outline = Child(go, "Outline", {0, 0, 0});
        outline->SetActive(false);
        GameObject* areaObject = Child(go, "Area", {0, 0, 0}, 2);
        auto* sphere = areaObject->AddComponent<SphereCollider>();
        sphere->SetIsTrigger(true);
        Kinematic(areaObject);
        GameObject* circle = Child(areaObject, "Circle", {0, 0.02f, 0}, 2);
        auto* sprite = circle->AddComponent<SpriteRenderer>();
        auto* area = areaObject->AddComponent<EnemyRange>();
        area->m_circle = Handle<SpriteRenderer>(sprite);
        Limb(go, enemy->m_rigidbodies);
        enemy->m_charAnim = Handle<VXCore::UI::UIAnimator>(anim);
        enemy->m_markerOutline = Handle<GameObject>(outline);
        enemy->m_circleArea = Handle<EnemyRange>(area);
        enemy->m_radius = radius;
        if constexpr (std::is_same_v<T, Gunman>)
            enemy->m_gun = Handle<Gun>(MakeGun(go, {0.0f, 1.3f, 0.45f}));
        go->SetActive(true);
        return enemy;
    }

    Car* MakeCar(const Vector3& seatPosition, float doorSeconds = 0.5f)
    {
        GameObject* go = Root("Car", seatPosition + Vector3(1.0f, 0, 0));
        GameObject* seat = Child(go, "Seat", {-1.0f, 0, 0});
        auto controller = std::make_shared<AnimatorController>();
        auto& layer = controller->AddLayer("Base Layer");
        AnimatorController::AddState(layer, "Idle", nullptr);
        auto clip = std::make_shared<AnimationClip>();
        clip->SetLength(doorSeconds);
        clip->AddEvent(doorSeconds, "LevelComplete");
        AnimatorController::AddState(layer, "ShutDoor", clip);
        go->AddComponent<Animator>()->SetRuntimeAnimatorController(controller);
        auto* car = go->AddComponent<Car>();
        car->m_carSeat = Handle<Transform>(&seat->transform());
        go->SetActive(true);
        return car;
    }

    President* MakePresident(const Vector3& position, Car* car)
    {
        GameObject* go = Root("President", position, 0.0f, ACTOR_LAYER_CHARACTER);
        Kinematic(go);
        BodyCapsule(go, true);
        auto* anim = Animated(go, CharacterStates());
        auto* president = go->AddComponent<President>();
        Limb(go, president->m_rigidbodies);
        president->m_charAnim = Handle<VXCore::UI::UIAnimator>(anim);
        president->m_car = Handle<Car>(car);
        go->SetActive(true);
        return president;
    }

    // A spectator whose look groups hold `variants` children each (face styles one level deeper).
    Spectator* MakeSpectator(const Vector3& position, President* president = nullptr, int variants = 2)
    {
        GameObject* go = Root("Spectator", position, 0.0f, ACTOR_LAYER_CHARACTER);
        Kinematic(go);
        BodyCapsule(go, false);
        auto* anim = Animated(go, CharacterStates());
        auto* spectator = go->AddComponent<Spectator>();
        GameObject* area = Child(go, "Area", {0, 0, 0}, 2);
        auto* sphere = area->AddComponent<SphereCollider>();
        sphere->SetRadius(0.4f);
        sphere->SetIsTrigger(true);
        GameObject* cameraProp = Child(go, "CameraProp", {0, 1.3f, 0.3f});
        cameraProp->SetActive(false);
        GameObject* looks = Child(go, "Looks", {0, 0, 0});
        auto group = [&](const char* name, int depth)
        {
            GameObject* g = Child(looks, name, {0, 0, 0});
            for (int i = 0; i < variants; ++i)
            {
                GameObject* v = Child(g, std::string(name) + std::to_string(i), {0, 0, 0});
                v->SetActive(false);
                for (int j = 0; depth > 1 && j < variants; ++j)
                    Child(v, "sub" + std::to_string(j), {0, 0, 0})->SetActive(false);
            }
            return Handle<Transform>(&g->transform());
        };
        spectator->m_beards = group("Beards", 1);
        spectator->m_noses = group("Noses", 1);
        spectator->m_eyebrows = group("Eyebrows", 1);
        spectator->m_glasses = group("Glasses", 1);
        spectator->m_hair = group("Hair", 1);
        spectator->m_hats = group("Hats", 1);
        spectator->m_faceStyles = group("FaceStyles", 2);
        spectator->m_accessories = group("Accessories", 1);
        spectator->m_maleTop = group("MaleTop", 1);
        spectator->m_maleBottom = group("MaleBottom", 1);
        spectator->m_femaleTop = group("FemaleTop", 1);
        spectator->m_femaleBottom = group("FemaleBottom", 1);
        Limb(go, spectator->m_rigidbodies);
        spectator->m_triggerArea = Handle<GameObject>(area);
        spectator->m_camera = Handle<GameObject>(cameraProp);
        spectator->m_animator = Handle<VXCore::UI::UIAnimator>(anim);
        spectator->m_president = Handle<President>(president);
        go->SetActive(true);
        return spectator;
    }

    Sniper* MakeSniper(const Vector3& position)
    {
        GameObject* go = Root("Sniper", position);
        go->AddComponent<LineRenderer>();
        auto* sniper = go->AddComponent<Sniper>();
        sniper->m_rayMask = 1 << ACTOR_LAYER_CHARACTER;
        go->SetActive(true);
        return sniper;
    }

    static std::string CurrentState(VXCore::UI::UIAnimator* anim) { return anim->GetCurrentAnim(); }

    Camera* camera = nullptr;
    FakeHaptics* fakeHaptics = nullptr;
    int finishedDrawing = 0;
    int gunshots = 0;
};
}  // namespace actor_test
