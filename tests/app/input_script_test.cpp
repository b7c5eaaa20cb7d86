// Input scripts: the JSON-lines format, its errors, and feeding events frame by frame.
#include "app/input_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/world/temp_dir.h"
#include "engine/platform/file_read.h"

using namespace guardline;

// Checks the path from JSON-lines text to pointer state. ParseInputScript and LoadInputScript turn
// text or a file into a script, or give a false result and fill the error string that names the
// source. ScriptPlayer then hands the events of a given frame to an InputState, projecting world
// points to screen points through a callback. Queued events become visible only at the next
// BeginFrame, so the player tests feed a frame first, then begin it, then read the buttons.
TEST(InputScriptTest, ParsesWorldAndScreenEventsInFrameOrder)
{
    std::string error;
    auto s = ParseInputScript(
        "{\"frame\": 5, \"pointer\": \"up\", \"screen\": [10, 20]}\n"
        "\n# a comment\n"
        "{\"frame\": 2, \"pointer\": \"down\", \"world\": [1, 0, 3.5]}\n"
        "{\"frame\": 2, \"pointer\": \"move\", \"screen\": [11, 21]}\n",
        "s.json", error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->events.size(), 3u);
    // The file lists frames 5, 2, 2, so finding frame 2 first shows that events are ordered by
    // frame and not by position in the text.
    EXPECT_EQ(s->events[0].frame, 2);
    EXPECT_TRUE(s->events[0].hasWorld);
    EXPECT_FLOAT_EQ(s->events[0].world.z, 3.5f);
    // Two events share frame 2 and must keep their file order, down before move; a sort that
    // swapped them would move the pointer before pressing it.
    EXPECT_EQ(s->events[1].action, engine::PointerAction::Move);
    EXPECT_EQ(s->lastFrame, 5);
}

TEST(InputScriptTest, BadLinesNameTheFileAndLine)
{
    // Each pair holds a bad line and a fragment its message must contain. Frame 0 is refused, so
    // frames count from 1, and the seed 4294967296 is 2^32, one past the largest 32-bit unsigned
    // value.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not json", "not a JSON object"},
        {"{\"pointer\": \"down\", \"screen\": [1, 2]}", "\"frame\""},
        {"{\"frame\": 0, \"pointer\": \"down\", \"screen\": [1, 2]}", "\"frame\""},
        {"{\"frame\": 1, \"pointer\": \"tap\", \"screen\": [1, 2]}", "tap"},
        {"{\"frame\": 1, \"pointer\": \"down\"}", "exactly one"},
        {"{\"frame\": 1, \"pointer\": \"down\", \"screen\": [1]}", "two numbers"},
        {"{\"frame\": 1, \"pointer\": \"down\", \"world\": [1, \"a\", 2]}", "three numbers"},
        {"{\"frame\": 1, \"pointer\": \"down\", \"world\": [1,2,3], \"screen\": [1,2]}", "exactly one"},
        // Beyond float range: the conversion itself would be undefined.
        {"{\"frame\": 1, \"pointer\": \"down\", \"screen\": [1e300, 2]}", "two numbers"},
        {"{\"frame\": 1, \"pointer\": \"down\", \"world\": [0, -1e39, 0]}", "three numbers"},
        {"{\"scene\": 3}", "scene name"},
        {"{\"scene\": \"B03\", \"level\": -1}", "level index"},
        {"{\"scene\": \"B03\", \"seed\": 4294967296}", "seed"},
    };
    for (const auto& [text, expected] : cases)
    {
        // A fresh string for each case keeps an earlier message from satisfying the checks below.
        std::string error;
        EXPECT_FALSE(ParseInputScript("\n" + text, "s.json", error)) << text;
        // The blank line put before the text makes the bad line number 2, which proves that
        // skipped lines still count in the reported position.
        EXPECT_NE(error.find("s.json:2:"), std::string::npos) << error;
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
}

