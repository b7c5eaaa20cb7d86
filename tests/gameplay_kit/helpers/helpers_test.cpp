// The class-wide helpers and small scene components: number mapping (including an empty input
// range), powers, layers and children, the parent search, random points, the aspect fitter's
// viewport, self-destruction, event forwarding, the billboard, scene checks and the painter's
// overlap test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/world/world_fixture.h"
#include "core/debugging/debugger.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/setup/engine_setup.h"
#include "gameplay_kit/helpers/collision_helper.h"
#include "gameplay_kit/helpers/extensions.h"
#include "gameplay_kit/helpers/register_helpers.h"
#include "gameplay_kit/helpers/scene_components.h"
#include "gameplay_kit/helpers/scene_helper.h"

using engine::GameObject;
using engine::Vector3;

namespace
{
class HelpersTest : public testing_support::WorldTest
{
protected:
    // Both registrations come before the base SetUp, so the engine and helper types are already
    // known when a test adds components or sends a message by method name.
    void SetUp() override
    {
        engine::RegisterEngineTypes();
        VXGameplay::RegisterGameplayKitHelperTypes();
        WorldTest::SetUp();
        VXCore::Debugging::Debugger::Shutdown();
    }
    // Trees are built from the top down: the parent must already exist and must not be null,
    // because its transform is used at once.
    GameObject* Child(GameObject* parent, const std::string& name)
    {
        GameObject* go = world->CreateGameObject(name);
        go->transform().SetParent(&parent->transform(), false);
        return go;
    }
};

TEST(MathHelperTest, MapsClampsAndHandlesAnEmptyInputRange)
{
    struct Case
    {
        float value, inMin, inMax, outMin, outMax, unclamped, clamped;
    };
    // Each row goes through both functions, which carry a value's place in the input range over to
    // the output range. 15 lies 1.5 times along [0, 10] and gives 1.5, which clamping cuts to 1.
    // With outputs from 1 to 0, the value 2 gives 1 + 0.2 * (0 - 1) = 0.8, and 20 gives 1 + 2 * (0
    // - 1) = -1, clamped to 0.
    const Case cases[] = {
        {15, 0, 10, 0, 1, 1.5f, 1.0f},  {5, 0, 10, 0, 1, 0.5f, 0.5f},
        {-5, 0, 10, 0, 1, -0.5f, 0.0f}, {2, 0, 10, 1, 0, 0.8f, 0.8f},  // a falling output range
        {20, 0, 10, 1, 0, -1.0f, 0.0f},                                // limited to [0, 1] all the same
        {3, 4, 4, 7, 9, 7.0f, 7.0f},  // empty input range: outMin, not a division by zero
    };
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(MathHelper::MapFloatUnclamped(c.value, c.inMin, c.inMax, c.outMin, c.outMax),
                        c.unclamped)
            << c.value << " in [" << c.inMin << ", " << c.inMax << "]";
        EXPECT_FLOAT_EQ(MathHelper::MapFloatClamped(c.value, c.inMin, c.inMax, c.outMin, c.outMax), c.clamped)
            << c.value << " in [" << c.inMin << ", " << c.inMax << "]";
    }
}

TEST(MathHelperTest, LongPowerMultipliesNTimesAndWrapsLikeSixtyFourBitArithmetic)
{
    EXPECT_EQ(MathHelper::LongPower(7, 0), 1);
    EXPECT_EQ(MathHelper::LongPower(2, 10), 1024);
    EXPECT_EQ(MathHelper::LongPower(-3, 3), -27);
    EXPECT_EQ(MathHelper::LongPower(10, 18), 1000000000000000000LL);
    // The low 64 bits of 2 to the 64th are all zero, so the expected result is 0 and not a value
    // held at the maximum.
    EXPECT_EQ(MathHelper::LongPower(2, 64), 0) << "wraps";
    // One multiplication per unit of the exponent would take about 1.8e19 rounds here, so this row
    // finishes only if the work grows far more slowly than the exponent.
    EXPECT_EQ(MathHelper::LongPower(1, std::numeric_limits<uint64_t>::max()), 1)
        << "and does not take forever";
}

