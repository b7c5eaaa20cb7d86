/*
 * Serves static reads of the current world's clock and writes its few adjustable settings. Reads
 * go through one lookup that falls back to a default clock, while setters do nothing without a
 * current world.
 */
#include "engine/runtime/time.h"

#include <algorithm>

#include "engine/runtime/world.h"

namespace engine
{
namespace
{
const Clock& C()
{
    // Function-local so the returned reference stays valid; without a world, readers see the
    // defaults, such as a timeScale of 1.
    static const Clock empty;
    World* w = World::Current();
    return w ? w->clock() : empty;
}
}  // namespace

float Time::deltaTime()
{
    const Clock& c = C();
    return static_cast<float>(c.inFixedStep ? c.fixedDeltaTime : c.deltaTime);
}
float Time::unscaledDeltaTime()
{
    return static_cast<float>(C().unscaledDeltaTime);
}
float Time::fixedDeltaTime()
{
    return static_cast<float>(C().fixedDeltaTime);
}
float Time::time()
{
    const Clock& c = C();
    // After a first frame of 0.05 s with 0.02 s steps, this gives 0.02 then 0.04 inside the steps,
    // and 0.05 in Update.
    return static_cast<float>(c.inFixedStep ? c.fixedTime : c.time);
}
float Time::unscaledTime()
{
    return static_cast<float>(C().unscaledTime);
}
float Time::fixedTime()
{
    return static_cast<float>(C().fixedTime);
}
float Time::realtimeSinceStartup()
{
    return static_cast<float>(C().realtimeSinceStartup);
}
int Time::frameCount()
{
    return C().frameCount;
}
float Time::timeScale()
{
    return static_cast<float>(C().timeScale);
}
double Time::timeAsDouble()
{
    // Stays at the frame's game time even inside a fixed step, unlike time().
    return C().time;
}
double Time::unscaledTimeAsDouble()
{
    return C().unscaledTime;
}

void Time::SetTimeScale(float scale)
{
    // RunFrame reads the scale once at its start, so a change made mid-frame counts from the next
    // frame.
    if (World* w = World::Current())
        w->clock().timeScale = std::max(0.0f, scale);
}

void Time::SetGamePaused(bool paused)
{
    if (World* w = World::Current())
        w->clock().gamePaused = paused;
}

bool Time::gamePaused()
{
    return C().gamePaused;
}

void Time::SetFixedDeltaTime(float seconds)
{
    // Zero, negative and NaN steps are ignored, keeping the previous one; RunFrame runs no fixed
    // steps unless the step is positive.
    if (World* w = World::Current(); w && seconds > 0)
        w->clock().fixedDeltaTime = seconds;
}

}  // namespace engine
