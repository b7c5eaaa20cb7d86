// The Tutorial scene run by the headless host as `guardline --headless --scene Tutorial --script`
// runs it: a script that holds the pointer down reaches the level-complete screen; one that only
// moves the pointer leaves the scene frozen (no animation or sequence time passes).
#include <gtest/gtest.h>

#include <string>

#include "app/game_setup.h"
#include "app/headless_host.h"
#include "app/input_script.h"
#include "common/world/world_fixture.h"
#include "core/services/nexum.h"
#include "engine/animation/animator.h"
#include "engine/animation/sequence_player.h"
#include "engine/platform/log.h"
#include "game/tutorial/orvak_animation_player.h"
#include "game/tutorial/orvak_canvas.h"
#include "game/tutorial/orvak_completed_event.h"
#include "gameplay_kit/input/touch_area.h"

namespace
{
class TutorialRunTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        guardline::RegisterAllTypes();
        VXGameplay::TouchArea::ClearAllForTests();
        OrvakCompletedEvent::OrvakLevelComplete.Clear();
        engine::WorldSettings settings;
        settings.assetsPath = GUARDLINE_ASSETS_DIR;
        settings.headless = true;
        Reset(settings);
        const int errorsBefore = engine::Log::ContentErrorCount();
        ASSERT_TRUE(guardline::LoadFirstScene(*world, "Tutorial"));
        EXPECT_EQ(engine::Log::ContentErrorCount(), errorsBefore);
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        VXCore::Nexum::Reset();
    }
    bool CompleteScreenShown() const
    {
        auto* canvas = world->FindObjectOfType<OrvakCanvas>();
        return canvas && canvas->m_levelCompleteScreen && canvas->m_levelCompleteScreen->activeSelf();
    }
    // Runs the script (JSON lines) headless for at most `frames`; returns the frame at which the
    // level-complete screen first showed, or -1.
    int Run(const std::string& lines, int frames)
    {
        std::string error;
        auto script = guardline::ParseInputScript(lines, "test script", error);
        EXPECT_TRUE(script) << error;
        guardline::HeadlessOptions options;
        options.frames = frames;
        options.script = script;
        options.project = guardline::MainCameraProjector();
        int shownAt = -1;
        options.afterFrame = [&](engine::World& w)
        {
            if (shownAt < 0 && CompleteScreenShown())
                shownAt = w.clock().frameCount;
            return true;
        };
        guardline::RunHeadless(*world, options);
        return shownAt;
    }
};
}  // namespace

TEST_F(TutorialRunTest, HoldingThePointerReachesTheLevelCompleteScreen)
{
    const int shownAt =
        Run("{\"frame\": 10, \"pointer\": \"down\", \"screen\": [540, 1300]}\n"
            "{\"frame\": 700, \"pointer\": \"up\", \"screen\": [540, 1300]}\n",
            720);
    EXPECT_GT(shownAt, 400);
    EXPECT_LT(shownAt, 700);
}

TEST_F(TutorialRunTest, APointerThatNeverPressesLeavesTheSceneFrozen)
{
    EXPECT_EQ(Run("{\"frame\": 10, \"pointer\": \"move\", \"screen\": [540, 1300]}\n"
                  "{\"frame\": 300, \"pointer\": \"move\", \"screen\": [200, 400]}\n",
                  600),
              -1);
    auto* player = world->FindObjectOfType<OrvakAnimationPlayer>();
    ASSERT_NE(player, nullptr);
    ASSERT_FALSE(player->Animators().empty());
    for (const auto& animator : player->Animators())
        EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    ASSERT_EQ(player->Directors().size(), 1u);
    EXPECT_EQ(player->Directors()[0]->time(), 0.0);
}
