// The kit's sample scene in process, pressed through the pointer as a player would: a round's
// points go to the player's own row of the live ranking; a press that the balance cannot pay
// (an upgrade, the hat offer) shakes that control and plays the negative click, and changes
// nothing; once affordable the same press goes through without either.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "app/game_setup.h"
#include "audio/manager/audio_manager.h"
#include "common/world/temp_dir.h"
#include "core/debugging/debugger.h"
#include "core/services/nexum.h"
#include "engine/math/random.h"
#include "engine/runtime/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "gameplay_kit/economy/simple_bank.h"
#include "gameplay_kit/ranking/ranked_player.h"
#include "gameplay_kit/ranking/rival_ranking_driver.h"
#include "gameplay_kit/sample/denied_press_feedback.h"
#include "gameplay_kit/sample/kit_sample_round.h"
#include "gameplay_kit/upgrades/upgrade_manager.h"
#include "integration/game_driver.h"

namespace
{
// Runs a headless world on a fixed seed and an empty temporary data folder, and drives it frame by
// frame through queued pointer events. Each test finds a control by its object name, turns its
// corners into a pointer position, steps the world and then reads the result from the live
// components. Sounds are checked through the audio debug log: a test notes the log's length before
// a press and later searches only the lines added after it.
class KitSampleSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        integration::GameDriver::ResetProcessState();
        // Seeded before the scene loads, so whatever the scene draws from the engine's generator
        // repeats from run to run.
        engine::Random::InitState(7);
        engine::WorldSettings settings;
        settings.dataPath = data.path();
        settings.assetsPath = GUARDLINE_ASSETS_DIR;
        settings.headless = true;
        world = std::make_unique<engine::World>(settings);
        // A failure here skips the test body but still runs TearDown, which needs the world
        // created above.
        ASSERT_TRUE(guardline::LoadFirstScene(*world, "KitSample"));
        Step(5);
    }
    void TearDown() override
    {
        // The quit message needs a living world, and the debug log is shut down last because
        // destroying the world may still write to it.
        world->SendApplicationQuit();
        world.reset();
        VXCore::Debugging::Debugger::Shutdown();
    }
    // Every frame advances exactly 1/60 s, so Step(60) is one second of game time on any machine.
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            world->RunFrame(1.0 / 60.0);
    }
    engine::RectTransform& Rect(const std::string& name)
    {
        engine::GameObject* object = world->Find(name);
        EXPECT_NE(object, nullptr) << name;
        return static_cast<engine::RectTransform&>(object->transform());
    }
    // Presses and releases the pointer on the middle of a control.
    void Tap(const std::string& name)
    {
        // Brings the layout up to date, so the corners read below are current.
        engine::Canvas::ForceUpdateCanvases();
        std::array<engine::Vector3, 4> corners;
        Rect(name).GetWorldCorners(corners);
        // Corners 0 and 2 are diagonal opposites: (100, 200) and (300, 260) give the middle (200,
        // 230).
        const engine::Vector2 at{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
        // Press and release each get their own frame, so the control sees a held pointer before it
        // is let go.
        world->input().QueuePointer(engine::PointerAction::Down, at);
        Step();
        world->input().QueuePointer(engine::PointerAction::Up, at);
        Step();
    }
    // The audio service's sounds as filed on its debug log channel since `from`.
    int NegativeClicksSince(size_t from)
    {
        using VXCore::Debugging::Debugger;
        const auto& heard = Debugger::GetSystemLogs(Debugger::FindSystemIndex(VXAudio::AUDIO_LOG_SYSTEM));
        // The closing quote is part of the search text, so a longer clip name with the same
        // beginning is not counted.
        return static_cast<int>(
            std::count_if(heard.begin() + static_cast<std::ptrdiff_t>(from), heard.end(),
                          [](const std::string& line)
                          { return line.find("'Audio/button_negative'") != std::string::npos; }));
    }
    size_t AudioLogSize()
    {
        using VXCore::Debugging::Debugger;
        return Debugger::GetSystemLogs(Debugger::FindSystemIndex(VXAudio::AUDIO_LOG_SYSTEM)).size();
    }
    // Gives null both for a missing object and for one without the component.
    VXGameplay::DeniedPressFeedback* Feedback(const std::string& name)
    {
        engine::GameObject* object = world->Find(name);
        return object ? object->GetComponent<VXGameplay::DeniedPressFeedback>() : nullptr;
    }

    // Declared before the world and so destroyed after it: the folder outlives whatever uses it.
    testing_support::TempDir data;
    std::unique_ptr<engine::World> world;
};

