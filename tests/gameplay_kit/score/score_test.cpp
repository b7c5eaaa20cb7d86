// Run scores: the bests per placement (all-time stored, since start-up in memory), the score
// notifications, and the game-over widget's record tags and captions.
#include <gtest/gtest.h>

#include <memory>

#include "common/kit/kit_test_support.h"
#include "common/kit/recording_audio.h"
#include "engine/platform/player_prefs.h"
#include "engine/setup/engine_setup.h"
#include "gameplay_kit/score/score_manager.h"
#include "gameplay_kit/score/score_widget.h"

namespace
{
using VXGameplay::ScoreManager;
using VXGameplay::ScoreWidget;

// Plays runs through the score manager and checks the bests it keeps, the notifications it sends
// and the texts and tags the widget derives from them. A run is a SetScore followed by
// UpdateScores, which commits the score to the bests of the current placement and returns it to 0.
// Bests since start-up live in memory, so a Restart separates them from the stored ones. The
// game-over widget does the commit itself, so its tests set a score and leave it uncommitted.
class ScoreTest : public kit_test::KitWorldTest
{
protected:
    void SetUp() override
    {
        engine::RegisterEngineTypes();
        VXGameplay::RegisterScoreTypes();
        KitWorldTest::SetUp();
        Boot();  // its quit flushes the preference storage
        // Subscribed after Boot, so `changes` holds only what is announced from here on.
        ScoreManager::ScoreChanged.Subscribe(
            engine::Delegate<void(int)>::FromCallable(&changes, [this](int v) { changes.push_back(v); }));
    }
    void ClearStatics() override
    {
        KitWorldTest::ClearStatics();
        ScoreManager::ResetForTests();
        // The events are static while their subscribers capture a fixture or a test's locals;
        // clearing them keeps a later test from calling into an object that is gone.
        ScoreManager::ScoreChanged.Clear();
        ScoreManager::PlacementChanged.Clear();
    }
    ScoreManager* Score() { return ScoreManager::Instance(); }
    // Sets and commits in one go; the current score is 0 again afterwards, so runs do not add up.
    void Run(int score)
    {
        Score()->SetScore(score);
        Score()->UpdateScores();
    }
    engine::Text* MakeText(const char* name)
    {
        return world->CreateGameObject(name)->AddComponent<engine::Text>();
    }

