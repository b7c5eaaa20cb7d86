/*
 * Drives the cycle of attempts at a level. GenerateScenario resets the attempt's state and
 * requests a build, GameStarted opens a play, and a death or LevelComplete closes it.
 * CleanScenario then tears the level down, and its callback leads back to GenerateScenario. What
 * one attempt leaves for the next travels in m_lastAttemptLost, m_keptRoutes and the saved loss
 * counts. Game time is stopped and released through ApplyPause, which works the wanted state out
 * afresh from the flags, so code that changes those flags calls it afterwards.
 */
#include "game/round/game_manager.h"

#include "core/services/core_events.h"
#include "core/ui/pop_up_base.h"
#include "core/ui/screen_manager.h"
#include "core/ui/ui_events.h"
#include "engine/content/type_registry.h"
#include "engine/runtime/time.h"
#include "engine/ui/canvas.h"
#include "game/events/gameplay_events.h"
#include "game/levels/scenario_manager.h"
#include "game/progress/game_progress_manager.h"
#include "game/save/game_buckets.h"
#include "game/save/vorlix.h"
#include "game/screens/game_screen.h"
#include "game/screens/game_screen_manager.h"
#include "gameplay_kit/routines/coroutine_utils.h"

using VXGameplay::GameProgressManager;
using VXGameplay::ScenarioManager;

void GameManager::Reflect(engine::TypeBuilder<GameManager>& b)
{
    b.Field("m_canvas", &GameManager::m_canvas)
        .Binding("GameOver", &GameManager::GameOver)
        .Binding("LevelComplete", &GameManager::LevelComplete)
        .Binding("CleanScenario", &GameManager::CleanScenario)
        .Binding("GenerateScenario", &GameManager::GenerateScenario);
}

namespace
{
// Reads and writes of the loss count both build their sub-key here, so they meet on the same
// entry: level 12 is "12".
std::string LevelSubKey(int level)
{
    return std::to_string(level);
}
}  // namespace

// The value is static, so it can be set before an instance exists. Init is where it gets applied;
// a later call does not move a round already running.
void GameManager::SetFirstLevelOverride(std::optional<int> level)
{
    s_firstLevelOverride = level;
}

void GameManager::Init()
{
    GameplayEvents::GameStarted.Subscribe(this, &GameManager::GameplayEvents_GameStarted);
    VXCore::UI::UIEvents::PopUpShown.Subscribe(this, &GameManager::UIEvents_PopUpShown);
    VXCore::UI::UIEvents::PopUpClosed.Subscribe(this, &GameManager::UIEvents_PopUpClosed);
    m_subscribed = true;
    // Applied before the screen is pushed and the level built, because both read the current
    // level: the screen for its label, the build for what to assemble.
    if (s_firstLevelOverride)
        if (GameProgressManager* progress = GameProgressManager::Instance())
        {
            progress->OverrideLevel(*s_firstLevelOverride);
            progress->OverrideStage(0);
        }
    if (VXUserInterface::ScreenManager* screens = VXUserInterface::ScreenManager::Instance())
        screens->SetRootCanvas(m_canvas.Get());
    // Play starts directly on the game screen.
    GameScreenManager::PushScreen(GameScreenManager::ScreenID::GAME_SCREEN, false);
    GenerateScenario();
}

void GameManager::GenerateScenario()
{
    // Without an assembler the previous attempt's state is left untouched.
    ScenarioManager* assembler = ScenarioManager::Instance();
    if (!assembler)
        return;
    // Read once, so that the retry test, the build request and m_currentScenarioGenerated agree on
    // one level.
    const int level = GameProgressManager::CurrentLevel();
    // A new attempt: nothing has got the President yet. The kept routes carry over only into
    // a rebuild of the level they were run on, after a loss.
    m_lossCause = {};
    m_attemptOver = false;
    m_inPlay = false;
    m_lossHold = false;
    m_pendingGameOvers = 0;
    // All three conditions must hold. Routes run and lost on level 3 come back when level 3 is
    // rebuilt; after a win or a skip the loss flag is down and the routes are dropped.
    m_retrying = m_lastAttemptLost && level == m_keptRoutesLevel && !m_keptRoutes.empty();
    if (!m_retrying)
        m_keptRoutes.clear();
    // Lowered only after the retry test has read it. A further rebuild needs a new loss to count
    // as a retry.
    m_lastAttemptLost = false;
    // With m_inPlay and m_lossHold down, this lifts a pause left over from the last attempt before
    // the new level is requested.
    ApplyPause();
    // The callback comes a frame later, when this component may be gone; the handle then gives
    // null and nothing is called.
    engine::Handle<GameManager> self(this);
    assembler->GenerateScenario(
        level,
        [self]
        {
            if (GameManager* manager = self.Get())
                manager->FinishedLoading_callback();
        },
        true);
    m_currentScenarioGenerated = level;
}

