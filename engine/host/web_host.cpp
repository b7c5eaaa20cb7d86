// Sections: event translation; audio; storage; page lifecycle; the frame; StartWebHost; window
// host entry points.
#include "engine/host/web_host.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/audio_system.h"
#include "engine/host/renderer.h"
#include "engine/host/sdl_pointer.h"
#include "engine/host/ui_drawing.h"
#include "engine/host/window_host.h"
#include "engine/input/input.h"
#include "engine/net/http_client_web.h"
#include "engine/platform/log.h"
#include "engine/render/camera.h"
#include "engine/render/render_list.h"
#include "engine/runtime/world.h"

namespace engine
{
namespace
{
// ---- Event translation ----

struct WebHost
{
    World* world = nullptr;
    WebHostOptions options;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<Renderer> renderer;
    FingerMap fingers;
    SDL_AudioDeviceID audio = 0;
    int audioRate = 48000;
    bool gestureSeen = false;
    bool paused = false;
    int frame = 0;
    double last = 0.0;
    double frameMs = 0.0;
    double lastWorldMs = 0.0;  // the last frame without its drawing
    double lastDrawMs = 0.0;   // its drawing (the GL calls of the scene and the interface)
    bool quitAtPageEnd = false;
    int storageWrites = 0;  // finished write-backs to IndexedDB
    bool inFrame = false;   // RunFrame is running: its changes are written before it draws
    // Writes to IndexedDB, by ticket (GuardlineStorage.persist): the last one finished, and the
    // one that carries the last save of the preference file; frames are not shown before it has
    // finished (see DrawFrame).
    int finishedTicket = 0;
    int saveTicket = 0;
    double saveStarted = 0.0;  // when the frames began to wait for it (ms)
    std::filesystem::file_time_type prefsTime{};
    int shownFrame = 0;   // the last frame drawn
    int bufferWidth = 0;  // the canvas's drawing buffer, in device pixels
    int bufferHeight = 0;
};

WebHost* s_host = nullptr;

void SetPaused(WebHost& s, bool paused)
{
    if (s.paused == paused)
        return;
    s.paused = paused;
    s.world->SendApplicationPause(paused);
}

void HandleEvent(WebHost& s, const SDL_Event& e)
{
    InputState& input = s.world->input();
    if (QueueSdlPointer(e, s.window, s.fingers, s.world->settings().maxTouches, input))
    {
        // A press or a touch is the gesture a browser asks for before it lets a page play sound.
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN || e.type == SDL_FINGERMOTION ||
            e.type == SDL_FINGERUP)
            s.gestureSeen = true;
        return;
    }
    switch (e.type)
    {
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                SetPaused(s, true);
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                     e.window.event == SDL_WINDOWEVENT_RESTORED)
                SetPaused(s, false);
            break;
        case SDL_KEYDOWN:
            s.gestureSeen = true;
            break;
        default:
            break;
    }
}

// ---- Audio ----

extern "C" void engine_web_audio_support();

void AudioCallback(void* user, Uint8* stream, int bytes)
{
    auto* host = static_cast<WebHost*>(user);
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    std::memset(stream, 0, static_cast<size_t>(bytes));
    host->world->GetSystem<AudioSystem>().MixInto(reinterpret_cast<float*>(stream), frames, host->audioRate);
}

// Browsers start a page's sound only after a user gesture: the device opens on the first one.
void OpenAudioAfterGesture(WebHost& s)
{
    if (s.audio || !s.gestureSeen || !s.options.host.audio)
        return;
    s.options.host.audio = false;  // one attempt
    engine_web_audio_support();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = AudioCallback;
    want.userdata = &s;
    SDL_AudioSpec have{};
    s.audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!s.audio)
    {
        Log::Info(std::string("audio: no device (") + SDL_GetError() + "); running silent");
        return;
    }
    s.audioRate = have.freq;
    // Clips are decoded for a device only: mark the mix as heard before the device asks for it.
    s.world->GetSystem<AudioSystem>().SetOutputOpen(true);
    SDL_PauseAudioDevice(s.audio, 0);
}

// ---- Storage ----

extern "C" int engine_web_storage_persist();

extern "C" EMSCRIPTEN_KEEPALIVE void guardline_web_storage_done(int ticket, int ok)
{
    if (!s_host)
        return;
    s_host->finishedTicket = std::max(s_host->finishedTicket, ticket);
    if (ok != 0)
        ++s_host->storageWrites;
}

// Starts writing what changed in the data folder to IndexedDB (web_library.js): one transaction,
// started before this returns; nothing when nothing changed. Cheap enough for every frame (a walk
// over the folder's few entries). When the preference file was saved since the last call, the
// write carrying it is the one the frames wait for.
void PersistData(WebHost& s)
{
    if (s.options.dataPath.empty())
        return;
    const int ticket = engine_web_storage_persist();
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(s.world->prefs().path(), ec);
    if (ec || time == s.prefsTime)
        return;
    s.prefsTime = time;
    if (ticket > 0)
    {
        s.saveTicket = ticket;
        s.saveStarted = emscripten_get_now();
    }
}

