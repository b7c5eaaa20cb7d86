/*
 * Boots a throwaway world, picks the level, then loops over fixed-length frames that feed the
 * script, run the world and read the result back. Run sets up in a strict order: seed, world,
 * offline marker, chosen scene, outcome watcher, first scene. The loop then waits for the level to
 * appear, plays out the attempts to be given up, and after that tracks the death, the outcome and
 * the observer's wish to stop. Failures to start come back in the result's error text.
 */
#include "app/simulation.h"

#include <memory>

#include "app/game_setup.h"
#include "app/service_wiring.h"
#include "engine/content/scene_manager.h"
#include "engine/math/random.h"
#include "engine/platform/log.h"
#include "game/actors/president.h"
#include "game/events/gameplay_events.h"
#include "game/levels/chunk.h"
#include "game/levels/level_selection.h"
#include "game/round/game_manager.h"
#include "game/round/loss_cause.h"

namespace guardline
{
namespace
{
// Frames an attempt given up for a retry is left to itself.
constexpr int RETRY_FRAMES = 30;
}  // namespace

const char* OutcomeName(RoundOutcome outcome)
{
    switch (outcome)
    {
        case RoundOutcome::WON:
            return "won";
        case RoundOutcome::LOST:
            return "lost";
        // Leaves the switch for the final return, which also serves a value outside the
        // enumerators.
        case RoundOutcome::UNFINISHED:
            break;
    }
    return "not finished";
}

// ---- RoundWatcher ----

RoundWatcher::RoundWatcher()
{
    GameplayEvents::LevelComplete.Subscribe(this, &RoundWatcher::OnWon);
    GameplayEvents::GameOver.Subscribe(this, &RoundWatcher::OnLost);
}

RoundWatcher::~RoundWatcher()
{
    // Needs the world whose notifications were subscribed to, so a watcher must be destroyed
    // before it.
    GameplayEvents::LevelComplete.Unsubscribe(this, &RoundWatcher::OnWon);
    GameplayEvents::GameOver.Unsubscribe(this, &RoundWatcher::OnLost);
}

void RoundWatcher::OnWon()
{
    // The first notification decides: a GameOver that follows LevelComplete leaves the outcome
    // WON.
    if (m_outcome == RoundOutcome::UNFINISHED)
        m_outcome = RoundOutcome::WON;
}

void RoundWatcher::OnLost()
{
    if (m_outcome == RoundOutcome::UNFINISHED)
        m_outcome = RoundOutcome::LOST;
}

// ---- Simulation ----

Simulation::Simulation(SimulationOptions options) : m_options(std::move(options)) {}

SimulationResult Simulation::Run(const InputScript& script, const Observer& observe)
{
    SimulationResult result;
    result.scene = m_options.scene;

    // The order of the executable's start: the generator is seeded before the world exists.
    engine::Random::InitState(static_cast<int>(m_options.seed));
    engine::WorldSettings settings;
    settings.assetsPath = m_options.assetsPath;
    settings.headless = true;
    auto world = std::make_unique<engine::World>(settings);
    // Requested for its presence alone, and before the first scene loads, so that start-up can
    // find it.
    world->GetSystem<OfflineWorld>();
    if (!m_options.scene.empty())
    {
        if (!world->scenes().CanLoad(m_options.scene))
        {
            result.error =
                "no scene named '" + m_options.scene + "' under " + settings.assetsPath + "/scenes";
            return result;
        }
        world->GetSystem<VXGameplay::LevelSelection>().scene = m_options.scene;
    }
    // Declared after the world, so it unsubscribes before the world goes; created before the first
    // scene, so no notification is missed.
    RoundWatcher watcher;
    if (!LoadFirstScene(*world, FirstSceneName()))
    {
        result.error = "the first scene '" + FirstSceneName() + "' could not be loaded";
        return result;
    }

    ScriptPlayer player(script, MainCameraProjector());
    engine::Handle<President> president;
    engine::Handle<VXGameplay::Chunk> abandoned;  // the chunk of an attempt given up for a retry
    int appeared = -1;                            // run frame in which the level's chunks appeared
    int retries = m_options.clock == ScriptClock::LEVEL_START ? m_options.retries : 0;
    const bool fromLevel = m_options.clock == ScriptClock::LEVEL_START;
    for (int frame = 1;; ++frame)
    {
        // On the run clock the script is fed even while the level is still pending. On the level
        // clock, a level appearing in run frame 3 gets script frame 0 just before run frame 4.
        if (!fromLevel)
            player.Feed(frame, world->input());
        else if (appeared >= 0 && retries == 0)
            player.Feed(frame - appeared - 1, world->input());
        world->RunFrame(1.0 / 60.0);

        if (appeared < 0)
        {
            VXGameplay::Chunk* chunk = world->FindObjectOfType<VXGameplay::Chunk>();
            // After a retry the old chunk may still be found for a while; taking it for the new
            // level would start the clock too early.
            if (!chunk || abandoned.IsAlive() || engine::Handle<VXGameplay::Chunk>(chunk) == abandoned)
            {
                // The level is requested at start-up (or by a retry) and appears a frame later.
                if (frame >= 600 + RETRY_FRAMES * m_options.retries * 2)
                {
                    result.error = "no level was built";
                    return result;
                }
                continue;
            }
            appeared = frame;
            president = engine::Handle<President>(world->FindObjectOfType<President>());
            // Drops an outcome the abandoned attempt may have reached, which would otherwise end
            // this one at once.
            watcher.Reset();
        }
        if (retries > 0 && frame - appeared >= RETRY_FRAMES)
        {
            // An attempt left to itself, then rebuilt as the round rebuilds a level to retry it.
            --retries;
            abandoned = engine::Handle<VXGameplay::Chunk>(world->FindObjectOfType<VXGameplay::Chunk>());
            appeared = -1;
            if (GameManager* round = GameManager::PeekInstance())
                round->CleanScenario();
            continue;
        }
        // Attempts to be given up are neither observed nor searched for a death or an outcome.
        if (retries > 0)
            continue;
        const int clockFrame = fromLevel ? frame - appeared : frame;

        President* p = president.Get();
        if (result.deathFrame < 0 && p && !p->IsAlive())
        {
            result.deathFrame = clockFrame;
            // The round keeps what got him.
            if (const GameManager* round = GameManager::PeekInstance())
            {
                const LossCause& cause = round->LossCauseOfAttempt();
                result.cause = std::string(LossKindName(cause.kind));
                result.shot = cause.shot;
            }
        }
        result.frames = clockFrame;
        result.outcome = watcher.outcome();
        // A win notified in the frame of the death stands, since just an undecided outcome is
        // turned into a loss.
        if (m_options.stopAtDeath && result.deathFrame >= 0 && result.outcome == RoundOutcome::UNFINISHED)
            result.outcome = RoundOutcome::LOST;
        if (result.outcome != RoundOutcome::UNFINISHED)
            break;
        // Comes after the outcome check, so the observer is not called for the deciding frame.
        if (observe && !observe(*world, clockFrame))
            break;
        // Counted from the level's appearance on either clock, so under RUN_START the reported
        // frames can exceed maxFrames.
        if (frame - appeared >= m_options.maxFrames)
            break;
    }
    return result;
}

}  // namespace guardline
