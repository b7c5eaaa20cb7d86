// The command line: accepted forms and the errors for bad arguments.
#include "app/command_line.h"

#include <gtest/gtest.h>

using guardline::ParseCommandLine;

// Parses argument lists without a program name and checks the fields they fill. A result carries
// either `options` or an `error`, so `options` is asserted before it is dereferenced, with the
// error text as the failure message. Options left out are checked as well, because their defaults
// are part of the contract.
TEST(CommandLineTest, AcceptsTheDocumentedOptions)
{
    auto r = ParseCommandLine({"--headless", "--data-dir", "/tmp/x", "--frames", "120", "--script", "s.json",
                               "--seed", "7", "--scene", "Boot"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_TRUE(r.options->headless);
    EXPECT_EQ(r.options->dataDir, "/tmp/x");
    EXPECT_EQ(r.options->frames, 120);
    EXPECT_EQ(r.options->scriptPath, "s.json");
    EXPECT_EQ(r.options->seed, 7u);
    EXPECT_EQ(r.options->scene, "Boot");

    auto a = ParseCommandLine({"--autoplay", "--levels", "3"});
    ASSERT_TRUE(a.options);
    EXPECT_TRUE(a.options->autoplay);
    EXPECT_EQ(a.options->levels, 3);
    // Without `--levels`, autoplay plays 7 levels; the line above shows a given number replacing
    // that default.
    EXPECT_EQ(ParseCommandLine({"--autoplay"}).options->levels, 7);
    EXPECT_TRUE(ParseCommandLine({"--debug-menu", "--autoplay"}).options->debugMenu);
    EXPECT_FALSE(ParseCommandLine({"--autoplay"}).options->debugMenu);

    auto assets = ParseCommandLine({"--assets", "/opt/guardline/assets", "--headless"});
    ASSERT_TRUE(assets.options) << assets.error;
    EXPECT_EQ(assets.options->assetsDir, "/opt/guardline/assets");
    // Ties the help text to the parser, so renaming the option in one place alone fails here.
    EXPECT_NE(guardline::UsageText().find("--assets DIR"), std::string::npos);
    EXPECT_TRUE(ParseCommandLine({"--analytics-debug"}).options->analyticsDebug);
    EXPECT_FALSE(ParseCommandLine({}).options->analyticsDebug);

    // A single picture needs both options, and the two flags that change how frames run or are
    // drawn stay off unless asked for.
    auto s = ParseCommandLine({"--screenshot", "out.png", "--screenshot-frame", "1"});
    ASSERT_TRUE(s.options) << s.error;
    ASSERT_EQ(s.options->screenshots.size(), 1u);
    EXPECT_EQ(s.options->screenshots[0].path, "out.png");
    EXPECT_EQ(s.options->screenshots[0].frame, 1);
    EXPECT_FALSE(s.options->fixedFrames);
    EXPECT_FALSE(s.options->drawScreenshotsOnly);
    // Several pictures of one run: each file with the frame of the same rank.
    auto many = ParseCommandLine({"--screenshot", "a.png", "--screenshot-frame", "30", "--screenshot-frame",
                                  "90", "--screenshot", "b.png", "--draw-screenshots-only"});
    // Pairing goes by rank, not by neighbourhood: both frames come before "b.png" on the line, yet
    // a.png gets 30 and b.png gets 90.
    ASSERT_TRUE(many.options) << many.error;
    ASSERT_EQ(many.options->screenshots.size(), 2u);
    EXPECT_EQ(many.options->screenshots[0].path, "a.png");
    EXPECT_EQ(many.options->screenshots[0].frame, 30);
    EXPECT_EQ(many.options->screenshots[1].path, "b.png");
    EXPECT_EQ(many.options->screenshots[1].frame, 90);
    EXPECT_TRUE(many.options->drawScreenshotsOnly);
    EXPECT_TRUE(ParseCommandLine({"--fixed-frames", "--frames", "10"}).options->fixedFrames);

    // The level tools: one scene as every level, the solver and the generator with their options.
    EXPECT_EQ(ParseCommandLine({"--headless", "--level-scene", "G20"}).options->levelScene, "G20");
    auto solve = ParseCommandLine({"--solve", "QX01", "--solve-seed", "3", "--samples", "16", "--threads",
                                   "4", "--solution-out", "/tmp/s.json"});
    ASSERT_TRUE(solve.options) << solve.error;
    EXPECT_EQ(solve.options->solveScene, "QX01");
    EXPECT_EQ(solve.options->solveSeed, 3u);
    EXPECT_EQ(solve.options->samples, 16);
    EXPECT_EQ(solve.options->threads, 4);
    // An explicit 0 is accepted and kept apart from leaving the option out, which the next line
    // expects to be an empty optional.
    EXPECT_EQ(ParseCommandLine({"--solve", "QX01", "--threads", "0"}).options->threads, 0);
    EXPECT_FALSE(ParseCommandLine({"--solve", "QX01"}).options->threads);
    EXPECT_EQ(solve.options->solutionOut, "/tmp/s.json");
    // The generator may be combined with `--level-scene`, although the solver may not, as the
    // rejected lists show. The recipe is kept as the text given.
    auto generate =
        ParseCommandLine({"--generate-level", "12", "--recipe", R"({"gunmen": 2})", "--level-scene", "G"});
    ASSERT_TRUE(generate.options) << generate.error;
    EXPECT_EQ(generate.options->generateSeed, 12u);
    EXPECT_EQ(generate.options->recipe, R"({"gunmen": 2})");
}

TEST(CommandLineTest, RejectsBadArguments)
{
    // Each list should fail for one reason: a missing or malformed value, a number out of range,
    // an option without its partner, or two modes that exclude each other. `--data-dir --headless`
    // shows that an option name is not taken as a value, and the list with two screenshots has one
    // frame for two files. For threads 257 is refused while 0 and 4 pass above, so keep both sides
    // of a limit covered when changing it.
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"},
        {"--frames", "0"},
        {"--frames", "ten"},
        {"--frames", "12x"},
        {"--frames", "-3"},
        {"--seed", "-1"},
        {"--data-dir", "--headless"},
        {"--assets"},
        {"--bogus"},
        {"--screenshot", "x.png"},
        {"--screenshot-frame", "3"},
        {"--screenshot", "a.png", "--screenshot-frame", "3", "--screenshot", "b.png"},
        {"--draw-screenshots-only"},
        {"--headless", "--screenshot", "x.png", "--screenshot-frame", "3"},
        {"--autoplay", "--script", "s.json"},
        {"--levels", "0"},
        {"--record"},
        {"--headless", "--record", "play.json"},
        {"--autoplay", "--record", "play.json"},
        {"--level-scene"},
        {"--solve"},
        {"--samples", "8"},
        {"--solve", "B03", "--samples", "-1"},
        {"--solve", "B03", "--threads", "-1"},
        {"--solve", "B03", "--threads", "257"},
        {"--solve", "B03", "--threads", "two"},
        {"--threads", "2", "--headless"},
        {"--solve", "B03", "--autoplay"},
        {"--solve", "B03", "--level-scene", "B04"},
        {"--generate-level", "7"},
        {"--recipe", "{}"},
        {"--generate-level", "x", "--recipe", "{}"},
        {"--generate-level", "7", "--recipe", "{}", "--solve", "B03"},
    };
    for (const auto& args : bad)
    {
        auto r = ParseCommandLine(args);
        EXPECT_FALSE(r.options) << args[0];
        // A refusal must come with a message, since that text is all the caller has to show the
        // user.
        EXPECT_FALSE(r.error.empty());
    }
}

TEST(CommandLineTest, ClockOffsetTakesSignedWholeSeconds)
{
    struct Case
    {
        const char* value;
        // nullopt marks a value that must be refused, which lets accepted and refused values share
        // one table.
        std::optional<int64_t> expected;
    };
    // 99999999999999 would fit in an int64_t, so its refusal comes from a range limit in the
    // parser, not from overflow. "2m" shows that trailing text after valid digits is refused as
    // well.
    const Case cases[] = {{"120", 120},         {"-3600", -3600},   {"+5", 5},
                          {"2m", std::nullopt}, {"", std::nullopt}, {"99999999999999", std::nullopt}};
    for (const Case& c : cases)
    {
        auto r = ParseCommandLine({"--clock-offset", c.value});
        // Comparing presence first makes the dereference below valid: past this line `options` is
        // set exactly when `expected` is.
        ASSERT_EQ(r.options.has_value(), c.expected.has_value()) << c.value << ": " << r.error;
        if (c.expected)
            EXPECT_EQ(r.options->clockOffsetSeconds, *c.expected) << c.value;
        else
            EXPECT_NE(r.error.find("--clock-offset"), std::string::npos);
    }
    EXPECT_FALSE(ParseCommandLine({"--clock-offset"}).options);
    // Left out, the offset stays unset instead of becoming 0, so callers can tell the two apart.
    EXPECT_FALSE(ParseCommandLine({}).options->clockOffsetSeconds.has_value());
}
