// Timed routines: waits in game and real time under a time scale, the tween family's first
// step, clamping, curves, overshoot and finishing rules, rotations, alpha and material tweens,
// and routines that end with their component or their target.
#include "gameplay_kit/routines/coroutine_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "common/world/world_fixture.h"
#include "engine/math/quaternion.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/register_ui.h"

using namespace VXGameplay;
using engine::Color;
using engine::Quaternion;
using engine::Vector3;

namespace
{
// An empty component, needed only as an owner for the routines: they are started on it and end
// when it is destroyed.
class Host : public engine::Component
{
};

// Supplies a routine owner and a separate object to animate. Keeping them apart lets the last test
// destroy one while the other lives on.
class RoutinesTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        // Render and UI types are registered before the world is set up, because tests here add
        // sprites, skinned meshes and images to it.
        engine::RegisterRenderTypes();
        engine::RegisterUiTypes();
        testing_support::WorldTest::SetUp();
        host = world->CreateGameObject("Host")->AddComponent<Host>();
        target = &world->CreateGameObject("Target")->transform();
        // One frame first, so that the first step of a routine started here advances by 1/60 s.
        Step();
    }
    // Runs frames until `done` or `limit`; returns the number of frames run.
    template <class Pred>
    int FramesUntil(Pred done, int limit = 2000)
    {
        int frames = 0;
        // The condition is tested before the first step, so something already done gives 0 frames.
        // Later it is tested once after each frame, which lets callers use it to sample values as
        // well. Reaching the limit ends the loop without a failure, so a caller has to check the
        // outcome itself.
        while (!done() && frames < limit)
        {
            Step();
            ++frames;
        }
        return frames;
    }

    // Both belong to the world. The pointers are not cleared when their objects are destroyed, so
    // they must not be used after that.
    Host* host = nullptr;
    engine::Transform* target = nullptr;
};

constexpr float FRAME = 1.0f / 60.0f;
}  // namespace

TEST_F(RoutinesTest, DelaysFollowGameOrRealTime)
{
    // The frame limits leave one frame of play, since the wait of 8.4 frames does not fall on a
    // whole frame.
    struct Case
    {
        bool realTime;
        float timeScale;
        int minFrames, maxFrames;
    };
    // 0.14 s is 8.4 frames of 1/60 s; at a time scale of 0.1 a game-time wait takes ten times as long.
    for (Case c :
         {Case{false, 1.0f, 8, 9}, Case{false, 0.1f, 84, 85}, Case{true, 1.0f, 8, 9}, Case{true, 0.1f, 8, 9}})
    {
        // The scale is set one frame before the routine starts, so the frame time it first sees
        // already follows the new scale.
        engine::Time::SetTimeScale(c.timeScale);
        Step();
        bool called = false;
        auto done = [&] { called = true; };
        host->StartRoutine(c.realTime ? CoroutineUtils::DelayRealTime(0.14f, done)
                                      : CoroutineUtils::Delay(0.14f, done));
        EXPECT_FALSE(called);  // never in the start call
        const int frames = FramesUntil([&] { return called; });
        EXPECT_GE(frames, c.minFrames) << c.realTime << " " << c.timeScale;
        EXPECT_LE(frames, c.maxFrames) << c.realTime << " " << c.timeScale;
    }
    // The last case leaves the scale at 0.1. It is put back so that the rest of the test runs at
    // normal speed.
    engine::Time::SetTimeScale(1.0f);

    // A zero delay still waits for the next frame.
    bool called = false;
    host->StartRoutine(CoroutineUtils::Delay(0.0f, [&] { called = true; }));
    EXPECT_FALSE(called);
    Step();
    EXPECT_TRUE(called);
}

TEST_F(RoutinesTest, LerpFloatReportsUpToTheEndThenFinishesAFrameLater)
{
    // The two lists grow together: entry i of `valueFrames` is the frame in which entry i of
    // `values` was reported.
    std::vector<float> values;
    std::vector<int> valueFrames;
    float finishedWith = -1.0f;
    int finishedFrame = -1;
    host->StartRoutine(CoroutineUtils::LerpFloat(
        0.0f, 10.0f, 1.0f,
        [&](float v)
        {
            values.push_back(v);
            valueFrames.push_back(engine::Time::frameCount());
        },
        [&](float v)
        {
            finishedWith = v;
            finishedFrame = engine::Time::frameCount();
        },
        std::nullopt, true));
    // The first step ran inside the start call and already advanced by one frame.
    ASSERT_EQ(values.size(), 1u);
    // One frame of a one-second tween from 0 to 10 gives 10 / 60, about 0.167, and not the start
    // value 0.
    EXPECT_NEAR(values[0], 10.0f * FRAME, 1e-4f);
    FramesUntil([&] { return finishedFrame >= 0; });

    // One second is 60 frames, and the step inside the start call counts as the first of them.
    ASSERT_GE(values.size(), 60u);
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_GE(values[i], values[i - 1]);
    // Exact equality is meant here: with clamping on, the last reported value is the end itself
    // and not something close to it.
    EXPECT_EQ(values.back(), 10.0f);
    EXPECT_EQ(finishedWith, 10.0f);
    // The finishing callback does not share a frame with the last value; it comes on the next one.
    EXPECT_EQ(finishedFrame, valueFrames.back() + 1);
}

