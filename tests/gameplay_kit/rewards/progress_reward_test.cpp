// Progress rewards: the kit's delivered defaults, stored percentages, the caption and fills, the
// pop-up's decline and award paths, the catalogue-ordered flow with its stand-in rewarded video
// from empty to awarded, and the prize-box key cell and key row.
#include <gtest/gtest.h>

#include "gameplay_kit/cosmetics/cosmetics_fixture.h"
#include "gameplay_kit/rewards/catalogue_progress_reward_manager.h"
#include "gameplay_kit/rewards/pop_up_progress_reward.h"
#include "gameplay_kit/rewards/pop_up_rewarded_video_stand_in.h"
#include "gameplay_kit/rewards/prize_box_key_cell.h"
#include "gameplay_kit/rewards/prize_box_key_row.h"
#include "gameplay_kit/rewards/progress_reward_item.h"
#include "gameplay_kit/rewards/register_rewards.h"

namespace
{
using VXGameplay::CatalogueProgressRewardManager;
using VXGameplay::CosmeticManager;
using VXGameplay::PopUpProgressReward;
using VXGameplay::PopUpRewardedVideoStandIn;
using VXGameplay::ProgressRewardItem;
using VXGameplay::ProgressRewardManager;
using Result = ProgressRewardManager::Result;

// Drives the progress-reward flow through its public calls and checks what the player would see
// and what is stored. MakeManager supplies the cosmetics and MakeCatalogueManager the manager that
// works through them; TryDoUnlockFlow then raises the next cosmetic's percentage and opens the
// pop-up. Outcomes come back through Recorder into `results`, which lets a test tell a pop-up that
// reported from one still waiting or closed silently. Tests step the world between an action and
// its check, because animations, closings and the video take frames. The prize-box tests at the
// end use the same world but none of the reward flow.
class ProgressRewardTest : public kit_test::CosmeticsWorldTest
{
protected:
    // The reward types are registered before the base SetUp runs, so they are known by the time
    // anything is created or loaded.
    void SetUp() override
    {
        VXGameplay::RegisterRewardsTypes();
        CosmeticsWorldTest::SetUp();
    }
    // The manager is reached through a static Instance(), so its state is cleared along with the
    // base class's; otherwise one test's manager could answer another test's calls.
    void ClearStatics() override
    {
        CosmeticsWorldTest::ClearStatics();
        ProgressRewardManager::ResetForTests();
        ProgressRewardManager::ClearAllForTests();
    }
    // The catalogue-ordered manager over growth 40, 35, 25 with the stand-in video.
    CatalogueProgressRewardManager* MakeCatalogueManager()
    {
        engine::GameObject* object = world->CreateGameObject("Rewards");
        // The object stays inactive until the growth and the video are assigned, so the manager
        // becomes active with its fields already set.
        object->SetActive(false);
        auto* manager = object->AddComponent<CatalogueProgressRewardManager>();
        manager->m_growth = std::make_shared<VXGameplay::ProgressRewardGrowth>();
        // Indexed by the level given to TryDoUnlockFlow: level 0 adds 40, level 1 adds 35 and
        // level 2 adds 25. The sum is exactly 100, so a reward starting at 0 fills on the third
        // round.
        manager->m_growth->m_increasePerLevel = {40, 35, 25};
        manager->m_rewardedVideo = engine::Resources::Load("Prefabs/Popups/PopUpRewardedVideoStandIn");
        object->SetActive(true);
        return manager;
    }
    // Converts to whole frames at 60 a second; adding 0.5 before the cast rounds to the nearest
    // frame instead of cutting down, so 3.5 seconds is 210 frames.
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds * 60.0f + 0.5f)); }
    PopUpProgressReward* OpenRewardPopUp() const { return world->FindObjectOfType<PopUpProgressReward>(); }
    // The callback holds the fixture's `this` and appends, so the size of `results` also shows
    // whether a flow reported twice or not at all.
    ProgressRewardManager::ResultCallback Recorder()
    {
        return [this](Result r) { results.push_back(r); };
    }
    std::vector<Result> results;
};

