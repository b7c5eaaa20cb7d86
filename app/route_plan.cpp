/*
 * Turns a set of routes into timed pointer events, and writes such events out as JSON lines.
 * PlanScript carries one running frame counter through all the routes, so each press, drag and
 * release is timed from the event before it. Routes are given as world points, while the closing
 * tap on the run control is a screen point; ScriptText tells the two apart by hasWorld.
 */
#include "app/route_plan.h"

#include <algorithm>
#include <string>

#include "engine/compat/charconv.h"

namespace guardline
{
namespace
{
ScriptEvent WorldEvent(int frame, engine::PointerAction action, double x, double y, double z)
{
    ScriptEvent e;
    e.frame = frame;
    e.action = action;
    e.hasWorld = true;
    // Narrowed to float only here, after the interpolation was done in doubles.
    e.world = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    return e;
}
}  // namespace

// With the default timing, a route with one way-point is pressed at frame 20, moved at 22, 24, 26
// and 28, and released at 30. A second route would be pressed at 45; without one, the run control
// is pressed at 50 and released at 52.
InputScript PlanScript(const RoutePlan& plan, const PlanTiming& timing)
{
    InputScript script;
    int frame = timing.firstFrame - timing.gapFrames;
    for (size_t index = 0; index < plan.size(); ++index)
    {
        const Route& route = plan[index];
        frame = index == 0 ? timing.firstFrame : frame + timing.gapFrames;
        script.events.push_back(
            WorldEvent(frame, engine::PointerAction::Down, route.start.x, timing.pressHeight, route.start.z));
        // Each leg in equal steps from the previous way-point (the first from where he stands).
        GroundPoint previous = route.start;
        // Holds the latest drag point for the release; without way-points it stays at the start.
        GroundPoint last = route.start;
        for (const GroundPoint& waypoint : route.waypoints)
        {
            for (int step = 1; step <= timing.stepsPerLeg; ++step)
            {
                // Measured from the leg's start, not from the last step, so rounding does not
                // build up. A leg from 0 to 2 in four steps gives 0.5, 1, 1.5 and 2.
                const double fraction = static_cast<double>(step) / timing.stepsPerLeg;
                last = {previous.x + (waypoint.x - previous.x) * fraction,
                        previous.z + (waypoint.z - previous.z) * fraction};
                frame += timing.framesPerStep;
                script.events.push_back(WorldEvent(frame, engine::PointerAction::Move, last.x, 0.0, last.z));
            }
            previous = waypoint;
        }
        frame += timing.framesPerStep;
        // A route without way-points is a tap: released where it was pressed.
        const double releaseHeight = route.waypoints.empty() ? timing.pressHeight : 0.0;
        script.events.push_back(WorldEvent(frame, engine::PointerAction::Up, last.x, releaseHeight, last.z));
    }
    if (!plan.empty())
    {
        const int run = frame + timing.runAfterFrames;
        for (auto [at, action] :
             {std::pair{run, engine::PointerAction::Down}, std::pair{run + 2, engine::PointerAction::Up}})
        {
            ScriptEvent e;
            e.frame = at;
            e.action = action;
            e.screen = timing.runControl;
            script.events.push_back(e);
        }
    }
    for (const ScriptEvent& e : script.events)
        script.lastFrame = std::max(script.lastFrame, e.frame);
    return script;
}

std::string ScriptText(const InputScript& script)
{
    // Shortest text that reads back as the same float, as the script reader stores it.
    auto number = [](float value)
    {
        char buffer[32];
        const auto result = engine::compat::to_chars(buffer, buffer + sizeof buffer, value);
        std::string text(buffer, result.ptr);
        // A whole number comes out bare, so 540 becomes 540.0; text that already has a point or an
        // exponent is left alone.
        if (text.find_first_of(".e") == std::string::npos)
            text += ".0";
        return text;
    };
    std::string out;
    for (const ScriptEvent& e : script.events)
    {
        const char* pointer = e.action == engine::PointerAction::Down ? "down"
                              : e.action == engine::PointerAction::Up ? "up"
                                                                      : "move";
        out += "{\"frame\": " + std::to_string(e.frame) + ", \"pointer\": \"" + pointer + "\", ";
        if (e.hasWorld)
            out += "\"world\": [" + number(e.world.x) + ", " + number(e.world.y) + ", " + number(e.world.z) +
                   "]}\n";
        else
            out += "\"screen\": [" + number(e.screen.x) + ", " + number(e.screen.y) + "]}\n";
    }
    return out;
}

}  // namespace guardline