TEST(CameraAutoFitTest, ViewportKeepsTheTargetRatio)
{
    // This screen is wider than the target, so the height stays full and the width shrinks: 0.3156
    // * 1920 / 1080 gives back a ratio of about 0.561.
    const engine::Rect wide = VXGameplay::CameraAutoFit::ViewportFor(1920, 1080);
    EXPECT_NEAR(wide.width, 0.3156f, 1e-3f);
    EXPECT_NEAR(wide.x, (1.0f - wide.width) / 2.0f, 1e-6f) << "centred horizontally";
    EXPECT_FLOAT_EQ(wide.height, 1.0f);
    // Here 900 / 2000 = 0.45 is below the target ratio, so the width stays full and the height
    // drops to about 0.45 / 0.561 = 0.80, which leaves about 0.10 for each band.
    const engine::Rect narrow = VXGameplay::CameraAutoFit::ViewportFor(900, 2000);
    EXPECT_FLOAT_EQ(narrow.width, 1.0f);
    EXPECT_LT(narrow.height, 1.0f) << "bands above and below";
    EXPECT_NEAR(narrow.y, (1.0f - narrow.height) / 2.0f, 1e-6f);
    EXPECT_NEAR(900.0f / (2000.0f * narrow.height), VXGameplay::CameraAutoFit::TARGET_ASPECT, 1e-4f);
}

TEST_F(HelpersTest, LayersChildrenAndParentSearch)
{
    GameObject* root = world->CreateGameObject("Root");
    GameObject* a = Child(root, "A");
    GameObject* b = Child(root, "B");
    GameObject* deep = Child(b, "Deep");
    // With B switched off after Deep is attached, the tree has one active child, A, and an
    // inactive branch that the layer calls can skip or include.
    b->SetActive(false);

    // The third argument is what differs from the next call: false leaves B at 0, while true
    // reaches Deep through the inactive B.
    TransformExtensions::SetLayer(*root, 5, false, true);
    EXPECT_EQ(root->layer(), 5);
    EXPECT_EQ(a->layer(), 5);
    EXPECT_EQ(b->layer(), 0) << "inactive ones only with includeInactive";
    TransformExtensions::SetLayer(*root, "Water", true, true);
    EXPECT_EQ(deep->layer(), 4);
    // Neither an unknown name nor the number 40 may overwrite the 4 that "Water" resolved to.
    TransformExtensions::SetLayer(*root, "No Such Layer", true, true);
    TransformExtensions::SetLayer(*root, 40, true, true);
    EXPECT_EQ(root->layer(), 4) << "bad layers change nothing";

    auto* camera = root->AddComponent<engine::Camera>();
    // The search climbs from Deep through B to Root, so an inactive parent on the way does not
    // stop it. When nobody on that path has the component, the result is null.
    EXPECT_EQ(GameObjectExtensions::GetComponentInSelfOrFirstParent<engine::Camera>(*deep), camera);
    EXPECT_EQ(GameObjectExtensions::GetComponentInSelfOrFirstParent<engine::SphereCollider>(*deep), nullptr);

    TransformExtensions::DestroyAllChildren(root->transform());
    // The count is read only after a frame has run, so the test does not require the children to
    // be gone as soon as the call returns.
    Step();
    EXPECT_EQ(root->transform().childCount(), 0);
}

TEST_F(HelpersTest, RandomPointsStayInsideTheirShapes)
{
    // A fixed seed makes the 200 samples the same on each run, so a failure can be repeated.
    engine::Random::InitState(7);
    GameObject* go = world->CreateGameObject("Ball");
    go->transform().SetPosition({1, 2, 3});
    // The uneven scale matters for the limit below: the radius 0.5 times the largest scale
    // component, 2, allows points up to 1.0 from the centre.
    go->transform().SetLocalScale({2, 1, 1});
    auto* sphere = go->AddComponent<engine::SphereCollider>();
    sphere->SetRadius(0.5f);
    // The second argument is the full size, so points may lie at most half of it from the centre:
    // 1, 2 and 3 along x, y and z.
    const engine::Bounds box({0, 0, 0}, {2, 4, 6});
    for (int i = 0; i < 200; ++i)
    {
        EXPECT_LE(Vector3::Distance(ColliderExtension::RandomPointInSphere(*sphere), {1, 2, 3}),
                  1.0f + 1e-5f);
        const Vector3 p = ColliderExtension::RandomPointInBounds(box);
        EXPECT_TRUE(std::abs(p.x) <= 1 && std::abs(p.y) <= 2 && std::abs(p.z) <= 3);
    }
}

TEST_F(HelpersTest, KillMePleaseCountsFromCreationOrFromStart)
{
    for (bool onAwake : {true, false})
    {
        GameObject* go = world->CreateGameObject("Doomed");
        // The object stays inactive while the fields are set, so both are in place before
        // activation starts the component's life.
        go->SetActive(false);
        auto* kill = go->AddComponent<VXGameplay::KillMePlease>();
        kill->m_onAwake = onAwake;
        kill->m_killTime = 0.5f;
        go->SetActive(true);
        // The handle can be tested after the object is destroyed, which the raw pointer cannot. At
        // 60 frames a second 0.5 s is 30 frames: the object must live through 29 and be gone by
        // 32, a margin that covers both starting points.
        engine::Handle<GameObject> handle(go);
        Step(29);
        EXPECT_TRUE(handle) << "on awake " << onAwake;
        Step(3);
        EXPECT_FALSE(handle) << "on awake " << onAwake;
    }
}

