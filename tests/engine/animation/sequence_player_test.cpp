// Sequence players: animation, activation and event tracks; pause, resume, speed, wrap modes.
#include "engine/animation/sequence_player.h"

#include <gtest/gtest.h>

#include "animation_test_support.h"
#include "engine/content/resources.h"

using namespace engine;
using namespace animation_test;

namespace
{
class SequenceTest : public AnimationTest
{
protected:
    // Replaces MakeCharacter and refills the base fixture's root and arm, this time without an
    // Animator. A second call overwrites all the pointers, so the earlier scene should be
    // destroyed first.
    SequencePlayer* MakePlayer(SequenceWrapMode mode = SequenceWrapMode::HOLD)
    {
        root = world->CreateGameObject("Scene");
        arm = world->CreateGameObject("Arm");
        arm->transform().SetParent(&root->transform(), false);
        hint = world->CreateGameObject("Hint");
        hint->transform().SetParent(&root->transform(), false);
        probe = root->AddComponent<EventProbe>();
        auto* player = root->AddComponent<SequencePlayer>();
        player->SetWrapMode(mode);
        // The sequence comes from the test content. The expected times, positions and event counts
        // below depend on that file.
        player->SetSequence(Resources::Load<Sequence>("Animations/Intro"));
        return player;
    }
    GameObject* hint = nullptr;
    EventProbe* probe = nullptr;
};

// Play evaluates the sequence immediately, so Hint is already switched off before any frame has
// run. In hold mode the time then stops at the duration while the state remains PLAYING.
TEST_F(SequenceTest, PlaysTracksAndHoldsAtTheEnd)
{
    SequencePlayer* player = MakePlayer();
    ASSERT_TRUE(player->sequence());
    EXPECT_DOUBLE_EQ(player->duration(), 2.0);
    player->Play();
    EXPECT_EQ(player->state(), SequencePlayState::PLAYING);
    EXPECT_FALSE(hint->activeSelf()) << "outside its activation clip";
    world->RunFrames(60);
    EXPECT_NEAR(player->time(), 1.0, 1e-9);
    EXPECT_NEAR(arm->transform().localPosition().x, 2.0f, 1e-4);
    EXPECT_TRUE(hint->activeSelf());
    // The event lies in the second half of the sequence, so it shows up only after the next 60
    // frames.
    EXPECT_EQ(probe->CountOf("Hit"), 0);
    world->RunFrames(60);
    EXPECT_EQ(probe->CountOf("Hit"), 1);
    EXPECT_FALSE(hint->activeSelf());
    // Half a second beyond the end: the time is clamped to 2.0, the last pose stays and the event
    // does not fire again.
    world->RunFrames(30);
    EXPECT_DOUBLE_EQ(player->time(), 2.0);
    EXPECT_EQ(player->state(), SequencePlayState::PLAYING) << "hold keeps playing on the last frame";
    EXPECT_NEAR(arm->transform().localPosition().x, 4.0f, 1e-4);
    EXPECT_EQ(probe->CountOf("Hit"), 1);
}

// The time is a running total: 30 frames give 0.5, the paused frames add nothing, and 60 frames at
// speed 0.5 add another 0.5.
TEST_F(SequenceTest, PauseResumeAndSpeed)
{
    SequencePlayer* player = MakePlayer();
    player->Play();
    world->RunFrames(30);
    player->Pause();
    EXPECT_EQ(player->state(), SequencePlayState::PAUSED);
    world->RunFrames(30);
    EXPECT_NEAR(player->time(), 0.5, 1e-9);
    player->Resume();
    player->SetSpeed(0.5);
    world->RunFrames(60);
    EXPECT_NEAR(player->time(), 1.0, 1e-9);
    player->SetSpeed(0);  // slowed to a standstill: still playing, time stands
    world->RunFrames(30);
    EXPECT_NEAR(player->time(), 1.0, 1e-9);
    EXPECT_EQ(player->state(), SequencePlayState::PLAYING);
    // Unlike Pause, this rewinds to 0.
    player->Stop();
    EXPECT_EQ(player->state(), SequencePlayState::STOPPED);
    EXPECT_DOUBLE_EQ(player->time(), 0.0);
    player->Resume();  // from stopped: plays from the start
    EXPECT_EQ(player->state(), SequencePlayState::PLAYING);
}

TEST_F(SequenceTest, WrapModesLoopOrStop)
{
    SequencePlayer* looping = MakePlayer(SequenceWrapMode::LOOP);
    looping->Play();
    world->RunFrames(150);  // 2.5 s: one event per pass
    // 2.5 s wrapped by the 2 s duration. The event at 1.5 has been passed once, and its next pass
    // comes at 3.5.
    EXPECT_NEAR(looping->time(), 0.5, 1e-6);
    EXPECT_EQ(probe->CountOf("Hit"), 1);
    looping->SetSpeed(4);  // one frame step may cover whole passes
    world->RunFrames(60);  // 4 s more: passes at 1.5 + 2k
    // One second at speed 4 runs the total from 2.5 to 6.5 s, passing 3.5 and 5.5: two more events
    // on top of the first.
    EXPECT_EQ(probe->CountOf("Hit"), 3);
    // The next player reuses root, arm and probe, so the looping scene is removed first.
    Destroy(root);
    world->RunFrame(1.0 / 60);

    SequencePlayer* once = MakePlayer(SequenceWrapMode::NONE);
    once->Play();
    // 120 frames are exactly the 2 s duration. The extra frame takes the player past the end
    // regardless of rounding in the summed time.
    world->RunFrames(121);
    EXPECT_EQ(once->state(), SequencePlayState::STOPPED);
    EXPECT_DOUBLE_EQ(once->time(), 0.0);
    // Stopping rewinds the time but does not apply the pose at time 0, so Arm keeps its final
    // position.
    EXPECT_NEAR(arm->transform().localPosition().x, 4.0f, 1e-4) << "the last pose stays";
}

}  // namespace