// ---- Page lifecycle ----

// A hidden tab gets no frames and a closed or reloaded one none ever again: both are the game's
// pause, whose save is written back to IndexedDB at once. The requests the pause sends (the
// analytics flush) go keep-alive, so that they arrive even when the page is gone next.
void PageLeaving(WebHost& s)
{
    SetHttpPageLeaving(true);
    SetPaused(s, true);
    PersistData(s);
}

EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void* user)
{
    WebHost& s = *static_cast<WebHost*>(user);
    if (event->hidden != 0)
    {
        PageLeaving(s);
        return EM_FALSE;
    }
    if (s.quitAtPageEnd)
        return EM_FALSE;
    SetPaused(s, false);
    SetHttpPageLeaving(false);
    return EM_FALSE;
}

const char* OnBeforeUnload(int, const void*, void* user)
{
    PageLeaving(*static_cast<WebHost*>(user));
    return nullptr;  // no "leave this page?" question
}

// The page is being hidden for good (`persisted` 0: closed, reloaded or navigated away, and not
// kept for going back): the game's quit. Its wait for the network does not block in a page: the
// requests that would not survive it are reported failed, and their senders keep what they sent
// (see engine/net/http_client_web.h).
extern "C" EMSCRIPTEN_KEEPALIVE void guardline_web_page_hide(int persisted)
{
    if (!s_host)
        return;
    WebHost& s = *s_host;
    PageLeaving(s);
    if (persisted != 0 || s.quitAtPageEnd)
        return;
    s.quitAtPageEnd = true;
    s.world->SendApplicationQuit();
    PersistData(s);
}

// ---- The frame ----

// The drawing buffer follows the canvas's size on the page times the screen's pixel ratio, so
// that a dense screen gets its own pixels, within MAX_PIXEL_RATIO and MAX_BUFFER_PIXELS (the cost
// of a frame grows with its pixels). The UI keeps its reference resolution and the pointer its
// window coordinates: only the number of pixels drawn changes.
constexpr double MAX_PIXEL_RATIO = 3.0;
constexpr double MAX_BUFFER_PIXELS = 1440.0 * 2560.0;

void SizeDrawingBuffer(WebHost& s)
{
    double cssWidth = 0.0, cssHeight = 0.0;
    if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS ||
        cssWidth < 1.0 || cssHeight < 1.0)
        return;
    double scale = std::min(emscripten_get_device_pixel_ratio(), MAX_PIXEL_RATIO);
    if (scale <= 0.0)
        scale = 1.0;
    const double pixels = cssWidth * scale * cssHeight * scale;
    if (pixels > MAX_BUFFER_PIXELS)
        scale *= std::sqrt(MAX_BUFFER_PIXELS / pixels);
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * scale)));
    if (width == s.bufferWidth && height == s.bufferHeight)
        return;
    if (emscripten_set_canvas_element_size("#canvas", width, height) == EMSCRIPTEN_RESULT_SUCCESS)
    {
        s.bufferWidth = width;
        s.bufferHeight = height;
    }
}

// Longest wait of the frames for a save to reach IndexedDB (a storage that stalls must not freeze
// the screen).
constexpr double MAX_SAVE_WAIT_MS = 500.0;

void DrawFrame(WebHost& s)
{
    // Whatever the frame saved (a won level's progress) is on its way to IndexedDB before the
    // frame is drawn, and no frame is shown until the save has reached it: the canvas keeps the
    // last frame drawn (a frame without drawing calls changes nothing on the page) for the
    // millisecond or so that takes. So a player who saw the outcome of a save has it kept, even
    // when the browser is killed at that moment.
    PersistData(s);
    if (s.finishedTicket < s.saveTicket && emscripten_get_now() - s.saveStarted < MAX_SAVE_WAIT_MS)
        return;
    const double start = emscripten_get_now();
    SizeDrawingBuffer(s);
    s.renderer->BeginFrame(s.bufferWidth, s.bufferHeight);
    for (Camera* camera : Camera::allCameras())
        s.renderer->DrawScene(BuildRenderList(*camera));
    World& world = *s.world;
    const int sw = world.input().screenWidth();
    const int sh = world.input().screenHeight();
    UiGeometry ui;
    BuildUiGeometry(world, sw, sh, ui);
    s.renderer->DrawUi(ui, sw, sh);
    s.renderer->EndFrame();
    s.lastDrawMs = emscripten_get_now() - start;
    s.shownFrame = s.frame;
}

void Stop(WebHost& s)
{
    emscripten_cancel_main_loop();
    s.world->SendApplicationQuit();
    s.world->onRender = nullptr;
    if (s.audio)
        SDL_CloseAudioDevice(s.audio);
    PersistData(s);
}