TEST_F(KitSampleSceneTest, ARoundsPointsGoToThePlayersOwnRankingRow)
{
    auto* round = world->FindObjectOfType<VXGameplay::KitSampleRound>();
    auto* rivals = world->FindObjectOfType<VXGameplay::RivalRankingDriver>();
    ASSERT_NE(round, nullptr);
    ASSERT_NE(rivals, nullptr);
    ASSERT_NE(rivals->LocalPlayer(), nullptr);
    EXPECT_EQ(rivals->LocalPlayer()->Points(), 0);
    Tap("PlayRoundButton");
    ASSERT_EQ(round->RoundsPlayed(), 1);
    // Kept because the next round replaces LastScore. The row must add up: rounds of 30 and 50
    // show 80, not 50.
    const int first = round->LastScore();
    EXPECT_GE(first, round->m_scoreMin);
    EXPECT_EQ(rivals->LocalPlayer()->Points(), first);
    Tap("PlayRoundButton");
    EXPECT_EQ(rivals->LocalPlayer()->Points(), first + round->LastScore());
}

// The refused and the paid presses share one world, so refusal counts carry over from the loop to
// the end.
TEST_F(KitSampleSceneTest, AnUnaffordablePressShakesAndSoundsTheNegativeClick)
{
    VXGameplay::SimpleBank* bank = VXGameplay::SimpleBank::Instance();
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(bank->Money(), 0);
    struct Case
    {
        const char* control;   // the control pressed
        const char* feedback;  // the object with its refused-press feedback
    };
    // The upgrade's feedback sits on a separate object, the hat offer's on the control itself.
    for (const Case c :
         {Case{"Upgrade_coin_value", "Upgrade_coin_valueRefused"}, Case{"UnlockHat", "UnlockHat"}})
    {
        SCOPED_TRACE(c.control);
        VXGameplay::DeniedPressFeedback* feedback = Feedback(c.feedback);
        ASSERT_NE(feedback, nullptr);
        const float rest = Rect(c.control).anchoredPosition().x;
        // Taken anew for each control, so the second does not count the first one's click.
        const size_t heard = AudioLogSize();
        engine::Canvas::ForceUpdateCanvases();
        std::array<engine::Vector3, 4> corners;
        Rect(c.control).GetWorldCorners(corners);
        const engine::Vector2 at{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
        world->input().QueuePointer(engine::PointerAction::Down, at);
        // The pointer is still down here: the refusal must come on the press, and the shake is
        // caught while it is moving.
        Step(3);
        EXPECT_EQ(feedback->DeniedCount(), 1);
        EXPECT_NE(Rect(c.control).anchoredPosition().x, rest) << "it shakes";
        EXPECT_EQ(NegativeClicksSince(heard), 1);
        world->input().QueuePointer(engine::PointerAction::Up, at);
        // One second lets the shake run out; the position must then match the starting one, with
        // no drift left over.
        Step(60);
        EXPECT_FLOAT_EQ(Rect(c.control).anchoredPosition().x, rest) << "back in its place";
        EXPECT_EQ(bank->Money(), 0);
    }
    EXPECT_EQ(VXGameplay::UpgradeManager::Instance()->GetLevel("coin_value"), 0) << "nothing bought";

    // Affordable now: the same presses go through, without the feedback.
    bank->AddMoney(200);
    Step(2);
    const size_t heard = AudioLogSize();
    Tap("Upgrade_coin_value");
    // Still 1 from the refused press above, so this press added no refusal.
    EXPECT_EQ(Feedback("Upgrade_coin_valueRefused")->DeniedCount(), 1);
    EXPECT_EQ(VXGameplay::UpgradeManager::Instance()->GetLevel("coin_value"), 1);
    // The upgrade is paid first, so the 200 coins must cover both prices.
    Tap("UnlockHat");
    EXPECT_EQ(Feedback("UnlockHat")->DeniedCount(), 1);
    EXPECT_EQ(NegativeClicksSince(heard), 0);
}
}  // namespace
