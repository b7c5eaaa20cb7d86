// Shared fixture of the actor tests: a fresh world over the shipped assets with a top-down
// orthographic main camera (100 screen pixels per world unit, screen centre over the origin), a
// ground plane, and builders that place the shipped character templates
// (Prefabs/Characters/*.json, Prefabs/Props/Car.json), so that the tests exercise the
// colliders, bodies, triggers and animation states the game itself loads.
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
#include "engine/content/resources.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/register_physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/log.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render.h"
#include "engine/render/sprite_renderer.h"
#include "game/actors/bodyguard.h"
#include "game/actors/bodyguard_range.h"
#include "game/actors/camera_controller.h"
#include "game/actors/car.h"
#include "game/actors/crowd_group.h"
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
        WorldSettings settings;
        settings.assetsPath = GUARDLINE_ASSETS_DIR;
        Reset(settings);
        // The services belong to the world: registered once it exists.
        auto haptics = std::make_unique<FakeHaptics>();
        fakeHaptics = haptics.get();
        VXCore::Nexum::InitialiseHapticsNexum(std::move(haptics));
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

    // ---- Builders: the shipped character templates, placed and with the fields a test varies ----
    GameObject* Root(const std::string& name, const Vector3& position, float yaw = 0.0f, int layer = 0)
    {
        GameObject* go = world->CreateGameObject(name);
        go->SetLayer(layer);
        go->transform().SetPosition(position);
        go->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        return go;
    }
    // An instance of the template at `path` (Prefabs/Characters/..., Prefabs/Props/...).
    GameObject* FromTemplate(const std::string& path, const Vector3& position, float yaw = 0.0f)
    {
        // Building the template's model reads every object, component and field of the file.
        const int errorsBefore = Log::ContentErrorCount();
        std::shared_ptr<Template> source = world->assets().Load<Template>(path);
        EXPECT_TRUE(source && source->model()) << path;
        EXPECT_EQ(Log::ContentErrorCount(), errorsBefore) << path << " has content errors";
        if (!source)
            return Root(path, position, yaw);
        GameObject* go = source->Instantiate(position, Quaternion::Euler(0, yaw, 0));
        EXPECT_NE(go, nullptr) << path;
        return go;
    }
    // Length in seconds of the clip behind an animation state of a character.
    static float StateSeconds(VXCore::UI::UIAnimator* anim, const std::string& state)
    {
        const Animator* animator = anim ? anim->m_animator.Get() : nullptr;
        const auto* controller = animator ? animator->runtimeAnimatorController().get() : nullptr;
        if (!controller || controller->layers().empty())
        {
            ADD_FAILURE() << "no animation controller";
            return 0.0f;
        }
        const AnimatorControllerLayer& layer = controller->layers()[0];
        const int index = layer.FindState(Animator::StringToHash(state));
        EXPECT_GE(index, 0) << state;
        return index >= 0 ? layer.states[static_cast<size_t>(index)].ClipLength() : 0.0f;
    }

    // Total mass of a character's ragdoll limbs.
    static float RagdollMass(const std::vector<Handle<Rigidbody>>& limbs)
    {
        float total = 0.0f;
        for (const Handle<Rigidbody>& limb : limbs)
            total += limb ? limb->mass() : 0.0f;
        return total;
    }

    // A bodyguard; `range` > 0 replaces his template's range radius.
    Bodyguard* MakeBodyguard(const Vector3& position, bool armed = false, float yaw = 0.0f,
                             float range = 0.0f)
    {
        GameObject* go = FromTemplate(
            armed ? "Prefabs/Characters/BodyguardArmed" : "Prefabs/Characters/Bodyguard", position, yaw);
        auto* guard = go->GetComponent<Bodyguard>();
        if (range > 0.0f)
            guard->m_range->GetComponent<SphereCollider>()->SetRadius(range);
        return guard;
    }

    // A gunman or thug whose area has `radius` (applied at his start, as the level's override is).
    template <class T>
    T* MakeEnemy(const Vector3& position, float yaw, float radius)
    {
        const char* path =
            std::is_same_v<T, Gunman> ? "Prefabs/Characters/Gunman" : "Prefabs/Characters/Thug";
        T* enemy = FromTemplate(path, position, yaw)->GetComponent<T>();
        enemy->m_radius = radius;
        return enemy;
    }

    // The car, placed so that its seat is at `seatPosition`.
    Car* MakeCar(const Vector3& seatPosition)
    {
        GameObject* go = FromTemplate("Prefabs/Props/Car", seatPosition);
        auto* car = go->GetComponent<Car>();
        const Vector3 seatOffset = car->CarSeat()->position() - go->transform().position();
        go->transform().SetPosition(seatPosition - seatOffset);
        return car;
    }

    President* MakePresident(const Vector3& position, Car* car)
    {
        auto* president = FromTemplate("Prefabs/Characters/President", position)->GetComponent<President>();
        president->m_car = Handle<Car>(car);
        return president;
    }

    Spectator* MakeSpectator(const Vector3& position, President* president = nullptr)
    {
        auto* spectator = FromTemplate("Prefabs/Characters/Spectator", position)->GetComponent<Spectator>();
        spectator->m_president = Handle<President>(president);
        return spectator;
    }

    Sniper* MakeSniper(const Vector3& position)
    {
        return FromTemplate("Prefabs/Characters/Sniper", position)->GetComponent<Sniper>();
    }

    static std::string CurrentState(VXCore::UI::UIAnimator* anim) { return anim->GetCurrentAnim(); }

    Camera* camera = nullptr;
    FakeHaptics* fakeHaptics = nullptr;
    int finishedDrawing = 0;
    int gunshots = 0;
};
}  // namespace actor_test
