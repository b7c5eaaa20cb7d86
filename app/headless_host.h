// The headless host: frames of exactly 1/60 s as fast as the machine allows, input from a
// script, the normal quit path at the end.
#pragma once

#include <functional>
#include <optional>

#include "app/input_script.h"
#include "engine/runtime/world.h"

namespace guardline
{
struct HeadlessOptions
{
    std::optional<int> frames;          // stop after this many frames
    std::optional<InputScript> script;  // pointer input to replay
    ScriptPlayer::Projector project;    // world point to screen pixels (main camera)
    // The script's frames count from the first level's start (a recorded play), not from the
    // run's first frame: frame 0 is the frame after the one in which its chunks appeared.
    bool framesFromLevelStart = false;
    // Called after every frame; return false to stop.
    std::function<bool(engine::World&)> afterFrame;
};

// Runs until the frame limit, Application::Quit(), a stop request from afterFrame or a signal
// (SIGINT, SIGTERM); then sends the quit notification and saves the preferences.
// Returns the number of frames run.
int RunHeadless(engine::World& world, const HeadlessOptions& options);

// Sends the quit notification (once) and writes the preferences: the end of every run.
void FinishRun(engine::World& world);

// True once SIGINT or SIGTERM arrived (installs the handlers on first call).
bool StopSignalled();
void InstallStopSignals();

}  // namespace guardline
