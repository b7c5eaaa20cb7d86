// The routes of a level's stored solution (an input script of JSON lines, see the README):
// each press on a world point starts a route, the world points dragged through follow, the
// release ends it. Presses on screen points (the run control) are not routes. Used by the hint
// that shows one solution route after repeated losses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector3.h"

namespace Feel
{
using Route = std::vector<engine::Vector3>;

// The routes of the script text, in file order; lines that are not pointer events with world
// points are skipped (a bad file gives fewer or no routes, never an error mid-game).
std::vector<Route> ParseSolutionRoutes(std::string_view scriptText);
// The same from `<assets>/solutions/<scene>.json`; empty when the file is missing.
std::vector<Route> ReadSolutionRoutes(const std::string& assetsPath, const std::string& scene);

// How far `plan` strays from `solution`: the mean distance (ground plane) from each solution
// point to the nearest point of the plan; infinite for an empty plan.
float RouteDifference(const Route& solution, const Route& plan);
}  // namespace Feel
