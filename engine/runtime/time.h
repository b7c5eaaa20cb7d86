// Game time, real time and the time scale of the current world (see DESIGN: Time).
#pragma once

namespace engine
{
// Time values of one world, advanced by its frame loop.
struct Clock
{
    double deltaTime = 0;             // scaled frame time (fixedDeltaTime inside the fixed phase)
    double unscaledDeltaTime = 0;     // real frame time, capped at maximumDeltaTime
    double time = 0;                  // game time at the start of this frame
    double unscaledTime = 0;          // real time at the start of this frame
    double fixedTime = 0;             // game time of the current or last fixed step
    double realtimeSinceStartup = 0;  // real time, uncapped
    double fixedDeltaTime = 0.02;
    double maximumDeltaTime = 1.0 / 3.0;
    double timeScale = 1.0;
    // Game time stands still (see Time::SetGamePaused); timeScale is kept as it is.
    bool gamePaused = false;
    int frameCount = 0;
    bool inFixedStep = false;
    double fixedAccumulator = 0;
};

// Static accessors of the current world's clock, in the spirit of a commercial engine's Time.
class Time
{
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float time();
    static float unscaledTime();
    static float fixedTime();
    static float realtimeSinceStartup();
    static int frameCount();
    static float timeScale();
    // Scales game time (0 pauses it); fixed steps follow game time, so slow motion slows physics.
    static void SetTimeScale(float scale);
    static void SetFixedDeltaTime(float seconds);
    // Stands game time still from the next frame on, whatever timeScale says: deltaTime is 0,
    // no fixed step runs, and game-time waits and animators hold; real time runs on. timeScale
    // is left alone, so slow motion owned elsewhere is neither lost nor fought over, and
    // clearing the pause resumes game time exactly where it stopped. For a dialog over play.
    static void SetGamePaused(bool paused);
    static bool gamePaused();
    // Double-precision values for code that accumulates time over long sessions.
    static double timeAsDouble();
    static double unscaledTimeAsDouble();
};

}  // namespace engine