TEST_F(RoutinesTest, StartValueIsWrittenOnlyWithAZeroFrameTime)
{
    // With the scale at 0 and one frame run, the frame time is 0. The first step then advances by
    // nothing and leaves the start value in place, where at normal speed it would already be a
    // frame further on.
    engine::Time::SetTimeScale(0.0f);
    Step();
    host->StartRoutine(CoroutineUtils::MoveTo(target, {1, 0, 0}, {3, 0, 0}, 1.0f));
    EXPECT_EQ(target->position(), (Vector3{1, 0, 0}));
    engine::Time::SetTimeScale(1.0f);
    Step();
    // One normal frame covers 1/60 of the distance of 2, so x is about 1.033.
    EXPECT_NEAR(target->position().x, 1.0f + 2.0f * FRAME, 1e-4f);
}

TEST_F(RoutinesTest, TransformTweensSnapToTheEnd)
{
    // A curve that rises above 1: without clamping the object moves past the target.
    const engine::Curve overshoot(
        {engine::Keyframe(0, 0), engine::Keyframe(0.5f, 1.5f), engine::Keyframe(1, 1)});
    // The middle key of 1.5 on a path of 10 puts the object near z = 15 halfway through. The limit
    // of 12 is well past the target yet leaves room for where the frames happen to fall.
    float furthest = 0.0f;
    bool finished = false;
    host->StartRoutine(CoroutineUtils::MoveTo(
        target, {0, 0, 0}, {0, 0, 10}, 0.5f, overshoot, [&] { finished = true; }, false));
    FramesUntil(
        [&]
        {
            // The position is sampled inside the condition, because the peak lies in the middle of
            // the move and is gone by the time the tween finishes.
            furthest = std::max(furthest, target->position().z);
            return finished;
        });
    EXPECT_GT(furthest, 12.0f);
    EXPECT_EQ(target->position(), (Vector3{0, 0, 10}));

    // Without a curve or clamp the last written value overshoots by up to a frame, and the
    // finishing step snaps exactly; local position and scale behave alike.
    struct Case
    {
        int kind;  // 0 local position, 1 scale
    };
    for (Case c : {Case{0}, Case{1}})
    {
        finished = false;
        // Holds the value from the last frame before the finish. Reading stops once `finished` is
        // set, since the finishing step overwrites the value with the exact end.
        Vector3 lastWritten;
        auto read = [&] { return c.kind == 0 ? target->localPosition() : target->localScale(); };
        host->StartRoutine(
            c.kind == 0
                ? CoroutineUtils::MoveToLocal(
                      target, {0, 0, 0}, {1, 1, 1}, 0.1f, std::nullopt, [&] { finished = true; }, false)
                : CoroutineUtils::ScaleTo(
                      target, {1, 1, 1}, {2, 2, 2}, 0.1f, std::nullopt, [&] { finished = true; }, false));
        FramesUntil(
            [&]
            {
                if (!finished)
                    lastWritten = read();
                return finished;
            });
        const Vector3 end = c.kind == 0 ? Vector3{1, 1, 1} : Vector3{2, 2, 2};
        // A frame is a sixth of a 0.1 s tween, so the unclamped position can reach about 1.17
        // before it is set to 1.
        EXPECT_GT(lastWritten.x, end.x) << c.kind;
        EXPECT_EQ(read(), end) << c.kind;
    }
}

TEST_F(RoutinesTest, ZeroDurationWritesTheEndThenFinishes)
{
    // The -1 lies outside the range, so reading 5 proves that the end was written during the start
    // call, with no duration to divide by. The finish still waits for the next frame.
    float value = -1.0f;
    bool finished = false;
    host->StartRoutine(CoroutineUtils::LerpFloat(
        0.0f, 5.0f, 0.0f, [&](float v) { value = v; }, [&](float) { finished = true; }, std::nullopt, true));
    EXPECT_EQ(value, 5.0f);
    EXPECT_FALSE(finished);
    Step();
    EXPECT_TRUE(finished);
}

