// The window host: an SDL2 window with an OpenGL 3.3 core context that runs a world's frame
// loop in real time, feeds it mouse, touch, focus and quit events, draws it and, when asked,
// writes a screenshot.
#pragma once

#include "engine/host/host_options.h"
#include "engine/runtime/fwd.h"

namespace engine
{
// Runs `world` in a window until the window closes, SIGINT/SIGTERM arrives, the game quits or
// `options.frames` frames have run (without a frame count, a run asked for screenshots ends once
// the last one is written); every end goes through World::SendApplicationQuit. Returns
// 0 on a normal end and 1 (with a message on stderr) when no window or GL 3.3 context can be
// made or a requested screenshot cannot be written. Main thread only; one host at a time.
int RunWindowHost(World& world, const HostOptions& options);

// True when a real video driver is reachable (DISPLAY or WAYLAND_DISPLAY set and SDL can open
// it). Cheap enough to call once at start-up; leaves SDL's video subsystem shut down.
bool DisplayAvailable();

}  // namespace engine
