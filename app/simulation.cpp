#include "app/simulation.h"

#include <memory>

#include "app/game_setup.h"
#include "engine/content/scene_manager.h"
#include "engine/math/random.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/log.h"
#include "game/actors/president.h"
#include "game/events/gameplay_events.h"
#include "game/levels/chunk.h"
#include "game/levels/level_selection.h"

namespace guardline
{
const char* OutcomeName(RoundOutcome outcome)
{
    switch (outcome)
    {
        case RoundOutcome::WON:
            return "won";
        case RoundOutcome::LOST:
            return "lost";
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
    GameplayEvents::LevelComplete.Unsubscribe(this, &RoundWatcher::OnWon);
    GameplayEvents::GameOver.Unsubscribe(this, &RoundWatcher::OnLost);
}

void RoundWatcher::OnWon()
{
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
    RoundWatcher watcher;
    if (!LoadFirstScene(*world, FirstSceneName()))
    {
        result.error = "the first scene '" + FirstSceneName() + "' could not be loaded";
        return result;
    }

    ScriptPlayer player(script, MainCameraProjector());
    engine::Handle<President> president;
    int appeared = -1;  // run frame in which the level's chunks appeared
    const bool fromLevel = m_options.clock == ScriptClock::LEVEL_START;
    for (int frame = 1;; ++frame)
    {
        if (!fromLevel)
            player.Feed(frame, world->input());
        else if (appeared >= 0)
            player.Feed(frame - appeared - 1, world->input());
        world->RunFrame(1.0 / 60.0);

        if (appeared < 0)
        {
            if (!world->FindObjectOfType<VXGameplay::Chunk>())
            {
                // The level is requested at start-up and appears in the first frames.
                if (frame >= 600)
                {
                    result.error = "no level was built";
                    return result;
                }
                continue;
            }
            appeared = frame;
            president = engine::Handle<President>(world->FindObjectOfType<President>());
        }
        const int clockFrame = fromLevel ? frame - appeared : frame;

        President* p = president.Get();
        if (result.deathFrame < 0 && p && !p->IsAlive())
        {
            result.deathFrame = clockFrame;
            // A shot throws his body as a ragdoll; a tackle leaves it kinematic.
            const engine::Rigidbody* body = p->m_rigidbody.Get();
            result.cause = body && !body->isKinematic() ? "shot" : "tackled";
        }
        result.frames = clockFrame;
        result.outcome = watcher.outcome();
        if (m_options.stopAtDeath && result.deathFrame >= 0 && result.outcome == RoundOutcome::UNFINISHED)
            result.outcome = RoundOutcome::LOST;
        if (result.outcome != RoundOutcome::UNFINISHED)
            break;
        if (observe && !observe(*world, clockFrame))
            break;
        if (frame - appeared >= m_options.maxFrames)
            break;
    }
    return result;
}

}  // namespace guardline
