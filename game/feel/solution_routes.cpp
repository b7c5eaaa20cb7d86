/*
 * Turns an input script into routes of world points and scores how far a plan lies from one of
 * them. ReadSolutionRoutes loads the whole file and hands its text to ParseSolutionRoutes, which
 * goes line by line and uses one flag, open, to tell whether the newest route still takes points.
 * RouteDifference needs neither and works on any two routes.
 */
#include "game/feel/solution_routes.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "core/utils/json_serializer.h"

namespace Feel
{
namespace
{
bool ReadPoint(const VXCore::Utils::Value& list, engine::Vector3& out)
{
    // Exactly three numbers are required; out is written after the last is read, so a failure
    // leaves it untouched.
    if (!list.IsList() || list.Size() != 3)
        return false;
    float v[3];
    for (std::size_t i = 0; i < 3; ++i)
    {
        const std::optional<float> f = list[i].AsFloat();
        if (!f)
            return false;
        v[i] = *f;
    }
    out = {v[0], v[1], v[2]};
    return true;
}
}  // namespace

std::vector<Route> ParseSolutionRoutes(std::string_view scriptText)
{
    std::vector<Route> routes;
    bool open = false;
    std::size_t start = 0;
    while (start < scriptText.size())
    {
        std::size_t end = scriptText.find('\n', start);
        if (end == std::string_view::npos)
            end = scriptText.size();
        const std::string_view line = scriptText.substr(start, end - start);
        start = end + 1;
        bool ok = false;
        const VXCore::Utils::Value event = VXCore::Utils::JsonSerializer::JsonDecode(line, ok);
        if (!ok || !event.IsMap())
            continue;
        const VXCore::Utils::Value* pointer = event.Find("pointer");
        const VXCore::Utils::Value* world = event.Find("world");
        const std::string* action = pointer ? pointer->AsString() : nullptr;
        if (!action)
            continue;
        engine::Vector3 p;
        const bool hasPoint = world && ReadPoint(*world, p);
        if (*action == "down")
        {
            // A press without a readable world point clears the flag, so later drag points are not
            // added to the route before it.
            open = hasPoint;
            if (open)
                routes.push_back({p});
        }
        else if (open && hasPoint)
        {
            routes.back().push_back(p);
        }
        // Cleared after the point is stored, so a release with a world point still adds it as the
        // last one.
        if (*action == "up")
            open = false;
    }
    return routes;
}

std::vector<Route> ReadSolutionRoutes(const std::string& assetsPath, const std::string& scene)
{
    std::ifstream in(assetsPath + "/solutions/" + scene + ".json", std::ios::binary);
    if (!in)
        return {};
    std::stringstream text;
    text << in.rdbuf();
    return ParseSolutionRoutes(text.str());
}

float RouteDifference(const Route& solution, const Route& plan)
{
    // Tested first, so two empty routes give infinity, not 0.
    if (plan.empty())
        return std::numeric_limits<float>::infinity();
    if (solution.empty())
        return 0.0f;
    float total = 0.0f;
    for (const engine::Vector3& s : solution)
    {
        // Squared distances are compared and the root is taken once per solution point. Solution
        // (0,0,0), (4,0,0) against plan (0,0,3) gives 3 and 5, so the result is 4.
        float nearest = std::numeric_limits<float>::infinity();
        for (const engine::Vector3& p : plan)
        {
            const float dx = s.x - p.x;
            const float dz = s.z - p.z;
            nearest = std::min(nearest, dx * dx + dz * dz);
        }
        total += std::sqrt(nearest);
    }
    return total / static_cast<float>(solution.size());
}
}  // namespace Feel