    std::vector<int> changes;
};

TEST_F(ScoreTest, BestsArePerPlacementAllTimeStoredSinceStartUpInMemory)
{
    Run(50);
    EXPECT_EQ(Score()->BestScore(), 50);
    EXPECT_EQ(Score()->BestSessionScore(), 50);
    EXPECT_EQ(Score()->Score(), 0);
    // The key is "bestScore" followed by the placement's name, here "Detaulf". That spelling is
    // part of the stored key, so changing it would lose sight of the bests already saved.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("bestScoreDetaulf", -1), 50);
    Run(50);  // equal is not better
    Run(30);
    EXPECT_EQ(Score()->BestScore(), 50);

    Score()->ChangePlacement("hard");
    EXPECT_EQ(Score()->BestScore(), 0);
    EXPECT_EQ(Score()->BestSessionScore(), 0);
    Run(20);
    // GetBestScore takes the placement by name, so another placement's best can be read without
    // switching to it.
    EXPECT_EQ(Score()->GetBestScore("Detaulf"), 50);
    Score()->ChangePlacement("Detaulf");
    EXPECT_EQ(Score()->BestSessionScore(), 50) << "restored from memory";
    EXPECT_EQ(Score()->GetBestScore("hard"), 20);

    Restart();
    // After the restart the current placement is "Detaulf" again, not the one used last, so "hard"
    // has to be selected before its 20 can be read.
    EXPECT_EQ(Score()->BestScore(), 50) << "all-time best read back";
    EXPECT_EQ(Score()->BestSessionScore(), 0) << "bests since start-up begin again";
    Score()->ChangePlacement("hard");
    EXPECT_EQ(Score()->BestScore(), 20);
}

TEST_F(ScoreTest, ScoreNotificationsFollowTheirRules)
{
    Score()->AddScore(0);
    Score()->AddScore(5);
    Score()->SetScore(5);
    Score()->SetScore(9);
    Score()->UpdateScores();
    EXPECT_EQ(changes, (std::vector<int>{0, 5, 9}))
        << "AddScore(0) announces, an unchanged SetScore does not, "
           "the commit's reset to 0 does not";
    int placementChanges = 0;
    ScoreManager::PlacementChanged.Subscribe(
        engine::Delegate<void()>::FromCallable(&placementChanges, [&] { ++placementChanges; }));
    // Changing to the placement already in use announces nothing; only the change to "other"
    // counts.
    Score()->ChangePlacement("Detaulf");
    Score()->ChangePlacement("other");
    EXPECT_EQ(placementChanges, 1);
}

TEST_F(ScoreTest, TheGameOverWidgetSwitchesItsRecordTags)
{
    struct Case
    {
        const char* what;
        int best, sessionBest, score;
        bool bestTag, sessionTag;
        int bestAfter;
    };
    // Reading the first row: 120 beats both 100 and 40, yet only the best tag shows. In the
    // second, 100 only equals the all-time best but beats 40, so the session tag shows instead.
    const Case cases[] = {
        {"new all-time best wins over the session tag", 100, 40, 120, true, false, 120},
        {"equal to the best is no record", 100, 40, 100, false, true, 100},
        {"a best since start-up only", 100, 40, 60, false, true, 100},
        {"equal to the best since start-up is no record either", 100, 60, 60, false, false, 100},
        {"no record", 100, 70, 60, false, false, 100},
    };
    for (const Case& c : cases)
    {
        Restart();
        auto audio = std::make_unique<kit_test::RecordingAudio>();
        // The reference is taken before the pointer is moved away; the recorder itself stays at
        // the same address, so its sounds can still be read after the handover.
        const kit_test::RecordingAudio& sounds = *audio;
        VXCore::Nexum::InitialiseAudioNexum(std::move(audio));
        engine::PlayerPrefs::SetInt("bestScoreDetaulf", c.best);
        // The stored best was written behind the manager's back, so the manager is initialised
        // again to read it.
        Score()->InternalInit();
        Run(c.sessionBest);  // below the all-time best: sets the session best only
        // Left uncommitted on purpose: the widget has to compare this score with the old bests
        // before committing it.
        Score()->SetScore(c.score);

        engine::GameObject* object = world->CreateGameObject("GameOver");
        // Kept inactive while the fields are filled in, so the widget starts with its type, texts
        // and tags all set.
        object->SetActive(false);
        auto* widget = object->AddComponent<ScoreWidget>();
        widget->m_where = ScoreWidget::TYPE::GAMEOVER;
        widget->m_suffix = " pts";
        engine::Text* score = MakeText("Score");
        engine::Text* best = MakeText("Best");
        engine::GameObject* bestTag = world->CreateGameObject("BestTag");
        engine::GameObject* sessionTag = world->CreateGameObject("SessionTag");
        engine::GameObject* hiddenOnBest = world->CreateGameObject("HiddenOnBest");
        engine::GameObject* hiddenOnSessionBest = world->CreateGameObject("HiddenOnSessionBest");
        widget->m_score = engine::Handle<engine::Text>(score);
        widget->m_bestScore = engine::Handle<engine::Text>(best);
        widget->m_bestTag = engine::Handle<engine::GameObject>(bestTag);
        widget->m_dailyBestTag = engine::Handle<engine::GameObject>(sessionTag);
        widget->m_toDisableOnBest = {engine::Handle<engine::GameObject>(hiddenOnBest)};
        widget->m_toDisableOnSessionBest = {engine::Handle<engine::GameObject>(hiddenOnSessionBest)};
        object->SetActive(true);
        Step();

        EXPECT_EQ(bestTag->activeSelf(), c.bestTag) << c.what;
        EXPECT_EQ(sessionTag->activeSelf(), c.sessionTag) << c.what;
        EXPECT_EQ(hiddenOnBest->activeSelf(), !c.bestTag) << c.what;
        // This depends on the session best alone: at 120 against 40 the object is hidden even
        // though the session tag gives way to the best tag.
        EXPECT_EQ(hiddenOnSessionBest->activeSelf(), c.score <= c.sessionBest)
            << c.what << ": hidden only for a score above the best since start-up";
        EXPECT_EQ(sounds.Count("NewRecord"), c.bestTag ? 1 : 0)
            << c.what << ": the record sound for a new best only";
        EXPECT_EQ(sounds.played.size(), c.bestTag ? 1u : 0u) << c.what;
        EXPECT_EQ(score->text(), std::to_string(c.score) + " pts") << c.what;
        // The caption keeps the old best: in the first case it reads "100 pts" although the
        // manager already holds 120.
        EXPECT_EQ(best->text(), std::to_string(c.best) + " pts") << "the previous record beside the new one";
        EXPECT_EQ(Score()->BestScore(), c.bestAfter) << c.what;
        EXPECT_EQ(Score()->Score(), 0) << "committed";
    }
}

TEST_F(ScoreTest, AGameWidgetFollowsTheScore)
{
    engine::PlayerPrefs::SetInt("bestScoreDetaulf", 33);
    Score()->InternalInit();
    engine::GameObject* object = world->CreateGameObject("Hud");
    // No type or suffix is set, so the widget runs on its defaults and shows the bare number.
    auto* widget = object->AddComponent<ScoreWidget>();
    engine::Text* score = MakeText("Score");
    engine::Text* best = MakeText("Best");
    widget->m_score = engine::Handle<engine::Text>(score);
    widget->m_bestScore = engine::Handle<engine::Text>(best);
    Step();
    EXPECT_EQ(score->text(), "0");
    EXPECT_EQ(best->text(), "33");
    Score()->AddScore(12);
    // Checked without a step in between: the text must follow the score change at once, not on the
    // next frame.
    EXPECT_EQ(score->text(), "12");
}
}  // namespace