TEST_F(RoutinesTest, ValueTweensPassTheExactEndAndColourTargetsKeepTheOvershoot)
{
    Vector3 vectorEnd;
    Color colourEnd;
    // The value callbacks are empty because only the finishing value matters here. These tweens
    // are not clamped, yet they must hand over the exact end.
    host->StartRoutine(CoroutineUtils::LerpVector(
        {0, 0, 0}, {1, 2, 3}, 0.1f, [](Vector3) {}, std::nullopt, [&](Vector3 v) { vectorEnd = v; }, false));
    host->StartRoutine(CoroutineUtils::LerpColour(
        Color(0, 0, 0, 0), Color(1, 1, 1, 1), 0.1f, [](Color) {}, std::nullopt,
        [&](Color c) { colourEnd = c; }, false));
    auto* sprite = world->CreateGameObject("Sprite")->AddComponent<engine::SpriteRenderer>();
    bool spriteDone = false;
    // Red runs to 0.5 in six frames, about 0.083 a frame, so an unclamped last step can leave it
    // near 0.58. The finish does not correct that, unlike the position and scale tweens.
    host->StartRoutine(CoroutineUtils::LerpSpriteColour(
        sprite, Color(0, 0, 0, 1), Color(0.5f, 0, 0, 1), 0.1f, std::nullopt, [&] { spriteDone = true; },
        false));
    FramesUntil([&] { return spriteDone; });
    // The loop waits for the sprite alone. The extra frame makes sure the other two tweens,
    // started in the same frame with the same length, have finished too.
    Step();
    EXPECT_EQ(vectorEnd, (Vector3{1, 2, 3}));
    EXPECT_EQ(colourEnd, Color(1, 1, 1, 1));
    EXPECT_GT(sprite->color().r, 0.5f);  // no snap on colour targets
}

TEST_F(RoutinesTest, AlphaTweensKeepTheColourAndRunTheAlpha)
{
    // Three different colour channels, so that a tween which disturbed or swapped them would show
    // up in the final comparison.
    auto material = std::make_shared<engine::Material>(Color(0.2f, 0.4f, 0.6f, 1.0f));
    bool done = false;
    host->StartRoutine(CoroutineUtils::LerpAlpha(
        material, 1.0f, 0.0f, 0.2f, std::nullopt, [&] { done = true; }, true));
    // The step in the start call has already taken off 1/60 of a second out of 0.2, leaving alpha
    // at about 0.917.
    EXPECT_LT(material->color().a, 1.0f);
    FramesUntil([&] { return done; });
    EXPECT_EQ(material->color(), Color(0.2f, 0.4f, 0.6f, 0.0f));

    // The image overload tweens the image's own colour.
    engine::GameObject* imageObject = world->CreateGameObject("Image");
    auto* image = imageObject->AddComponent<engine::Image>();
    image->SetColor(Color(1, 1, 0, 0));
    done = false;
    host->StartRoutine(CoroutineUtils::LerpAlpha(
        image, 0.0f, 0.5f, 0.1f, std::nullopt, [&] { done = true; }, true));
    FramesUntil([&] { return done; });
    EXPECT_EQ(image->color(), Color(1, 1, 0, 0.5f));

    // The renderer overloads work on the renderer's own material, not on the shared one.
    auto shared = std::make_shared<engine::Material>(Color(1, 0, 0, 1));
    auto* sprite = world->CreateGameObject("Sprite")->AddComponent<engine::SpriteRenderer>();
    sprite->SetSharedMaterial(shared);
    done = false;
    host->StartRoutine(CoroutineUtils::LerpAlpha(
        sprite, 1.0f, 0.25f, 0.1f, std::nullopt, [&] { done = true; }, true));
    FramesUntil([&] { return done; });
    // The renderer's own material has the red of the shared one with the new alpha, while the
    // shared one still has alpha 1.
    EXPECT_EQ(sprite->material()->color(), Color(1, 0, 0, 0.25f));
    EXPECT_EQ(shared->color(), Color(1, 0, 0, 1));
}

