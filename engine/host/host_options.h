// Options of the window host, filled from the command line by the app.
#pragma once

#include <string>
#include <vector>

namespace engine
{
// One picture a run writes: the frame drawn as `frame` (1 = the first frame run), as a PNG.
struct ScreenshotRequest
{
    std::string path;
    int frame = 1;
};

struct HostOptions
{
    int width = 540;  // window size in window pixels
    int height = 960;
    std::string title = "Guardline";
    std::vector<ScreenshotRequest> screenshots;  // pictures to write, in any order
    // Draw only the frames of `screenshots`: every other frame still runs (the world, its UI
    // layout and render lists are the same) but is not rasterised or shown. For pictures of
    // late moments of a long run, with fixedFrameTime so that frames do not depend on speed.
    bool drawScreenshotsOnly = false;
    // Stop after this many frames (through the quit path); <= 0 runs until closed, or, when
    // screenshots are asked for, until the last one is written.
    int frames = -1;
    bool vsync = true;
    bool audio = true;          // open an audio device when the audio part is built
    bool hidden = false;        // create the window hidden (still renders; for tests)
    std::string overlayText;    // drawn top-left over everything (demos, diagnostics); "" for none
    int msaaSamples = 4;        // multisample anti-aliasing; 0 or 1 for none (falls back to none)
    double fixedFrameTime = 0;  // > 0: every frame advances the world by this (repeatable runs)
};
}  // namespace engine
