// Peak resident memory of whole runs of the shipped executable, each in a process of its own
// (the kernel's high-water mark of the child, from wait4): the headless autoplay of the seven
// levels, a window run of 600 frames, and beside it the bare SDL2 + GL window of the same size
// and multisampling (bench/engine_host/bare_gl_window.cpp), so that what the game adds to any GL
// program shows as the difference. The window runs need a display (make bench starts Xvfb);
// they use software GL and no sound device, as the window tests do.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace
{
struct RunResult
{
    int status = -1;     // exit status, -1 when it did not start or did not exit normally
    double peakMib = 0;  // the child's peak resident set
};

RunResult Run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    RunResult result;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.peakMib = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    return result;
}

std::string FreshDataDir(const std::string& name)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("guardline_memory_bench_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

bool HaveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

void SetWindowEnvironment()
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

void Report(benchmark::State& state, const RunResult& r)
{
    if (r.status != 0)
    {
        state.SkipWithError("the run did not end normally");
        return;
    }
    state.counters["peak_rss_mib"] = r.peakMib;
}

double s_barePeakMib = 0;  // the bare window's peak, measured first

void BM_PeakMemoryHeadlessAutoplay(benchmark::State& state)
{
    RunResult r;
    for (auto _ : state)
        r = Run({GUARDLINE_EXE, "--headless", "--autoplay", "--levels", "7", "--data-dir",
                 FreshDataDir("headless")});
    Report(state, r);
}

// Sets the window runs' environment; false (the benchmark skipped) without a display.
bool WindowReady(benchmark::State& state)
{
    if (!HaveDisplay())
    {
        state.SkipWithError("no display: run under Xvfb, as make bench does");
        return false;
    }
    SetWindowEnvironment();
    return true;
}

void BM_PeakMemoryBareWindow(benchmark::State& state)
{
    if (!WindowReady(state))
        return;
    RunResult r;
    for (auto _ : state)
        r = Run({GUARDLINE_BARE_GL_WINDOW, "--frames", "600", "--samples", "4"});
    Report(state, r);
    s_barePeakMib = r.peakMib;
}

void BM_PeakMemoryWindow(benchmark::State& state)
{
    if (!WindowReady(state))
        return;
    RunResult r;
    for (auto _ : state)
        r = Run({GUARDLINE_EXE, "--frames", "600", "--fixed-frames", "--seed", "7", "--data-dir",
                 FreshDataDir("window")});
    Report(state, r);
    if (s_barePeakMib > 0)
        state.counters["over_bare_window_mib"] = r.peakMib - s_barePeakMib;
}

BENCHMARK(BM_PeakMemoryHeadlessAutoplay)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakMemoryBareWindow)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakMemoryWindow)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