void GameManager::CleanScenario()
{
    // The level that was built, not the current one: after a win the counter is already one up.
    if (ScenarioManager* assembler = ScenarioManager::Instance())
    {
        engine::Handle<GameManager> self(this);
        assembler->CleanScenario(m_currentScenarioGenerated,
                                 [self]
                                 {
                                     if (GameManager* manager = self.Get())
                                         manager->FinishedCleaning_callback();
                                 });
    }
    // Sent without waiting for the tear-down, and even when there is no assembler, in which case
    // no rebuild follows.
    GameplayEvents::SendRestartGameEvent();
}

void GameManager::FinishedCleaning_callback()
{
    // The current level is looked up again here, so the same path serves a retry, a win and a
    // skip.
    GenerateScenario();
}

void GameManager::OnDestroy()
{
    // An instance whose Init never ran has no subscriptions to take back.
    if (m_subscribed)
    {
        GameplayEvents::GameStarted.Unsubscribe(this, &GameManager::GameplayEvents_GameStarted);
        VXCore::UI::UIEvents::PopUpShown.Unsubscribe(this, &GameManager::UIEvents_PopUpShown);
        VXCore::UI::UIEvents::PopUpClosed.Unsubscribe(this, &GameManager::UIEvents_PopUpClosed);
    }
    m_subscribed = false;
    // The pause belongs to the engine's clock and would outlast this component, so one made here
    // is lifted here.
    if (m_pausedByRound)
        engine::Time::SetGamePaused(false);
    m_pausedByRound = false;
    MonoSingleton::OnDestroy();
}

void GameManager::GameplayEvents_GameStarted()
{
    // Subscribed before any level's bodyguards, so the plan is emptied before they file theirs.
    m_keptRoutes.clear();
    // Ties the routes to the level actually on the ground, which GenerateScenario later compares
    // with the level it is about to build.
    m_keptRoutesLevel = m_currentScenarioGenerated;
    m_retrying = false;
    // From here an open pop-up stops the round, including one that was already up when the run
    // control was pressed.
    m_inPlay = true;
    ApplyPause();
    m_playInProgress = true;
    VXCore::CoreEvents::SendNewPlayRecordedEvent();
    if (GameProgressManager* progress = GameProgressManager::Instance())
        progress->StartStage();
}

// Two flags guard two different counts: m_attemptOver lets one loss per build through,
// m_playInProgress one failed stage per play. The notification has no such guard and is scheduled
// for each call.
void GameManager::GameOver()
{
    if (!m_attemptOver)
    {
        // The first death ends the attempt: a loss on this level, counted and saved.
        m_attemptOver = true;
        m_lastAttemptLost = true;
        if (m_currentScenarioGenerated >= 0)
        {
            // The argument order here is key, sub-key, increment, unlike the get and set calls,
            // which take the sub-key last.
            Vorlix::IncrementAndSetInt(BucketGameplay::LEVEL_LOSSES, LevelSubKey(m_currentScenarioGenerated),
                                       1);
            Vorlix::Save();
        }
    }
    // The first death of a play fails its stage; later ones only schedule their notification.
    if (m_playInProgress)
    {
        m_playInProgress = false;
        if (GameProgressManager* progress = GameProgressManager::Instance())
            progress->FailStage();
    }
    // Deaths at 0 s and 0.3 s bring this to 2; their notifications go out at 0.65 s and 0.95 s,
    // and the card's hold takes effect at the second.
    ++m_pendingGameOvers;
    engine::Handle<GameManager> self(this);
    StartRoutine(VXGameplay::CoroutineUtils::Delay(GAME_OVER_DELAY,
                                                   [self]
                                                   {
                                                       if (GameManager* manager = self.Get())
                                                           manager->AnnounceLoss();
                                                   }));
}

void GameManager::AnnounceLoss()
{
    // Lowered before the event goes out, so that a hold requested by the card can already take
    // effect during it. The test covers a rebuild that has reset the count to 0 with a
    // notification still on its way.
    if (m_pendingGameOvers > 0)
        --m_pendingGameOvers;
    // The card's text is on the game screen before the notification makes it show the card.
    auto* screens = VXUserInterface::ScreenManager::Instance();
    // If another screen is current the cast gives null and the text is skipped, but the event is
    // still sent. This loss is already in the count, so the fourth loss on a level is the first to
    // offer the skip.
    if (auto* screen = dynamic_cast<GameScreen*>(screens ? screens->GetCurrentScreen() : nullptr))
        screen->PrepareLossCard(std::string(LossReasonText(m_lossCause)),
                                LossesOnLevel(m_currentScenarioGenerated) >= SKIP_AFTER_LOSSES);
    GameplayEvents::SendGameOverEvent();
    // Needed for later deaths: the screen ignores them once its card is up, so this call starts
    // the pause when the last one is announced.
    ApplyPause();
}