TEST_F(ProgressRewardTest, DeliveredKitReportsPopupNotShownOnceAndOpensNothing)
{
    MakeManager({"a", "b"});
    ProgressRewardManager* manager = ProgressRewardManager::Instance();
    EXPECT_FALSE(manager->IsEnabled());
    EXPECT_EQ(manager->GetRewardIncreaseForLevel(3), 0.0f);
    EXPECT_EQ(manager->GetDefaultReward(), 0.0f);
    manager->TryDoUnlockFlow(1, Recorder());
    // A null callback has to be accepted; the single entry expected in `results` comes from the
    // call before it.
    manager->TryDoUnlockFlow(2, nullptr);
    Step(5);
    EXPECT_EQ(results, std::vector<Result>{Result::PopupNotShown});
    EXPECT_FALSE(VXCore::UI::PopUpBase::IsTherePopupActive());
    EXPECT_FALSE(PopUpProgressReward::IsShowing());
}

TEST_F(ProgressRewardTest, StoredPercentagesAndTheUnlockThreshold)
{
    ProgressRewardManager* manager = ProgressRewardManager::Instance();
    // The threshold includes 100 itself, and 130 is read back as 130: values over the threshold
    // are stored without clamping.
    const std::pair<float, bool> cases[] = {{0.0f, false}, {99.9f, false}, {100.0f, true}, {130.0f, true}};
    for (const auto& [stored, enough] : cases)
    {
        manager->SetNewProgressForClientID("b", stored);
        EXPECT_FLOAT_EQ(manager->GetRewardProgressFromClientID("b"), stored);
        EXPECT_EQ(manager->HasProgressedEnoughToUnlock("b"), enough) << stored;
    }
    // Nothing was ever stored for "c", so it reads as not full although "b" has just been left at
    // 130.
    EXPECT_FALSE(manager->HasProgressedEnoughToUnlock("c")) << "percentages are kept per cosmetic";
    manager->UserSkippedReward("b");
    EXPECT_EQ(manager->GetRewardProgressFromClientID("b"), 0.0f);
}

TEST_F(ProgressRewardTest, CaptionRoundsHalfToEvenAndTheFillsAreComplementary)
{
    auto* popUp = VXCore::UI::PopUpBase::ShowPopup<PopUpProgressReward>(PopUpProgressReward::PREFAB_NAME);
    ASSERT_NE(popUp, nullptr);
    ProgressRewardItem* item = popUp->m_progressRewardItem.Get();
    ASSERT_NE(item, nullptr);
    // The two halves go to the even neighbour, 42.5 down to 42 and 43.5 up to 44. With 99.6 the
    // caption already says 100% although the unlock threshold is not reached, so the caption must
    // not be used to decide whether a reward is full.
    const std::pair<float, const char*> cases[] = {
        {42.5f, "42%"}, {43.5f, "44%"}, {42.4f, "42%"}, {0.0f, "0%"}, {99.6f, "100%"}};
    for (const auto& [percent, caption] : cases)
    {
        item->UpdateDisplay(percent);
        EXPECT_EQ(item->m_progressDisplayText->text(), caption) << percent;
        // The bar takes percent / 100 and the display the rest: at 42.5 they are 0.425 and 0.575.
        EXPECT_FLOAT_EQ(item->m_fillImageBar->fillAmount() + item->m_fillImageDisplay->fillAmount(), 1.0f);
        EXPECT_FLOAT_EQ(item->m_fillImageBar->fillAmount(), percent / 100.0f);
    }
}

TEST_F(ProgressRewardTest, AwardWithoutAnIdClosesAndReportsButSendsNoEvent)
{
    auto* popUp = VXCore::UI::PopUpBase::ShowPopup<PopUpProgressReward>(PopUpProgressReward::PREFAB_NAME);
    ASSERT_NE(popUp, nullptr);
    // Config is given a level and a callback but no cosmetic, which is what leaves the pop-up
    // without an id.
    popUp->Config(4, Recorder());
    EXPECT_TRUE(PopUpProgressReward::IsShowing());
    popUp->AwardCosmetic(true);
    // The second award must be ignored: one AdRewardShown is expected, not two.
    popUp->AwardCosmetic(true);
    StepSeconds(0.5f);
    EXPECT_EQ(results, std::vector<Result>{Result::AdRewardShown});
    EXPECT_TRUE(analytics->events.empty());
    EXPECT_FALSE(PopUpProgressReward::IsShowing());
}