void RunOneFrame(void* user)
{
    WebHost& s = *static_cast<WebHost*>(user);
    SDL_Event e;
    while (SDL_PollEvent(&e))
        HandleEvent(s, e);
    OpenAudioAfterGesture(s);
    if (s.world->quitRequested())
    {
        Stop(s);
        return;
    }
    const double now = emscripten_get_now();
    ++s.frame;
    // The first frame has no previous one: give it the nominal 1/60 s; a tab that was hidden
    // comes back with at most 0.1 s.
    double delta = s.frame == 1 || s.options.fixedStep ? 1.0 / 60.0 : (now - s.last) / 1000.0;
    if (delta > 0.1)
        delta = 0.1;
    s.last = now;
    s.lastDrawMs = 0.0;
    s.inFrame = true;
    s.world->RunFrame(delta);
    s.inFrame = false;
    const double spent = emscripten_get_now() - now;
    s.lastWorldMs = spent - s.lastDrawMs;
    s.frameMs = s.frame == 1 ? spent : s.frameMs * 0.95 + spent * 0.05;
    if (s.options.afterFrame)
        s.options.afterFrame(s.frame);
    // Saves made after the drawing (the frame's end, the page's own calls) go now.
    PersistData(s);
    if (s.options.host.frames > 0 && s.frame >= s.options.host.frames)
        Stop(s);
}
}  // namespace

// ---- StartWebHost ----

bool StartWebHost(World& world, WebHostOptions options)
{
    if (s_host)
    {
        Log::Error("web host: already running");
        return false;
    }
    world.MakeCurrent();
    // The page keeps the keyboard for itself (address bar, reload) and handles its own sizing.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        Log::Error(std::string("web host: cannot start SDL: ") + SDL_GetError());
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    auto host = std::make_unique<WebHost>();
    host->world = &world;
    host->options = std::move(options);
    host->window =
        SDL_CreateWindow(host->options.host.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         host->options.host.width, host->options.host.height, SDL_WINDOW_OPENGL);
    if (!host->window)
    {
        Log::Error(std::string("web host: cannot create the canvas window: ") + SDL_GetError());
        return false;
    }
    host->context = SDL_GL_CreateContext(host->window);
    if (!host->context)
    {
        Log::Error(std::string("web host: no WebGL 2 context: ") + SDL_GetError());
        return false;
    }
    host->renderer = CreateGlRenderer();
    std::string error;
    if (!host->renderer->Init(error))
    {
        Log::Error("web host: " + error);
        return false;
    }
    WebHost& s = *host;
    SizeDrawingBuffer(s);
    std::error_code ec;
    s.prefsTime = std::filesystem::last_write_time(world.prefs().path(), ec);
    world.onRender = [&s] { DrawFrame(s); };
    s_host = host.release();
    emscripten_set_visibilitychange_callback(s_host, EM_FALSE, &OnVisibilityChange);
    emscripten_set_beforeunload_callback(s_host, &OnBeforeUnload);
    EM_ASM(window.addEventListener(
        'pagehide', function(event) { Module._guardline_web_page_hide(event.persisted ? 1 : 0); }););
    // The browser's display rate (requestAnimationFrame); returns to the caller.
    emscripten_set_main_loop_arg(&RunOneFrame, s_host, 0, 0);
    return true;
}

double WebHostFrameMilliseconds()
{
    return s_host ? s_host->frameMs : 0.0;
}

double WebHostLastWorldMilliseconds()
{
    return s_host ? s_host->lastWorldMs : 0.0;
}

double WebHostLastDrawMilliseconds()
{
    return s_host ? s_host->lastDrawMs : 0.0;
}

int WebHostStorageWrites()
{
    return s_host ? s_host->storageWrites : 0;
}

void WebHostPersistNow()
{
    // Within a frame, the write started before its drawing carries this change with the frame's
    // others, in one transaction: one per change would queue the frame's outcome (a won level's
    // progress) behind them. Outside frames (the page's lifecycle, start-up) it goes at once; the
    // page mounts the folder before the game starts, so this works before the host does too.
    if (s_host && s_host->inFrame)
        return;
    engine_web_storage_persist();
}

int WebHostShownFrame()
{
    return s_host ? s_host->shownFrame : 0;
}

void WebHostDrawingBufferSize(int& outWidth, int& outHeight)
{
    outWidth = s_host ? s_host->bufferWidth : 0;
    outHeight = s_host ? s_host->bufferHeight : 0;
}

// ---- Window host entry points ----

int RunWindowHost(World& world, const HostOptions& options)
{
    WebHostOptions web;
    web.host = options;
    return StartWebHost(world, std::move(web)) ? 0 : 1;
}

bool DisplayAvailable()
{
    return true;
}

}  // namespace engine
