// Routes as a player draws them, and the input script that draws them: each route is pressed on
// its bodyguard, dragged through its way-points in small steps and released, one after another,
// and the run control is pressed last. Frames count on the level clock of solutions (frame 0 is
// the frame after the level appeared). tools/level_gen/levels.py writes solution files by the
// same rule, so a route set recorded there replays the frames the solver simulated.
#pragma once

#include <string>
#include <vector>

#include "app/input_script.h"
#include "engine/math/vector2.h"

namespace guardline
{
// A point on the ground (x, z), in doubles: solution files are written from these with the
// arithmetic of the Python writer, so both give the same drag points to the last bit.
struct GroundPoint
{
    double x = 0;
    double z = 0;
    bool operator==(const GroundPoint&) const = default;
};

// One bodyguard's route: where he stands (the press) and the way-points dragged through. A
// route whose drag reaches an attacker ends there and marks him.
struct Route
{
    GroundPoint start;
    std::vector<GroundPoint> waypoints;
};

// The routes of one attempt; bodyguards without a route are not listed.
using RoutePlan = std::vector<Route>;

// How a route set becomes an input script.
struct PlanTiming
{
    int firstFrame = 20;                   // the first press
    int gapFrames = 15;                    // from one route's release to the next press
    int stepsPerLeg = 4;                   // drag steps between two way-points
    int framesPerStep = 2;                 // frames between drag steps
    int runAfterFrames = 20;               // from the last release to the run control's press
    float pressHeight = 1.0f;              // height of the press point on the bodyguard
    engine::Vector2 runControl{540, 260};  // the run control on the 1080 x 1920 reference screen
};

// The script that draws `plan` and starts the level. An empty plan taps nothing and never
// presses the run control (the control appears only once a route is finished).
InputScript PlanScript(const RoutePlan& plan, const PlanTiming& timing = {});

// The script as solution-file lines (one JSON object per line).
std::string ScriptText(const InputScript& script);

}  // namespace guardline