TEST_F(ProgressRewardTest, RoundsFillTheRewardThenTheVideoAwardsAndEquipsIt)
{
    CosmeticManager* cosmetics = MakeManager({"a", "b", "c"});
    CatalogueProgressRewardManager* manager = MakeCatalogueManager();
    // Two rounds: 40 then 75 percent, each shown and closed by itself.
    for (float expected : {40.0f, 75.0f})
    {
        // The number of results so far doubles as the level, 0 and then 1, so each round must
        // report exactly once for the next to use the right growth step.
        manager->TryDoUnlockFlow(static_cast<int>(results.size()), Recorder());
        ASSERT_NE(OpenRewardPopUp(), nullptr);
        // Below 100 percent there is nothing to claim, so the video button stays hidden and the
        // pop-up closes without input.
        EXPECT_FALSE(OpenRewardPopUp()->m_rewardedVideoButton->activeSelf());
        StepSeconds(5.0f);
        EXPECT_FLOAT_EQ(manager->GetRewardProgressFromClientID("b"), expected);
        EXPECT_EQ(results.back(), Result::RewardInProgress);
        EXPECT_EQ(OpenRewardPopUp(), nullptr);
    }
    // The third round fills it to 100 and offers the video.
    manager->TryDoUnlockFlow(2, Recorder());
    // Two seconds are enough for the display to reach 100% and for both buttons to appear.
    StepSeconds(2.0f);
    PopUpProgressReward* popUp = OpenRewardPopUp();
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->m_progressRewardItem->m_progressDisplayText->text(), "100%");
    EXPECT_TRUE(popUp->m_rewardedVideoButton->activeSelf());
    EXPECT_TRUE(popUp->m_noThanksButton->activeSelf());
    EXPECT_EQ(results.size(), 2u) << "the pop-up waits for the player";

    // A cancelled video reports nothing and the pop-up keeps waiting.
    popUp->OnRewardVideoClicked();
    auto* video = world->FindObjectOfType<PopUpRewardedVideoStandIn>();
    ASSERT_NE(video, nullptr);
    StepSeconds(1.0f);
    video->OnCancelPressed();
    // Four seconds is longer than the 3.5 that a full video is given below, so a video still
    // running after its cancel would have awarded the cosmetic by now.
    StepSeconds(4.0f);
    EXPECT_EQ(results.size(), 2u);
    EXPECT_FALSE(cosmetics->HasUnlockedCosmetic("b"));
    // It must be the same pop-up object, not a new one, since the second attempt goes through the
    // pointer already held.
    ASSERT_EQ(OpenRewardPopUp(), popUp);

    // A video watched to the end awards and equips the reward.
    popUp->OnRewardVideoClicked();
    StepSeconds(3.5f);
    EXPECT_EQ(results.back(), Result::AdRewardShown);
    EXPECT_TRUE(cosmetics->HasUnlockedCosmetic("b"));
    EXPECT_EQ(cosmetics->GetClientIDOfCurrentCosmetic(), "b");
    // One event in total also proves that the cancelled attempt sent none. Its first parameter is
    // the cosmetic's id.
    ASSERT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(analytics->events[0].name, "progress_reward");
    EXPECT_EQ(analytics->events[0].params[0].value, VXCore::Utils::Value("b"));
    EXPECT_EQ(analytics->events[0].params[1].value, VXCore::Utils::Value(true));
    StepSeconds(0.5f);
    EXPECT_FALSE(VXCore::UI::PopUpBase::IsTherePopupActive());
    // With "b" unlocked the catalogue order moves on to "c".
    EXPECT_EQ(manager->GetNextRewardCosmetic()->clientID, "c");
}

