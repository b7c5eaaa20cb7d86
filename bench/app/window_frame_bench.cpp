// The window's frame: a level played by its solution script as autoplay plays it, in a world
// that draws every frame through the OpenGL renderer into a hidden window (software GL under
// Xvfb in `make bench`; any display will do). Earlier levels are played headless first, so
// that the drawn level is the one named. Counters, per drawn frame of the level: the renderer's
// draw calls, state changes, uniform uploads and buffer uploads (mean and most), and the frame's
// wall time (world and drawing, buffer swap included: mean and p99). Mesa's rasteriser runs on
// one thread (LP_NUM_THREADS=1 unless set), so the time is one core's.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/game_setup.h"
#include "engine/host/frame_drawer.h"
#include "engine/host/renderer.h"
#include "engine/math/random.h"
#include "engine/runtime/world.h"

namespace
{
constexpr int HEADLESS_SEED = 20261223;  // the executable's headless seed
constexpr int WIDTH = 540;               // the window host's default size
constexpr int HEIGHT = 960;
constexpr int MSAA_SAMPLES = 4;  // the window host's default

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index =
        std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
    return values[index];
}

double Mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

// A hidden SDL window with a 3.3 core context, as the window host makes it.
struct GlWindow
{
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string error;

    GlWindow()
    {
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
        {
            error = std::string("no display (") + SDL_GetError() + "): run under Xvfb, as make bench does";
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow("window frame bench", 0, 0, WIDTH, HEIGHT,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (!context)
            error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        else
            SDL_GL_SetSwapInterval(0);
    }
    ~GlWindow()
    {
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
    }
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;
};

void BM_WindowFrame(benchmark::State& state, int levelsBefore)
{
    setenv("LP_NUM_THREADS", "1", 0);
    guardline::RegisterAllTypes();
    const std::filesystem::path data = std::filesystem::temp_directory_path() /
                                       ("guardline_window_frame_bench_" + std::to_string(levelsBefore));
    std::vector<double> drawCalls, stateChanges, uniforms, uploads, uploadedKib, frameMs;
    std::string scene;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        engine::WorldSettings settings;
        settings.dataPath = data.string();
        settings.assetsPath = GUARDLINE_ASSETS_DIR;
        if (levelsBefore > 0)
        {
            engine::Random::InitState(HEADLESS_SEED);
            engine::World before(settings);
            guardline::AutoplayOptions options;
            options.levels = levelsBefore;
            if (!guardline::LoadFirstScene(before, guardline::FirstSceneName()) ||
                guardline::PlayLevels(before, options) != 0)
            {
                state.SkipWithError("the levels before the drawn one were not won");
                return;
            }
        }

        GlWindow gl;
        if (!gl.error.empty())
        {
            state.SkipWithError(gl.error.c_str());
            return;
        }
        std::unique_ptr<engine::Renderer> renderer = engine::CreateGlRenderer(MSAA_SAMPLES);
        std::string error;
        if (!renderer->Init(error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        engine::Random::InitState(HEADLESS_SEED);
        settings.headless = false;
        {
            engine::World world(settings);
            engine::FrameDrawer drawer;
            world.onRender = [&]
            {
                drawer.Frame(world, renderer.get(), WIDTH, HEIGHT);
                SDL_GL_SwapWindow(gl.window);
            };
            guardline::AutoplayOptions options;
            options.levels = 1;
            options.onLevelFrame = [&](const std::string& levelScene, double seconds)
            {
                scene = levelScene;
                const engine::RenderStats& s = renderer->frameStats();
                drawCalls.push_back(s.drawCalls);
                stateChanges.push_back(s.stateChanges);
                uniforms.push_back(s.uniformUploads);
                uploads.push_back(s.uploads);
                uploadedKib.push_back(static_cast<double>(s.uploadedBytes) / 1024.0);
                frameMs.push_back(seconds * 1e3);
            };
            state.ResumeTiming();
            const bool loaded = guardline::LoadFirstScene(world, guardline::FirstSceneName());
            const int status = loaded ? guardline::PlayLevels(world, options) : -1;
            state.PauseTiming();
            world.onRender = nullptr;
            if (status != 0)
            {
                state.SkipWithError("the drawn level was not won");
                return;
            }
        }
        renderer.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(data);
    state.SetLabel(scene);
    state.counters["frames"] = static_cast<double>(frameMs.size()) / static_cast<double>(state.iterations());
    state.counters["draw_calls"] = Mean(drawCalls);
    state.counters["draw_calls_max"] = Percentile(drawCalls, 1.0);
    state.counters["state_changes"] = Mean(stateChanges);
    state.counters["state_changes_max"] = Percentile(stateChanges, 1.0);
    state.counters["uniform_uploads"] = Mean(uniforms);
    state.counters["buffer_uploads"] = Mean(uploads);
    state.counters["uploaded_kib"] = Mean(uploadedKib);
    state.counters["frame_ms_mean"] = Mean(frameMs);
    state.counters["frame_ms_p99"] = Percentile(frameMs, 0.99);
}
// Level 1 and the busiest level (level 7).
BENCHMARK_CAPTURE(BM_WindowFrame, level1, 0)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_WindowFrame, level7, 6)->Unit(benchmark::kSecond)->Iterations(1);
}  // namespace
