// Frame times of the shipped levels, played headless by their solution scripts (the same run as
// `guardline --headless --autoplay`). One iteration plays every level in a fresh world; the
// counters give each level's frame count and mean, p50, p95 and p99 frame time in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/game_setup.h"
#include "engine/math/random.h"
#include "engine/runtime/world.h"

namespace
{
constexpr int HEADLESS_SEED = 20261223;  // the executable's headless seed

double Percentile(std::vector<double> sorted, double fraction)
{
    if (sorted.empty())
        return 0;
    const size_t index =
        std::min(sorted.size() - 1, static_cast<size_t>(fraction * static_cast<double>(sorted.size())));
    return sorted[index];
}

void BM_AutoplayLevelFrames(benchmark::State& state)
{
    guardline::RegisterAllTypes();
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "guardline_autoplay_bench";
    // Level order as played, each with every frame time of every iteration.
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> times;
    int status = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        engine::Random::InitState(HEADLESS_SEED);
        engine::WorldSettings settings;
        settings.dataPath = data.string();
        settings.assetsPath = GUARDLINE_ASSETS_DIR;
        settings.headless = true;
        engine::World world(settings);
        if (!guardline::LoadFirstScene(world, guardline::FirstSceneName()))
        {
            state.SkipWithError("the first scene did not load");
            return;
        }
        guardline::AutoplayOptions options;
        options.onLevelFrame = [&](const std::string& scene, double seconds)
        {
            auto [it, added] = times.try_emplace(scene);
            if (added)
                order.push_back(scene);
            it->second.push_back(seconds * 1e6);
        };
        state.ResumeTiming();
        status = guardline::PlayLevels(world, options);
    }
    if (status != 0)
        state.SkipWithError("autoplay did not win every level");
    const double runs = static_cast<double>(state.iterations());
    for (size_t i = 0; i < order.size(); ++i)
    {
        std::vector<double>& t = times[order[i]];
        std::sort(t.begin(), t.end());
        double sum = 0;
        for (double v : t)
            sum += v;
        const std::string prefix = std::to_string(i + 1) + "_" + order[i] + "_";
        state.counters[prefix + "frames"] = static_cast<double>(t.size()) / runs;
        state.counters[prefix + "mean_us"] = sum / static_cast<double>(t.size());
        state.counters[prefix + "p50_us"] = Percentile(t, 0.50);
        state.counters[prefix + "p95_us"] = Percentile(t, 0.95);
        state.counters[prefix + "p99_us"] = Percentile(t, 0.99);
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_AutoplayLevelFrames)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace
