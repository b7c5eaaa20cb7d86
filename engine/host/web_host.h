// The browser host: the window host's counterpart for WebAssembly. The page's canvas is the
// window (SDL2 over WebGL 2 / GLES 3), the browser drives the frames (emscripten_set_main_loop)
// and the data folder is kept in the browser's IndexedDB: what a frame wrote there is on its way
// before that frame is drawn (web_library.js), and a frame that saved the preference file is shown
// only once the save has reached IndexedDB. The drawing buffer matches the canvas's size on
// the page in device pixels (within a cap), while the UI keeps its reference resolution. A hidden
// page is the game's pause and a page that goes for good (closed, reloaded, navigated away) its
// quit; requests sent from then on go keep-alive (engine/net/http_client_web.h).
#pragma once

#include <functional>
#include <string>

#include "engine/host/host_options.h"
#include "engine/runtime/fwd.h"

namespace engine
{
struct WebHostOptions
{
    HostOptions host;
    // The folder the page mounted on IndexedDB (GuardlineStorage.mount); its changes are written
    // back to the browser's storage in the frame that made them. Empty: nothing is written back.
    std::string dataPath;
    // Every frame advances the world by exactly 1/60 s instead of the measured time: replayable
    // input for tests, whatever the machine's frame rate.
    bool fixedStep = false;
    // Called after every frame with its number (1 = the first frame run).
    std::function<void(int frame)> afterFrame;
};

// Starts the world's frame loop in the browser and returns at once (the browser calls the frames
// from then on); the world must outlive the page. False (with an error logged) when no WebGL 2
// context can be made. Main thread only; one host per page.
bool StartWebHost(World& world, WebHostOptions options);

// Milliseconds the last frames took on average (world frame and drawing), for the page to show.
double WebHostFrameMilliseconds();

// The last frame's milliseconds without its drawing (the world's frame: input, network
// completions, physics, updates, routines, animation) and of its drawing alone.
double WebHostLastWorldMilliseconds();
double WebHostLastDrawMilliseconds();

// Write-backs of the data folder to the browser's storage finished so far.
int WebHostStorageWrites();

// The last frame drawn on the page (1 = the first frame run); a frame is drawn once the saves it
// made have reached the browser's storage, so a later frame may be the first to show it.
int WebHostShownFrame();

// Asks for what changed in the data folder to be written to the browser's storage without
// waiting for a save point: for writers whose every change counts, such as a journal's appends.
// Called during a frame, the change goes with the write that starts before the frame is drawn
// (one transaction for all of the frame's changes); otherwise one transaction starts before this
// returns. Nothing when nothing changed or the folder is not mounted yet. Costs a walk over the
// folder's entries. Main thread.
void WebHostPersistNow();

// The canvas's drawing buffer in device pixels (0 x 0 before the host starts).
void WebHostDrawingBufferSize(int& outWidth, int& outHeight);

}  // namespace engine