int GameManager::LossesOnLevel(int level) const
{
    // A negative level means nothing has been built yet, and the save store is not asked.
    return level < 0 ? 0 : Vorlix::GetInt(BucketGameplay::LEVEL_LOSSES, 0, LevelSubKey(level));
}

void GameManager::SkipLevel()
{
    GameProgressManager* progress = GameProgressManager::Instance();
    if (!progress || m_currentScenarioGenerated < 0)
        return;
    // Counted from the level on the ground: with level 7 built, progress goes to level 8, stage 0.
    // Nothing is rebuilt here; that follows when the screen's transition resets the level.
    progress->OverrideLevel(m_currentScenarioGenerated + 1);
    progress->OverrideStage(0);
    m_lastAttemptLost = false;
    m_keptRoutes.clear();
}

void GameManager::KeepRoute(const std::string& bodyguardKey, KeptRoute route)
{
    // A second route under the same key replaces the first.
    m_keptRoutes[bodyguardKey] = std::move(route);
}

const KeptRoute* GameManager::KeptRouteFor(const std::string& bodyguardKey) const
{
    if (!m_retrying)
        return nullptr;
    // The pointer leads into m_keptRoutes and dies when the map is cleared, as happens on
    // GameStarted, on a win or on a skip.
    auto it = m_keptRoutes.find(bodyguardKey);
    return it == m_keptRoutes.end() ? nullptr : &it->second;
}

const std::map<std::string, KeptRoute>& GameManager::KeptRoutes() const
{
    // Static, so the reference handed out stays valid when no kept routes apply.
    static const std::map<std::string, KeptRoute> none;
    return m_retrying ? m_keptRoutes : none;
}

void GameManager::ForgetKeptRoutes()
{
    m_keptRoutes.clear();
    m_retrying = false;
}

// Either reason is enough on its own. Pop-ups count only while m_inPlay is set, so one opened
// before the run or after the win leaves game time running.
bool GameManager::RoundPaused() const
{
    // The card holds the moment only once every death's notification is out, so that each
    // still comes 0.65 s of game time after its death.
    return (m_lossHold && m_pendingGameOvers == 0) ||
           (m_inPlay && VXCore::UI::PopUpBase::NumPopupsActive() > 0);
}

void GameManager::SetLossCardHold(bool hold)
{
    m_lossHold = hold;
    ApplyPause();
}

void GameManager::UIEvents_PopUpShown(int)
{
    // The event's count is ignored; RoundPaused asks PopUpBase itself, so that number must be up
    // to date when the event is sent.
    ApplyPause();
}

void GameManager::UIEvents_PopUpClosed(int)
{
    ApplyPause();
}

void GameManager::ApplyPause()
{
    // Only a pause this controller made is lifted here: it never releases anyone else's.
    const bool paused = RoundPaused();
    // Acts on changes only. A pop-up that closes while the loss card still holds leaves the result
    // true, and the clock is not touched.
    if (paused == m_pausedByRound)
        return;
    m_pausedByRound = paused;
    engine::Time::SetGamePaused(paused);
}

void GameManager::PresidentDied(const LossCause& cause)
{
    // A cause of kind NONE tests as false, so a later death with a known cause can still fill it
    // in.
    if (!m_lossCause)
        m_lossCause = cause;
    GameOver();
}

void GameManager::LevelComplete()
{
    // Closing the play and the attempt first keeps a death after the win from failing the stage or
    // counting as a loss.
    m_playInProgress = false;
    m_inPlay = false;
    m_attemptOver = true;
    m_lastAttemptLost = false;
    m_keptRoutes.clear();
    ApplyPause();
    // A won level starts over without help, should it come round again.
    if (m_currentScenarioGenerated >= 0 && LossesOnLevel(m_currentScenarioGenerated) > 0)
        Vorlix::SetInt(BucketGameplay::LEVEL_LOSSES, 0, LevelSubKey(m_currentScenarioGenerated));
    // The event goes out and the stage is counted before the game screen is replaced.
    GameplayEvents::SendLevelCompleteEvent();
    if (GameProgressManager* progress = GameProgressManager::Instance())
        progress->CompleteStage(1, -1);
    GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::LEVEL_COMPLETE, false);
}
