// The autoplay demo: plays levels by replaying their solution scripts through the real input
// path, one line per level on stdout.
#pragma once

#include <functional>
#include <string>

#include "engine/runtime/world.h"

namespace guardline
{
// How the frames of a solution script are counted: frame 0 is the frame after the one in which
// the level's chunk scenes appeared (the level's objects have run their first frame by then).
constexpr int SOLUTION_FIRST_FRAME = 0;

struct AutoplayOptions
{
    int levels = 7;
    int maxFramesPerLevel = 60 * 90;  // a level that neither ends nor fails in 90 s is a failure
    std::string solutionsFolder;      // default: <assets>/solutions
    // Called after every replayed frame of a level with the wall time the frame took (frame
    // timing; the levels' own frames only, not the screens between them).
    std::function<void(const std::string& scene, double frameSeconds)> onLevelFrame;
};

// Plays `options.levels` levels from the current one. Returns EXIT_NORMAL when every level was
// won, EXIT_LEVEL_NOT_WON when one was lost or timed out (the run stops there), EXIT_BAD_CONTENT
// when a solution is missing or bad or a level's files report content errors (a scene that does
// not read, a template missing from it): such a level is not played. Ends through the normal quit
// path, so progress is saved.
int PlayLevels(engine::World& world, const AutoplayOptions& options);

}  // namespace guardline