TEST_F(HelpersTest, EventPropagatorPassesTheNameAndTriggerCallsItsEvents)
{
    GameObject* go = world->CreateGameObject("Relay");
    auto* relay = go->AddComponent<EventPropagator>();
    std::vector<std::string> names;
    relay->m_event.AddListener(
        [&](const engine::BindingArg& arg)
        {
            // The argument is a variant, and only its string form is recorded. A relay that
            // changed the type on the way would leave the list empty and fail the comparison.
            if (auto* s = std::get_if<std::string>(&arg))
                names.push_back(*s);
        });
    EXPECT_TRUE(engine::SendMessage(*go, "PropagateEvent", engine::BindingArg{std::string("Step")}));
    EXPECT_EQ(names, (std::vector<std::string>{"Step"}));

    auto* trigger = go->AddComponent<VXGameplay::ExecuteOnTrigger>();
    int calls = 0;
    trigger->m_events.AddListener([&] { ++calls; });
    auto* other = world->CreateGameObject("Body")->AddComponent<engine::SphereCollider>();
    // The handler is called directly, so the test needs no physics step and no real overlap
    // between the two objects.
    trigger->OnTriggerEnter(*other);
    EXPECT_EQ(calls, 1);
}

TEST_F(HelpersTest, BillboardFacesTheMainCamera)
{
    GameObject* cam = world->CreateGameObject("Main Camera");
    // The tagged camera exists before the billboard is added, because the board's reference is
    // checked before any frame has run.
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    cam->transform().SetPosition({0, 0, -10});
    GameObject* sign = world->CreateGameObject("Sign");
    sign->transform().SetPosition({10, 0, -10});
    auto* board = sign->AddComponent<Billboard>();
    EXPECT_EQ(board->m_camera.Get(), cam->GetComponent<engine::Camera>());
    Step();
    // The sign stands at x = 10 and the camera at x = 0 with the same y and z, so the unit vector
    // from sign to camera is (-1, 0, 0).
    EXPECT_NEAR(Vector3::Distance(sign->transform().forward(), {-1, 0, 0}), 0.0f, 1e-4f);
}

TEST_F(HelpersTest, SceneChecksNameScenesThatExist)
{
    EXPECT_TRUE(VXGameplay::SceneHelper::IsSceneValid("Boot"));
    EXPECT_FALSE(VXGameplay::SceneHelper::IsSceneValid("NoSuchScene"));
    // An unknown scene has to be turned down through the return value. Unloading also returns
    // false for a scene that is valid but not loaded.
    EXPECT_FALSE(VXGameplay::SceneHelper::LoadSceneByName("NoSuchScene", engine::LoadSceneMode::Additive));
    EXPECT_FALSE(VXGameplay::SceneHelper::UnloadScene("Boot")) << "not loaded";
}

TEST_F(HelpersTest, OverlapTestSeesPenetrationWithinTheDistanceOnly)
{
    auto make = [&](const std::string& name, Vector3 at, bool box)
    {
        GameObject* go = world->CreateGameObject(name);
        go->transform().SetPosition(at);
        if (box)
            go->AddComponent<engine::BoxCollider>();
        else
            go->AddComponent<engine::SphereCollider>();
        return go;
    };
    GameObject* target = make("Target", {0, 0, 0}, true);
    GameObject* touching = make("Overlapping", {0.8f, 0, 0}, false);
    GameObject* apart = make("Apart", {3, 0, 0}, true);
    GameObject* bare = world->CreateGameObject("NoCollider");

    EXPECT_TRUE(CollisionHelper::DoesIntersectWithOtherSpawnedObjects(*target, {touching, apart, bare}, 5));
    // None of these entries may count: one is too far away, one has no collider, one is the target
    // itself, which would otherwise overlap its own shape, and one is null.
    EXPECT_FALSE(
        CollisionHelper::DoesIntersectWithOtherSpawnedObjects(*target, {apart, bare, target, nullptr}, 5));
    // The same sphere that overlapped in the first call is 0.8 away, beyond the limit of 0.5, so
    // it is left out.
    EXPECT_FALSE(CollisionHelper::DoesIntersectWithOtherSpawnedObjects(*target, {touching}, 0.5f))
        << "farther than the distance: not checked";
    // A missing collider means different things on each side: in the list it is ignored, but on
    // the tested object it makes the answer true even though the other object is 3 units away.
    EXPECT_TRUE(CollisionHelper::DoesIntersectWithOtherSpawnedObjects(*bare, {apart}, 5))
        << "no collider: true";
}
}  // namespace
