// Routes are planned before the run: through the shipped executable, a route drawn after the
// run control was pressed is not run, and a route redrawn after it keeps the one that runs.
// The planning itself has no time limit: the whole plan made 25 s late still wins.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "common/world/run_command.h"
#include "common/world/temp_dir.h"

namespace
{
using Json = nlohmann::json;

// The fifth level's solution: two routes (one per gunman), then a tap on the run control.
std::vector<Json> Solution()
{
    std::ifstream in(std::string(GUARDLINE_ASSETS_DIR) + "/solutions/B05.json");
    std::vector<Json> lines;
    for (std::string text; std::getline(in, text);)
        if (!text.empty())
            lines.push_back(Json::parse(text));
    return lines;
}

bool IsRunTap(const Json& line)
{
    return line.contains("screen");
}

// The lines of the route the solution draws `index`-th (0 or 1), from its pointer down.
std::vector<Json> Route(const std::vector<Json>& solution, int index)
{
    std::vector<Json> route;
    int downs = -1;
    for (const Json& line : solution)
    {
        if (IsRunTap(line))
            continue;
        if (line["pointer"] == "down")
            ++downs;
        if (downs == index)
            route.push_back(line);
    }
    return route;
}

std::vector<Json> Shifted(std::vector<Json> lines, int frames)
{
    for (Json& line : lines)
        line["frame"] = line["frame"].get<int>() + frames;
    return lines;
}

std::vector<Json> RunTapAt(int frame)
{
    return {Json{{"frame", frame}, {"pointer", "down"}, {"screen", {540, 260}}},
            Json{{"frame", frame + 2}, {"pointer", "up"}, {"screen", {540, 260}}}};
}

// Plays `parts` as one recorded play of the fifth level (frames from the level's start) and
// returns what the run printed for it ("won in 428 frames"), or the whole output.
std::string Play(const testing_support::TempDir& dir, const std::string& name,
                 const std::vector<std::vector<Json>>& parts)
{
    std::vector<Json> lines;
    for (const auto& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Json& a, const Json& b)
                     { return a["frame"].get<int>() < b["frame"].get<int>(); });
    const std::string path = dir.File(name + ".json");
    std::ofstream out(path);
    out << Json{{"scene", "B05"}, {"level", 4}}.dump() << "\n";
    for (const Json& line : lines)
        out << line.dump() << "\n";
    out.close();
    const testing_support::RunResult run =
        testing_support::RunCaptured(std::string(GUARDLINE_EXE) + " --headless --script " + path +
                                     " --data-dir " + dir.File(name) + " 2>&1");
    std::smatch m;
    const std::regex outcome(R"(level 5 \(B05\): ((won|lost) in \d+ frames))");
    return std::regex_search(run.out, m, outcome) ? m[1].str() : run.out;
}
}  // namespace

TEST(RouteLock, RoutesDrawnOrRedrawnAfterTheRunControlAreNotRun)
{
    const std::vector<Json> solution = Solution();
    const std::vector<Json> first = Route(solution, 0);
    const std::vector<Json> second = Route(solution, 1);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    const int firstEnd = first.back()["frame"].get<int>();
    const int secondEnd = second.back()["frame"].get<int>();
    testing_support::TempDir dir;

    const std::string won = Play(dir, "as-solved", {first, second, RunTapAt(secondEnd + 20)});
    ASSERT_EQ(won.rfind("won in ", 0), 0u) << won;

    // The second route drawn after the run: the second gunman is left free and shoots.
    const int earlyRun = firstEnd + 5;
    EXPECT_EQ(
        Play(dir, "drawn-after",
             {first, RunTapAt(earlyRun), Shifted(second, earlyRun + 10 - second[0]["frame"].get<int>())})
            .rfind("lost in ", 0),
        0u);

    // The first bodyguard touched again just after the run, his finger dragged back behind him:
    // the route he runs is the one planned.
    const int run = secondEnd + 20;
    std::vector<Json> redraw = Shifted(first, run + 4 - first[0]["frame"].get<int>());
    for (size_t i = 1; i < redraw.size(); ++i)
        redraw[i]["world"] = {4.5, 0, 1.0 - 0.1 * static_cast<double>(i)};
    EXPECT_EQ(Play(dir, "redrawn-after", {first, second, RunTapAt(run), redraw}), won);

    // Planning takes as long as the player likes: 25 s later, the same win 25 s later.
    const int wonFrames = std::stoi(won.substr(7));
    EXPECT_EQ(Play(dir, "late", {Shifted(solution, 1500)}),
              "won in " + std::to_string(wonFrames + 1500) + " frames");
}