TEST_F(ProgressRewardTest, DecliningSkipsAndResetsAndAFullUnclaimedRewardGivesWay)
{
    CosmeticManager* cosmetics = MakeManager({"a", "b", "c", "d"});
    CatalogueProgressRewardManager* manager = MakeCatalogueManager();
    // Level 0 adds 40 to the stored 90, which passes 100, so a single flow is enough to bring up
    // the offer.
    manager->SetNewProgressForClientID("b", 90.0f);
    manager->TryDoUnlockFlow(0, Recorder());
    StepSeconds(2.5f);
    PopUpProgressReward* popUp = OpenRewardPopUp();
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->GetUnlockID(), "b");
    // Declining does three things checked below: it reports RewardRejected, puts the percentage
    // back to 0 and marks the cosmetic as skipped.
    popUp->OnNoThanksPressed();
    StepSeconds(0.5f);
    EXPECT_EQ(results, std::vector<Result>{Result::RewardRejected});
    EXPECT_EQ(manager->GetRewardProgressFromClientID("b"), 0.0f);
    EXPECT_TRUE(cosmetics->HasSkippedCosmetic("b"));

    // "c" was left full (the pop-up went away by the back control): the next flow skips it.
    manager->SetNewProgressForClientID("c", 100.0f);
    // "c" is already at 100 before this flow adds anything, so it is marked skipped, reset to 0
    // and replaced by "d" in the same call.
    manager->TryDoUnlockFlow(1, Recorder());
    popUp = OpenRewardPopUp();
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->m_progressRewardItem->GetCosmeticData()->clientID, "d");
    EXPECT_TRUE(cosmetics->HasSkippedCosmetic("c"));
    EXPECT_EQ(manager->GetRewardProgressFromClientID("c"), 0.0f);
    VXCore::CoreEvents::SendSystemBackPressedEvent();
    StepSeconds(0.5f);
    EXPECT_FALSE(PopUpProgressReward::IsShowing());
    // The one entry is the earlier rejection of "b".
    EXPECT_EQ(results.size(), 1u) << "the back control closes without a report";
}

TEST_F(ProgressRewardTest, PrizeBoxKeyCellPlaysItsStatesAndCallsBackAfterTheAward)
{
    auto cellTemplate = engine::Resources::Load("Prefabs/Kit/PrizeBoxKeyCell");
    ASSERT_NE(cellTemplate, nullptr);
    auto* cell = cellTemplate->Instantiate()->GetComponent<VXGameplay::PrizeBoxKeyCell>();
    ASSERT_NE(cell, nullptr);
    Step(2);
    int awarded = 0;
    cell->PlayRewardedAnim([&] { ++awarded; });
    Step(3);
    EXPECT_EQ(cell->m_anim->GetCurrentAnim(), VXGameplay::PrizeBoxKeyCell::ANIM_PRIZECHEST_KEYAWARDED);
    // The callback belongs to the end of the animation: it has not run after three frames and has
    // run once after a further second.
    EXPECT_EQ(awarded, 0);
    StepSeconds(1.0f);
    EXPECT_EQ(awarded, 1);
    // Pairs each play method with the animation it must start; the loop calls them through member
    // pointers on the same cell, so each state is entered from the one before.
    const std::pair<void (VXGameplay::PrizeBoxKeyCell::*)(), const char*> states[] = {
        {&VXGameplay::PrizeBoxKeyCell::PlayLockedAnim,
         VXGameplay::PrizeBoxKeyCell::ANIM_PRIZECHEST_KEYLOCKED},
        {&VXGameplay::PrizeBoxKeyCell::PlayUnlockedAnim,
         VXGameplay::PrizeBoxKeyCell::ANIM_PRIZECHEST_KEYUNLOCKED}};
    for (const auto& [play, name] : states)
    {
        (cell->*play)();
        Step(3);
        EXPECT_EQ(cell->m_anim->GetCurrentAnim(), name);
    }
    // UseKey and ShowKey switch the cell's whole game object off and on, and the change is visible
    // without a step.
    cell->UseKey();
    EXPECT_FALSE(cell->gameObject().activeSelf());
    cell->ShowKey();
    EXPECT_TRUE(cell->gameObject().activeSelf());
}
}  // namespace