// A recorded play's first line names its scene, level and seed; elsewhere such a line is an
// error, and a script without one has no header.
TEST(InputScriptTest, ARecordedPlayStartsWithItsHeader)
{
    std::string error;
    auto recorded = ParseInputScript(
        "{\"scene\": \"B04\", \"level\": 1, \"seed\": 4242}\n"
        "{\"frame\": 3, \"pointer\": \"down\", \"screen\": [10, 20]}\n",
        "rec.json", error);
    ASSERT_TRUE(recorded) << error;
    ASSERT_TRUE(recorded->header);
    EXPECT_EQ(recorded->header->scene, "B04");
    EXPECT_EQ(recorded->header->level, 1);
    EXPECT_EQ(recorded->header->seed, 4242u);
    ASSERT_EQ(recorded->events.size(), 1u);

    auto plain =
        ParseInputScript("{\"frame\": 3, \"pointer\": \"down\", \"screen\": [10, 20]}\n", "s.json", error);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->header);

    EXPECT_FALSE(
        ParseInputScript("{\"frame\": 3, \"pointer\": \"down\", \"screen\": [10, 20]}\n"
                         "{\"scene\": \"B04\"}\n",
                         "late.json", error));
    EXPECT_NE(error.find("late.json:2: the header"), std::string::npos) << error;
}

TEST(InputScriptTest, AFolderOrAMissingFileIsNotAScript)
{
    // A folder opens as a stream and reads as nothing; it must not replay as an empty script.
    for (const std::string& path :
         {std::filesystem::temp_directory_path().string(), std::string("/nonexistent/s.jsonl")})
    {
        std::string error;
        EXPECT_FALSE(LoadInputScript(path, error)) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

// A script is read up to its limit and no further: one that never ends (a device, a pipe) or a
// huge one is refused with the file and the limit named.
TEST(InputScriptTest, AnEndlessOrHugeScriptIsRefusedAtTheLimit)
{
    testing_support::TempDir dir;
    const std::string huge = dir.File("huge.jsonl");
    // The file has to exist before resize_file can extend it; the temporary stream creates it
    // empty and closes it at once.
    std::ofstream{huge};
    // One byte over the limit is the smallest size that must be refused.
    std::filesystem::resize_file(huge, engine::SCRIPT_FILE_LIMIT + 1);
    for (const std::string& path : {std::string("/dev/zero"), huge})
    {
        std::string error;
        EXPECT_FALSE(LoadInputScript(path, error)) << path;
        EXPECT_EQ(error, path + ": is larger than the limit of 16 MiB");
    }
}

TEST(InputScriptTest, PlayerFeedsEachFrameOnceAndProjectsWorldPoints)
{
    std::string error;
    auto s = ParseInputScript(
        "{\"frame\": 1, \"pointer\": \"down\", \"world\": [1, 2, 3]}\n"
        "{\"frame\": 3, \"pointer\": \"up\", \"screen\": [7, 8]}\n",
        "s.json", error);
    ASSERT_TRUE(s);
    ScriptPlayer player(*s,
                        [](const engine::Vector3& p) {
                            return std::optional<engine::Vector2>({p.x * 10, p.z});
                        });
    engine::InputState input;
    player.Feed(1, input);
    input.BeginFrame();
    EXPECT_TRUE(input.GetMouseButtonDown());
    EXPECT_FLOAT_EQ(input.mousePosition().x, 10.0f);
    EXPECT_FLOAT_EQ(input.mousePosition().y, 3.0f);
    player.Feed(2, input);
    input.BeginFrame();
    // Frame 2 has no event: the press lasts one frame as an edge, while the button stays held
    // until the release on frame 3.
    EXPECT_FALSE(input.GetMouseButtonDown());
    EXPECT_TRUE(input.GetMouseButton());
    player.Feed(3, input);
    input.BeginFrame();
    EXPECT_TRUE(input.GetMouseButtonUp());
    EXPECT_FALSE(input.GetMouseButton());
    // Frame 4 lies past the last event, on frame 3.
    EXPECT_TRUE(player.Finished(4));
}

TEST(InputScriptTest, PressAndReleaseInOneFrameBothShow)
{
    engine::InputState input;
    // Both events are queued before a single BeginFrame, so a quick tap must not cancel itself out
    // and go unseen.
    input.QueuePointer(engine::PointerAction::Down, {1, 1});
    input.QueuePointer(engine::PointerAction::Up, {1, 1});
    input.BeginFrame();
    EXPECT_TRUE(input.GetMouseButtonDown());
    EXPECT_TRUE(input.GetMouseButton()) << "pressed this frame implies held";
    EXPECT_TRUE(input.GetMouseButtonUp());
    // With nothing queued, the second BeginFrame applies the release to the held state.
    input.BeginFrame();
    EXPECT_FALSE(input.GetMouseButton());
}
