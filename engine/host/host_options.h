// Options of the window host, filled from the command line by the app.
#pragma once

#include <string>

namespace engine
{
struct HostOptions
{
    int width = 540;  // window size in window pixels
    int height = 960;
    std::string title = "Guardline";
    std::string screenshotPath;  // empty: no screenshot
    int screenshotFrame = -1;    // frame number (1 = the first frame run) to capture
    int frames = -1;  // stop after this many frames (through the quit path); <= 0 runs until closed
    bool vsync = true;
    bool audio = true;          // open an audio device when the audio part is built
    bool hidden = false;        // create the window hidden (still renders; for tests)
    std::string overlayText;    // drawn top-left over everything (demos, diagnostics); "" for none
    int msaaSamples = 4;        // multisample anti-aliasing; 0 or 1 for none (falls back to none)
    double fixedFrameTime = 0;  // > 0: every frame advances the world by this (repeatable runs)
};
}  // namespace engine