namespace
{
TEST_F(ProgressRewardTest, KeyRowOpensTheBoxOnItsLastKeyAndRemembersHeldKeys)
{
    // Builds a row with three cells as its children. The order of m_cells is the order in which
    // keys fill them, and the cells are added before the world is stepped.
    auto makeRow = [this]
    {
        engine::GameObject* object = world->CreateGameObject("Keys");
        auto* row = object->AddComponent<VXGameplay::PrizeBoxKeyRow>();
        auto cellTemplate = engine::Resources::Load("Prefabs/Kit/PrizeBoxKeyCell");
        for (int i = 0; i < 3; ++i)
            row->m_cells.push_back(engine::Handle<VXGameplay::PrizeBoxKeyCell>(
                cellTemplate->Instantiate(&object->transform())
                    ->GetComponent<VXGameplay::PrizeBoxKeyCell>()));
        return row;
    };
    VXGameplay::PrizeBoxKeyRow* row = makeRow();
    engine::GameObject* opened = world->CreateGameObject("BoxOpened");
    row->m_openedDisplay = engine::Handle<engine::GameObject>(opened);
    Step(3);
    EXPECT_FALSE(opened->activeSelf()) << "hidden until a box opens";
    // Three keys for three cells: the last one opens the box, and the key count returns to 0 at
    // once even though the cells still show as unlocked.
    for (int i = 0; i < 3; ++i)
    {
        row->AwardKey();
        StepSeconds(1.0f);
    }
    EXPECT_EQ(row->BoxesOpened(), 1);
    EXPECT_EQ(row->Keys(), 0);
    // The opened box shows (every key unlocked, the opened display up) and stays in sight, so
    // that a pop-up over it hides nothing of it for good.
    StepSeconds(5.0f);
    for (auto& cell : row->m_cells)
        EXPECT_EQ(cell->m_anim->GetCurrentAnim(), VXGameplay::PrizeBoxKeyCell::ANIM_PRIZECHEST_KEYUNLOCKED);
    EXPECT_TRUE(opened->activeSelf());
    EXPECT_TRUE(row->IsShowingOpenedBox());
    // The next key starts the new box: the display goes, the other cells lock again.
    row->AwardKey();
    EXPECT_FALSE(opened->activeSelf());
    EXPECT_FALSE(row->IsShowingOpenedBox());
    Step(3);
    EXPECT_EQ(row->m_cells[0]->m_anim->GetCurrentAnim(),
              VXGameplay::PrizeBoxKeyCell::ANIM_PRIZECHEST_KEYAWARDED);
    for (size_t i = 1; i < row->m_cells.size(); ++i)
        EXPECT_EQ(row->m_cells[i]->m_anim->GetCurrentAnim(),
                  VXGameplay::PrizeBoxKeyCell::ANIM_PRIZECHEST_KEYLOCKED);
    // The default of -1 tells a count that was never stored from a stored one.
    EXPECT_EQ(VXCore::Nexum::Core()->GetInt(VXGameplay::PrizeBoxKeyRow::PRIZE_BOX_KEYS, -1), 1);

    RestartWithCanvas();
    // The new row reads the stored count of 1. Cell 0 shows the idle key rather than the award
    // animation, because that key was already held before the restart.
    row = makeRow();
    Step(3);
    EXPECT_EQ(row->Keys(), 1);
    EXPECT_EQ(row->m_cells[0]->m_anim->GetCurrentAnim(),
              VXGameplay::PrizeBoxKeyCell::ANIM_PRIZECHEST_KEYIDLE);
    EXPECT_EQ(row->m_cells[1]->m_anim->GetCurrentAnim(),
              VXGameplay::PrizeBoxKeyCell::ANIM_PRIZECHEST_KEYLOCKED);
}
}  // namespace