TEST_F(RoutinesTest, RotateEndsOnTheTargetAfterOneOverSpeedSeconds)
{
    bool done = false;
    // The third argument is a speed and not a duration: 2 means half a second, or 30 frames. One
    // more is allowed because the first step does not advance.
    host->StartRoutine(CoroutineUtils::Rotate(target, {0, 90, 0}, 2.0f, std::nullopt, [&] { done = true; }));
    EXPECT_EQ(target->rotation(), Quaternion::identity);  // the first step writes t = 0
    const int frames = FramesUntil([&] { return done; });
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 31);
    EXPECT_EQ(target->rotation(), Quaternion::Euler(0, 90, 0));
}

TEST_F(RoutinesTest, RotateOverTimeEndsOnTheLastRotationWritten)
{
    Quaternion lastWritten;
    bool done = false;
    // 0.11 s is 6.6 frames, so the end is crossed between two frames. After seven frames the
    // unclamped turn stands at about 95.5 degrees, which is why the check below can ask for more
    // than 90.5.
    host->StartRoutine(CoroutineUtils::RotateOverTime(
        target, {0, 90, 0}, 0.11f, std::nullopt, [&] { done = true; }, false));
    FramesUntil(
        [&]
        {
            if (!done)
                lastWritten = target->rotation();
            return done;
        });
    // The finishing step writes nothing, so the rotation stays where the last frame left it, past
    // the target. Rotate above differs: it ends exactly on its target.
    EXPECT_EQ(target->rotation(), lastWritten);
    EXPECT_GT(Quaternion::Angle(target->rotation(), Quaternion::Euler(0, 0, 0)), 90.5f);  // past the target

    // With no time to turn in, the rotation ends on the target.
    done = false;
    host->StartRoutine(
        CoroutineUtils::RotateOverTime(target, {0, 45, 0}, 0.0f, std::nullopt, [&] { done = true; }));
    // Here the finish comes within the start call, whereas LerpFloat with a zero duration finishes
    // a frame later.
    EXPECT_TRUE(done);
    EXPECT_LT(Quaternion::Angle(target->rotation(), Quaternion::Euler(0, 45, 0)), 0.01f);
}

TEST_F(RoutinesTest, SkinnedMeshMaterialMovesTheOwnMaterialToTheEnd)
{
    auto* mesh = world->CreateGameObject("Mesh")->AddComponent<engine::SkinnedMeshRenderer>();
    mesh->SetMaterial(std::make_shared<engine::Material>(Color(0, 0, 0, 1)));
    auto endMat = std::make_shared<engine::Material>(Color(1, 1, 1, 1));
    int changes = 0;
    bool sameMaterial = true;
    std::shared_ptr<engine::Material> finishedWith;
    host->StartRoutine(CoroutineUtils::LerpSkinnedMeshMaterial(
        mesh, endMat, 0.25f,
        [&](const std::shared_ptr<engine::Material>& m)
        {
            ++changes;
            // Once false, the flag stays false, so one report with a different material is enough
            // to fail the test.
            sameMaterial = sameMaterial && m == mesh->material();
        },
        std::nullopt, [&](const std::shared_ptr<engine::Material>& m) { finishedWith = m; }));
    FramesUntil([&] { return finishedWith != nullptr; });
    // A quarter of a second is 15 frames, with a report in each.
    EXPECT_GE(changes, 15);
    EXPECT_TRUE(sameMaterial);
    // The finishing callback receives the end material itself, while the mesh takes on the end
    // colour in its own material.
    EXPECT_EQ(finishedWith, endMat);
    EXPECT_EQ(mesh->material()->color(), Color(1, 1, 1, 1));
}

TEST_F(RoutinesTest, RoutinesEndSilentlyWithTheirComponentOrTarget)
{
    bool finished = false;
    host->StartRoutine(CoroutineUtils::LerpFloat(
        0.0f, 1.0f, 0.2f, [](float) {}, [&](float) { finished = true; }));
    host->StartRoutine(CoroutineUtils::Delay(0.1f, [&] { finished = true; }));
    // Two frames in, both routines are still running: they need about 12 and 6 frames. The 30
    // frames after the destruction would be ample for either to finish.
    Step(2);
    engine::Destroy(&host->gameObject());
    Step(30);
    EXPECT_FALSE(finished);

    // A tween whose target goes away stops without its callback.
    Host* other = world->CreateGameObject("Other")->AddComponent<Host>();
    // This time the owner survives and only the target goes. The same flag serves again, since
    // nothing has set it so far.
    other->StartRoutine(
        CoroutineUtils::MoveTo(target, {0, 0, 0}, {1, 0, 0}, 0.2f, std::nullopt, [&] { finished = true; }));
    Step(2);
    engine::Destroy(&target->gameObject());
    Step(30);
    EXPECT_FALSE(finished);
}
