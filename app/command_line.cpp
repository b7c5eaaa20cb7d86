/*
 * Turns the argument list into a checked CommandLine, or into one message saying what is wrong
 * with it, and holds the help text. Parsing runs in two stages: a loop reads the options one at a
 * time and stores their values, then a series of checks looks at the whole set for combinations
 * that cannot work together. Because the combinations are judged only after the loop, the order in
 * which options are given does not affect them. The first problem found ends the parse, so a
 * caller gets either a complete result or a single error, never a half-filled one.
 */
#include "app/command_line.h"

#include "engine/compat/charconv.h"
#include "engine/platform/wall_clock.h"

namespace guardline
{
namespace
{
// Accepts text only if all of it is one number that fits T, so the type chosen by the caller sets
// the range: with uint32_t, "4294967295" passes while "4294967296" and "-1" fail. There is no
// skipping of spaces and no leading plus sign.
template <class T>
bool ParseNumber(const std::string& text, T& out)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, out);
    // The ptr == end test rejects trailing characters. For "12x" the conversion itself succeeds
    // and leaves 12 in out, so callers must go by the returned bool and not by out.
    return ec == std::errc() && ptr == end && !text.empty();
}
}  // namespace

// The text repeats facts held elsewhere, such as the default of 7 levels in AutoplayOptions and
// the 1/60 s frame, so a change there has to be made here as well.
std::string UsageText()
{
    return "usage: guardline [options]\n"
           "  --headless               run without a window or sound (frames of exactly 1/60 s)\n"
           "  --data-dir DIR           where preferences and logs live\n"
           "  --assets DIR             the content folder (default: share/guardline/assets\n"
           "                           beside the executable's folder, or assets/ inside it)\n"
           "  --frames N               quit (saving as usual) after N frames\n"
           "  --script FILE            replay pointer input from a JSON-lines script\n"
           "  --seed S                 seed of the random generator\n"
           "  --scene NAME             first scene to load (default: the boot scene)\n"
           "  --level-scene NAME       build every level from the scene NAME (one level, by hand or script)\n"
           "  --solve SCENE            find routes that win the level SCENE; prints a JSON report\n"
           "    [--solve-seed S] [--samples N] [--threads N] [--solution-out FILE]\n"
           "                           the solver's seed, route sets sampled for the difficulty,\n"
           "                           simulations played side by side (default 1, 0: one per\n"
           "                           core; the report is the same), where the winning routes'\n"
           "                           script is written\n"
           "  --generate-level SEED --recipe JSON [--level-scene NAME]\n"
           "                           propose a level from a recipe and a seed and solve it;\n"
           "                           prints the level's table and the solver's report as JSON\n"
           "  --autoplay [--levels N]  play N levels (default 7) by their solution scripts\n"
           "  --screenshot FILE        write a PNG of frame --screenshot-frame N (window only), then\n"
           "  --screenshot-frame N     quit unless --frames says otherwise; repeat both for more\n"
           "                           pictures of one run, paired in order\n"
           "  --draw-screenshots-only  window: draw only the screenshot frames (faster pictures of\n"
           "                           late moments; use with --fixed-frames)\n"
           "  --clock-offset SECONDS   move the wall clock (\"now\") by SECONDS from the device clock\n"
           "  --debug-menu             add the debug menu over the game (button in the top-left corner)\n"
           "  --fixed-frames           window: every frame is 1/60 s of game time, as headless\n"
           "  --analytics-debug        list the analytics events of the last 10 s on screen\n"
           "  --record FILE            window: write the play's input as a script that\n"
           "                           --script FILE replays, headless or in the window\n"
           "                           (implies --fixed-frames)\n"
           "  --help                   this text\n";
}

