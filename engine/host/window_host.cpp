// Sections: signals; event translation; audio; RunWindowHost; DisplayAvailable.
#include "engine/host/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/audio/audio_system.h"
#include "engine/host/frame_drawer.h"
#include "engine/host/renderer.h"
#include "engine/host/sdl_pointer.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"
#include "engine/runtime/world.h"

namespace engine
{
namespace
{
// ---- Signals ----

std::atomic<bool> s_signalled{false};

// Only sets a flag, since little else is permitted inside a signal handler. The frame loop polls
// the flag once per pass, so a signal ends the run through the same shutdown path as closing the
// window.
extern "C" void OnTerminateSignal(int)
{
    s_signalled.store(true);
}

// ---- Event translation ----

struct HostState
{
    World& world;
    SDL_Window* window = nullptr;
    // Handed to QueueSdlPointer with each event, so it has to live as long as the loop rather than
    // one frame.
    FingerMap fingers;
    bool quit = false;
    bool paused = false;
};

// Forwards only real changes of state. Minimising a window can bring both FOCUS_LOST and
// MINIMIZED; the second finds the flag already true and returns, so the world gets one pause
// instead of two.
void SetPaused(HostState& s, bool paused)
{
    if (s.paused == paused)
        return;
    s.paused = paused;
    s.world.SendApplicationPause(paused);
}

void HandleEvent(HostState& s, const SDL_Event& e)
{
    InputState& input = s.world.input();
    // Pointer events are tried first, and one that was taken ends the handling here. The switch
    // below sees only what is left.
    if (QueueSdlPointer(e, s.window, s.fingers, s.world.settings().maxTouches, input))
        return;
    switch (e.type)
    {
        case SDL_QUIT:
            s.quit = true;
            break;
        // Escape on a desktop, the back key on Android (SDL maps it to AC_BACK).
        case SDL_KEYDOWN:
            // Key repeats are skipped, so holding the key down counts as one back press.
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
                s.world.SendBackPressed();
            break;
        case SDL_APP_LOWMEMORY:
            s.world.SendLowMemory();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event)
            {
                case SDL_WINDOWEVENT_CLOSE:
                    // Only marks the wish to quit. The loop leaves once the event queue is
                    // drained, before it runs another frame.
                    s.quit = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    SetPaused(s, true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    SetPaused(s, false);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

// ---- Audio ----

void AudioCallback(void* user, Uint8* stream, int bytes)
{
    // SDL calls this on its own audio thread, not on the one running the world's frames. The user
    // pointer is the AudioSystem that OpenAudio stored in userdata.
    auto* audio = static_cast<AudioSystem*>(user);
    // One frame is a left and a right float, 8 bytes, so a buffer of 8192 bytes holds 1024 frames.
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    // SDL2 passes the buffer uninitialised; zeroing it turns whatever the mixer leaves untouched
    // into silence.
    std::memset(stream, 0, static_cast<size_t>(bytes));
    // The rate must stay equal to the frequency requested in OpenAudio, and the cast relies on the
    // float format requested there.
    audio->MixInto(reinterpret_cast<float*>(stream), frames, 48000);
}

// Returns 0 when audio is not wanted or cannot be opened. That is no error for the host: the run
// goes on silent, and the shutdown uses the 0 to skip closing a device.
SDL_AudioDeviceID OpenAudio(World& world, bool wanted)
{
    if (!wanted || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = AudioCallback;
    want.userdata = &world.GetSystem<AudioSystem>();
    SDL_AudioSpec have{};
    // With no changes allowed (the last argument), SDL converts to the hardware's format itself.
    // The callback can therefore count on 48 kHz stereo floats without looking at what was
    // obtained.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0)
    {
        Log::Info(std::string("audio: no device (") + SDL_GetError() + "); running silent");
        return 0;
    }
    // Clips are decoded for a device only: mark the mix as heard before the device asks for it.
    world.GetSystem<AudioSystem>().SetOutputOpen(true);
    // SDL opens devices paused; the callback starts running only from here.
    SDL_PauseAudioDevice(device, 0);
    return device;
}

// SDL's dummy and offscreen drivers initialise successfully yet show nothing, so a successful
// SDL_Init alone does not prove there is a display. The driver name is null while video is not
// initialised.
bool RealVideoDriver()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

// A variable that is set but empty counts as not set.
bool DisplayVariablesSet()
{
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

// Frame pacing for a frame rate the game asked for.
void SleepUntilNextFrame(Uint64 frameStart, double frequency, int framesPerSecond)
{
    // The rate must be above 0, which the caller checks. At 60 frames per second the budget is
    // 16.67 ms: with 5 ms used, 11.67 ms are left, SDL_Delay gets 10 ms, and the loop then spins
    // through the rest. Aiming 1 ms short leaves room for a sleep that overruns.
    const double frameSeconds = 1.0 / framesPerSecond;
    for (;;)
    {
        const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / frequency;
        const double left = frameSeconds - elapsed;
        if (left <= 0)
            return;
        // Sleep the whole milliseconds, then spin the last one for an even cadence.
        if (left > 0.002)
            SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
    }
}

// Returns the exit status, so that a caller can log and leave in one statement.
int Fail(const std::string& message)
{
    Log::Error("window host: " + message);
    return 1;
}
}  // namespace

// ---- RunWindowHost ----

int RunWindowHost(World& world, const HostOptions& options)
{
    world.MakeCurrent();
    if (!DisplayVariablesSet())
        return Fail(
            "no display (neither DISPLAY nor WAYLAND_DISPLAY is set); use --headless to run without a "
            "window");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return Fail(std::string("cannot open the display: ") + SDL_GetError() +
                    "; use --headless to run without a window");
    if (!RealVideoDriver())
    {
        SDL_Quit();
        return Fail("no real video driver; use --headless to run without a window");
    }

    // SDL reads these attributes when the window and context are created, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (options.hidden)
        flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!window)
    {
        // Copied before the clean-up, whose own SDL calls could replace the error text.
        const std::string error = SDL_GetError();
        SDL_Quit();
        return Fail("cannot create a window: " + error);
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
    {
        const std::string error = SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_Quit();
        return Fail("no OpenGL 3.3 core context: " + error);
    }
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);

    int status = 0;
    {
        std::unique_ptr<Renderer> renderer = CreateGlRenderer(options.msaaSamples);
        std::string error;
        if (!renderer->Init(error))
        {
            // Released by hand because the context goes on the next line; left to the end of the
            // scope, the renderer would be destroyed after its context.
            renderer.reset();
            SDL_GL_DeleteContext(context);
            SDL_DestroyWindow(window);
            SDL_Quit();
            return Fail(error);
        }

        // Installed after SDL_Init, which would otherwise take SIGINT for itself.
        s_signalled.store(false);
        // The former handlers are kept and put back after the loop, so signals act as before once
        // the host has returned.
        auto previousInt = std::signal(SIGINT, OnTerminateSignal);
        auto previousTerm = std::signal(SIGTERM, OnTerminateSignal);
        const SDL_AudioDeviceID audio = OpenAudio(world, options.audio);

        HostState state{world, window};
        // Whether the frame being run is rasterised; an undrawn frame still builds its render
        // lists and UI geometry, so that nothing the drawing touches differs between the two.
        bool drawThisFrame = true;
        FrameDrawer drawer;
        // The lambda refers to locals of this block, so it must be removed from the world before
        // they go out of scope. It reads drawThisFrame, which the loop therefore sets before
        // RunFrame.
        world.onRender = [&]
        {
            int dw = 0, dh = 0;
            // Asked anew for each frame because the window can be resized, and in pixels, which
            // may differ from window units on a high-density display.
            SDL_GL_GetDrawableSize(window, &dw, &dh);
            drawer.Frame(world, drawThisFrame ? renderer.get() : nullptr, dw, dh, options.overlayText);
        };

        // Stays 0 without screenshots, and the loop then has no last picture to stop at. With
        // shots at frames 10 and 30 and no frame count, the run ends after frame 30.
        int lastShotFrame = 0;
        for (const ScreenshotRequest& shot : options.screenshots)
            lastShotFrame = std::max(lastShotFrame, shot.frame);
        Uint64 last = SDL_GetPerformanceCounter();
        const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        // A frame rate the game asked for caps the loop by sleeping; without one, vsync paces it.
        int pacedRate = -1;
        for (int frame = 1;; ++frame)
        {
            // Read every frame, so the game can change its rate while running; a negative value
            // means no cap, like 0.
            const int rate = std::max(0, world.targetFrameRate());
            if (rate != pacedRate)
            {
                // Vsync is off while a rate is set, otherwise the swap's wait and the sleep would
                // both pace the loop.
                SDL_GL_SetSwapInterval(options.vsync && rate == 0 ? 1 : 0);
                pacedRate = rate;
            }
            SDL_Event e;
            while (SDL_PollEvent(&e))
                HandleEvent(state, e);
            if (state.quit || s_signalled.load() || world.quitRequested())
                break;

            const Uint64 now = SDL_GetPerformanceCounter();
            // The first frame has no previous one: give it the nominal 1/60 s.
            const double delta = options.fixedFrameTime > 0 ? options.fixedFrameTime
                                 : frame == 1               ? 1.0 / 60.0
                                                            : static_cast<double>(now - last) / frequency;
            // Also the start time for SleepUntilNextFrame, so the time spent running and drawing
            // the frame counts towards its budget.
            last = now;
            const bool shotFrame =
                std::any_of(options.screenshots.begin(), options.screenshots.end(),
                            [frame](const ScreenshotRequest& r) { return r.frame == frame; });
            drawThisFrame = !options.drawScreenshotsOnly || shotFrame;
            world.RunFrame(delta);

            // The back buffer still holds this frame until the swap.
            if (shotFrame)
            {
                int w = 0, h = 0;
                // Read back once, then written for each request that names this frame. A failed
                // write makes the exit status 1 but does not stop the run.
                const std::vector<uint8_t> pixels = renderer->ReadPixels(w, h);
                for (const ScreenshotRequest& shot : options.screenshots)
                {
                    if (shot.frame != frame)
                        continue;
                    if (WritePng(shot.path, pixels, w, h))
                        Log::Info("screenshot written to " + shot.path);
                    else
                        status = 1;
                }
            }
            if (drawThisFrame)
                SDL_GL_SwapWindow(window);
            // Without a frame count, a run asked for pictures ends with its last one.
            if (options.frames > 0 ? frame >= options.frames : lastShotFrame > 0 && frame >= lastShotFrame)
                break;
            if (rate > 0)
                SleepUntilNextFrame(last, frequency, rate);
        }

        // Every way out of the loop arrives here, with the window, renderer and audio device still
        // alive while the world handles its quit.
        world.SendApplicationQuit();
        world.onRender = nullptr;
        if (audio)
        {
            // Closing waits for a running callback to finish, so no mixing is under way when the
            // output is marked closed.
            SDL_CloseAudioDevice(audio);
            world.GetSystem<AudioSystem>().SetOutputOpen(false);
        }
        std::signal(SIGINT, previousInt);
        std::signal(SIGTERM, previousTerm);
        // The renderer's GL objects go while the context is still current.
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

// ---- DisplayAvailable ----

bool DisplayAvailable()
{
    if (!DisplayVariablesSet())
        return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    bool ok = RealVideoDriver();
    if (ok)
    {
        // A tiny hidden window shows that the driver can really create one, not merely initialise.
        SDL_Window* probe = SDL_CreateWindow("probe", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
        ok = probe != nullptr;
        if (probe)
            SDL_DestroyWindow(probe);
    }
    // SDL counts initialisations per subsystem, so this undoes only the one made above.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

}  // namespace engine
