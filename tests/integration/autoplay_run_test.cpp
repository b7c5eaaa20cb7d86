// The executable's autoplay end to end: the seven shipped levels are won in order from a fresh
// data folder, and a second run over the same folder plays on past the list into the looped
// levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "common/world/run_command.h"
#include "common/world/temp_dir.h"

namespace
{
using testing_support::RunResult;

RunResult Autoplay(const std::string& args, const std::string& stderrTo = "/dev/null")
{
    const std::string cmd = std::string(GUARDLINE_EXE) + " --autoplay " + args + " 2>" + stderrTo;
    return testing_support::RunCaptured(cmd);
}

// The "level N (SCENE): won in F frames" lines, as (N, SCENE).
std::vector<std::pair<int, std::string>> WonLines(const std::string& out)
{
    std::vector<std::pair<int, std::string>> won;
    const std::regex line(R"(level (\d+) \((\w+)\): won in (\d+) frames)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        won.emplace_back(std::stoi((*it)[1]), (*it)[2]);
    return won;
}
}  // namespace

TEST(AutoplayRunTest, WinsTheShippedLevelsThenPlaysOnIntoTheLoop)
{
    testing_support::TempDir dir;
    const RunResult first = Autoplay("--data-dir " + dir.path());
    EXPECT_EQ(first.status, 0) << first.out;
    const std::vector<std::pair<int, std::string>> shipped = {{1, "B03"}, {2, "B04"}, {3, "B05"}, {4, "B06"},
                                                              {5, "B01"}, {6, "B02"}, {7, "QX01"}};
    EXPECT_EQ(WonLines(first.out), shipped) << first.out;

    // The last three simple levels repeat in order beyond the list: levels 8 and 9 are the
    // fifth and sixth.
    const RunResult second = Autoplay("--levels 2 --data-dir " + dir.path());
    EXPECT_EQ(second.status, 0) << second.out;
    const std::vector<std::pair<int, std::string>> looped = {{8, "B01"}, {9, "B02"}};
    EXPECT_EQ(WonLines(second.out), looped) << second.out;
}

namespace
{
// A content folder like the shipped one whose scene `scene` reads `text` instead (everything
// else links to the shipped files).
void ContentWithScene(const testing_support::TempDir& dir, const std::string& scene, const std::string& text)
{
    namespace fs = std::filesystem;
    const fs::path shipped = GUARDLINE_ASSETS_DIR;
    const fs::path assets = fs::path(dir.File("assets"));
    fs::create_directories(assets / "scenes");
    for (const auto& entry : fs::directory_iterator(fs::canonical(shipped)))
        if (entry.path().filename() != "scenes")
            fs::create_symlink(entry.path(), assets / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(fs::canonical(shipped) / "scenes"))
        fs::copy_file(entry.path(), assets / "scenes" / entry.path().filename());
    std::ofstream(assets / "scenes" / (scene + ".json")) << text;
}
}  // namespace

// A level whose files do not read, or that names a template that does not exist, is a content
// error: autoplay does not play it and ends with status 3.
TEST(AutoplayRunTest, ALevelWithContentErrorsEndsTheRunWithStatusThree)
{
    const std::string shippedLevel =
        testing_support::ReadText(std::string(GUARDLINE_ASSETS_DIR) + "/scenes/B03.json");
    std::string missingTemplate = shippedLevel;
    const std::string approach = "Prefabs/Levels/Approaches/Plaza";
    ASSERT_NE(missingTemplate.find(approach), std::string::npos);
    missingTemplate.replace(missingTemplate.find(approach), approach.size(),
                            "Prefabs/Levels/Approaches/Nowhere");
    const std::pair<const char*, std::string> cases[] = {
        {"a level that is not JSON", "{ broken"},
        {"a level naming a missing template", missingTemplate},
    };
    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE(name);
        testing_support::TempDir dir;
        ContentWithScene(dir, "B03", text);
        const RunResult run =
            Autoplay("--levels 2 --assets " + dir.File("assets") + " --data-dir " + dir.File("data"),
                     dir.File("errors.txt"));
        const std::string errors = testing_support::ReadText(dir.File("errors.txt"));
        EXPECT_EQ(run.status, 3) << run.out << errors;
        EXPECT_TRUE(WonLines(run.out).empty()) << "the level is not played: " << run.out;
        EXPECT_NE(errors.find("B03.json"), std::string::npos) << errors;
        EXPECT_NE(errors.find("autoplay: the first level has content errors"), std::string::npos) << errors;
    }
}