// A repeated option overwrites its earlier value, except --screenshot and --screenshot-frame,
// which add up. Success is returned with an empty message, failure with no CommandLine.
ParseResult ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine cl;
    // Paths and frames are gathered separately because the two options may come in any order; they
    // are matched by position after the loop.
    std::vector<std::string> shotPaths;
    std::vector<int> shotFrames;
    auto fail = [](std::string message) { return ParseResult{std::nullopt, std::move(message)}; };
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        // Takes the argument after the current option and moves the loop index past it, so that
        // the loop does not read the value as an option of its own.
        auto value = [&](const char* name) -> std::optional<std::string>
        {
            // A following word that starts with two dashes counts as the next option, so
            // "--data-dir --headless" is reported as a missing value instead of naming a folder
            // "--headless". A single dash passes, which leaves "-5" to the number checks.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
                return std::nullopt;
            (void)name;
            return args[++i];
        };
        if (a == "--headless")
            cl.headless = true;
        else if (a == "--help" || a == "-h")
            cl.help = true;
        else if (a == "--autoplay")
            cl.autoplay = true;
        else if (a == "--debug-menu")
            cl.debugMenu = true;
        else if (a == "--fixed-frames")
            cl.fixedFrames = true;
        else if (a == "--draw-screenshots-only")
            cl.drawScreenshotsOnly = true;
        else if (a == "--analytics-debug")
            cl.analyticsDebug = true;
        else if (a == "--data-dir" || a == "--assets" || a == "--script" || a == "--screenshot" ||
                 a == "--scene" || a == "--record" || a == "--level-scene" || a == "--solve" ||
                 a == "--solution-out" || a == "--recipe")
        {
            auto v = value(a.c_str());
            // Empty values are refused because the checks after the loop take an empty string to
            // mean that the option was not given.
            if (!v || v->empty())
                return fail(a + " needs a value");
            // The last branch stands for --scene, so an option added to the condition above
            // without a branch of its own would overwrite the scene name.
            if (a == "--data-dir")
                cl.dataDir = *v;
            else if (a == "--assets")
                cl.assetsDir = *v;
            else if (a == "--script")
                cl.scriptPath = *v;
            else if (a == "--screenshot")
                shotPaths.push_back(*v);
            else if (a == "--record")
                cl.recordPath = *v;
            else if (a == "--level-scene")
                cl.levelScene = *v;
            else if (a == "--solve")
                cl.solveScene = *v;
            else if (a == "--solution-out")
                cl.solutionOut = *v;
            else if (a == "--recipe")
                cl.recipe = *v;
            else
                cl.scene = *v;
        }
        else if (a == "--frames" || a == "--screenshot-frame" || a == "--levels" || a == "--samples")
        {
            auto v = value(a.c_str());
            int n = 0;
            // Zero is refused along with negative numbers, and so is anything too large for an
            // int.
            if (!v || !ParseNumber(*v, n) || n < 1)
                return fail(a + " needs a positive whole number");
            if (a == "--frames")
                cl.frames = n;
            else if (a == "--levels")
                cl.levels = n;
            else if (a == "--samples")
                cl.samples = n;
            else
                shotFrames.push_back(n);
        }
        else if (a == "--seed" || a == "--solve-seed")
        {
            auto v = value(a.c_str());
            uint32_t s = 0;
            if (!v || !ParseNumber(*v, s))
                return fail(a + " needs a whole number from 0 to 4294967295");
            (a == "--seed" ? cl.seed : cl.solveSeed) = s;
        }
        else if (a == "--threads")
        {
            auto v = value(a.c_str());
            int n = 0;
            // Unlike the counts above, 0 is valid here and asks for one thread per core.
            if (!v || !ParseNumber(*v, n) || n < 0 || n > MAX_SOLVER_THREADS)
                return fail("--threads needs a whole number from 0 (one per core) to " +
                            std::to_string(MAX_SOLVER_THREADS));
            cl.threads = n;
        }
        else if (a == "--generate-level")
        {
            auto v = value(a.c_str());
            uint64_t s = 0;
            if (!v || !ParseNumber(*v, s))
                return fail("--generate-level needs a seed, a whole number of at least 0");
            // Seed 0 is a real seed; whether generation was asked for is read from the optional
            // being set, not from its value.
            cl.generateSeed = s;
        }
        else if (a == "--clock-offset")
        {
            // A negative offset is a value here, not an option.
            std::optional<int64_t> seconds;
            if (i + 1 < args.size())
                seconds = engine::WallClock::ParseOffsetSeconds(args[i + 1]);
            if (!seconds)
                return fail("--clock-offset needs a whole number of seconds (for example 120 or -3600)");
            // The value was read by looking ahead, so the index is moved by hand; otherwise the
            // "120" of "--clock-offset 120" would be read next and refused as an unknown option.
            ++i;
            cl.clockOffsetSeconds = seconds;
        }
        else
            return fail("unknown option '" + a + "'");
    }
    // Equal counts are what makes indexing both lists with one counter valid below.
    if (shotPaths.size() != shotFrames.size())
        return fail("--screenshot and --screenshot-frame go together, one of each per picture");
    // The first path goes with the first frame and so on: paths a.png, b.png and frames 10, 20
    // give a.png at frame 10 and b.png at frame 20, however the options were interleaved.
    for (size_t i = 0; i < shotPaths.size(); ++i)
        cl.screenshots.push_back({shotPaths[i], shotFrames[i]});
    if (!cl.screenshots.empty() && cl.headless)
        return fail("--screenshot needs the window host (drop --headless)");
    // With no picture asked for, there would be no frame to draw.
    if (cl.drawScreenshotsOnly && cl.screenshots.empty())
        return fail("--draw-screenshots-only needs at least one --screenshot");
    if (!cl.recordPath.empty() && (cl.headless || cl.autoplay))
        return fail("--record records a play in the window (drop --headless and --autoplay)");
    // These options only adjust the solver, which runs for --solve and also for --generate-level,
    // since a proposed level is solved too.
    const bool solverOptions = cl.solveSeed || cl.samples || cl.threads || !cl.solutionOut.empty();
    const bool generating = cl.generateSeed.has_value();
    if (solverOptions && cl.solveScene.empty() && !generating)
        return fail(
            "--solve-seed, --samples, --threads and --solution-out go with --solve SCENE or "
            "--generate-level");
    // True when exactly one of the two is present, so a seed without a recipe and a recipe without
    // a seed are both refused.
    if (generating != !cl.recipe.empty())
        return fail("--generate-level SEED and --recipe JSON go together");
    // --level-scene is left out on purpose, as it is an accepted companion of --generate-level,
    // while --solve refuses it below.
    if (generating && (!cl.solveScene.empty() || cl.autoplay || !cl.scriptPath.empty()))
        return fail("--generate-level cannot be combined with --solve, --autoplay or --script");
    if (!cl.solveScene.empty() && (cl.autoplay || !cl.scriptPath.empty() || !cl.levelScene.empty()))
        return fail(
            "--solve plays the level by itself; it cannot be combined with --autoplay, --script or "
            "--level-scene");
    // Autoplay loads a script of its own for each level, so a second source of input would compete
    // with it.
    if (cl.autoplay && !cl.scriptPath.empty())
        return fail("--autoplay replays the shipped solutions; it cannot be combined with --script");
    return {cl, {}};
}

}  // namespace guardline
