// A level played in process, as the shipped headless run plays it: a fresh world booted from the
// first scene (preferences in memory, the headless seed), one chosen scene built as the current
// level, an input script replayed through the real input path, and the round's outcome read from
// its own notifications. After the first run in a process nothing is read from files again
// (ContentCache), so a level is set up, played and reset many times a second: the route solver
// and the content checks run thousands of simulations this way.
//
// With ScriptClock::RUN_START a script gives exactly the outcome and frame that
// `guardline --headless --level-scene SCENE --script FILE` prints; with LEVEL_START its frames
// count like a solution's under --autoplay (frame 0 is the frame after the level appeared).
//
// A simulation makes its world current on its thread while it runs and leaves none current
// afterwards. Worlds keep their own notifications, numbering and random generator, so
// simulations may run side by side on separate threads (the route solver's workers, the proof
// of a level made at run time), one at a time per thread: it must not run while another game
// world is running on the same thread. Not copyable.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/input_script.h"
#include "engine/runtime/world.h"

namespace guardline
{
// The executable's generator seed for headless runs: the same input replays the same frames.
constexpr uint32_t HEADLESS_SEED = 20261223;

enum class RoundOutcome
{
    UNFINISHED,  // neither won nor lost within the frames allowed
    WON,         // the car door closed on the President (LevelComplete)
    LOST,        // the loss notification (GameOver), or the President's death with stopAtDeath
};

// "won", "lost" or "not finished".
const char* OutcomeName(RoundOutcome outcome);

// Where a script's frame numbers start.
enum class ScriptClock
{
    RUN_START,    // frame 1 is the run's first frame, as in `guardline --headless --script`
    LEVEL_START,  // frame 0 is the frame after the level's chunks appeared, as under --autoplay
};

// The first win or loss notification of a world's round, from construction on; subscribes to
// the round's notifications for its lifetime. Main thread.
class RoundWatcher
{
public:
    RoundWatcher();
    ~RoundWatcher();
    RoundWatcher(const RoundWatcher&) = delete;
    RoundWatcher& operator=(const RoundWatcher&) = delete;

    // The outcome, once a notification came (UNFINISHED before).
    RoundOutcome outcome() const { return m_outcome; }
    // Forgets the outcome seen so far (a new attempt starts).
    void Reset() { m_outcome = RoundOutcome::UNFINISHED; }

private:
    void OnWon();
    void OnLost();

    RoundOutcome m_outcome = RoundOutcome::UNFINISHED;
};

struct SimulationOptions
{
    std::string assetsPath;  // the content folder (holds scenes/ and resources/)
    // The level's scene; empty builds the catalogue's first level.
    std::string scene;
    uint32_t seed = HEADLESS_SEED;
    ScriptClock clock = ScriptClock::RUN_START;
    // Frames allowed after the level appeared before the run is given up as unfinished.
    int maxFrames = 60 * 90;
    // End as lost in the frame of the President's death, without waiting for the loss
    // notification (which always follows it): the solver's shortcut. Off for exact replays.
    bool stopAtDeath = false;
    // LEVEL_START only: attempts given up before the scripted one (each left alone for half a
    // second, then the level rebuilt as for a retry), so that the script plays a retry of the
    // level in a world that has played it before, as a player's second attempt does.
    int retries = 0;
};

struct SimulationResult
{
    RoundOutcome outcome = RoundOutcome::UNFINISHED;
    // Frames run from the clock's origin to the end, the outcome's frame included: under
    // RUN_START the frame number the headless run reports, under LEVEL_START the count that
    // --autoplay prints ("won in N frames").
    int frames = 0;
    // Frame of the President's death on the same clock, -1 when he lived.
    int deathFrame = -1;
    // What got him, as the round names it ("gunman", "thug", "sniper", "crowd", "bodyguard",
    // "none" when it cannot tell), and whether by a shot; empty and false when he lived.
    std::string cause;
    bool shot = false;
    // The scene played, and why the run could not start (empty when it did).
    std::string scene;
    std::string error;
};

class Simulation
{
public:
    // Called after every frame from the level's appearance on, with the frame on the run's clock;
    // returning false ends the run there (outcome UNFINISHED unless decided in that frame).
    using Observer = std::function<bool(engine::World& world, int frame)>;

    explicit Simulation(SimulationOptions options);
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    // Plays `script` from a fresh world; the world is gone when this returns. Costs the level's
    // frames (about 30 us each) plus roughly 1.5 ms of set-up once the content is cached.
    SimulationResult Run(const InputScript& script, const Observer& observe = {});

    const SimulationOptions& options() const { return m_options; }

private:
    SimulationOptions m_options;
};

}  // namespace guardline
