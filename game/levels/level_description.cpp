/*
 * Converts a level table to JSON and back, and expands it into a scene document.
 * DescriptionFromJson checks as it reads and stops at the first bad entry; DescriptionToJson and
 * SceneDocument take the table as it is. In the JSON most entries are arrays whose positions carry
 * the meaning, so a value added by the writer needs the same slot and a new size check in the
 * reader. SceneDocument emits parents ahead of the objects that name them.
 */
#include "game/levels/level_description.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace VXGameplay
{
namespace
{
using engine::Json;

constexpr double PI = 3.14159265358979323846;
// The car stands here relative to its seat before it is turned (see the motorcade template).
constexpr double CAR_FROM_SEAT_X = -0.2, CAR_FROM_SEAT_Z = 1.35;

// Drops digits of the sine and cosine results beyond four decimals: 1.23456 becomes 1.2346.
double Round4(double v)
{
    return std::round(v * 1e4) / 1e4;
}

Json Point(double x, double z)
{
    return Json::array({x, 0, z});
}

// An instance of a template under `parent`, turned by `yaw` when it is not 0.
Json Instance(const std::string& id, const std::string& templatePath, const std::string& parent,
              Json position, double yaw = 0, const std::string& name = {}, Json overrides = nullptr)
{
    // Optional keys are left out when they hold nothing: an empty name, a yaw of exactly 0 or null
    // overrides add no key.
    Json entry = Json::object();
    entry["id"] = id;
    entry["template"] = templatePath;
    if (!name.empty())
        entry["name"] = name;
    entry["parent"] = parent;
    entry["position"] = std::move(position);
    if (yaw != 0)
        entry["rotation"] = Json::array({0, yaw, 0});
    if (!overrides.is_null())
        entry["overrides"] = std::move(overrides);
    return entry;
}

std::string Lower(std::string text)
{
    // Only ASCII letters change, whatever the locale, so ids built from kinds do not depend on the
    // machine: "RopeLine" gives "ropeline".
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// ---- reading ----

bool Number(const Json& j, double& out)
{
    if (!j.is_number())
        return false;
    out = j.get<double>();
    // A non-finite value is refused after it has been stored in out, so callers must not use out
    // when this returns false.
    return std::isfinite(out);
}

// [x, y, z] with y ignored (0 on the ground).
bool Ground(const Json& j, double& x, double& z)
{
    double y = 0;
    // The checks run left to right and stop at the first failure, so elements are indexed only
    // once the size is known to be 3. The height is ignored but must still be a finite number.
    return j.is_array() && j.size() == 3 && Number(j[0], x) && Number(j[1], y) && Number(j[2], z);
}
}  // namespace

Json DescriptionToJson(const LevelDescription& level)
{
    Json j = Json::object();
    j["scene"] = level.scene;
    j["approach"] = level.approach;
    j["car_yaw"] = level.carYaw;
    j["attackers"] = Json::array();
    for (const auto& a : level.attackers)
        j["attackers"].push_back(Json::array({a.id, a.kind, Point(a.x, a.z), a.yaw, a.radius}));
    j["bodyguards"] = Json::array();
    for (const auto& g : level.bodyguards)
        j["bodyguards"].push_back(Json::array({g.id, Point(g.x, g.z), g.armed}));
    // Having no sniper is written as no key at all. The reader checks the key whenever it is
    // present, so a null there would be refused.
    if (level.sniper)
        j["sniper"] = *level.sniper;
    j["spectators"] = Json::array();
    // Spectators are flat triples without a height, unlike the nested points of the other lists,
    // and the reader expects the same.
    for (const auto& s : level.spectators)
        j["spectators"].push_back(Json::array({s.x, s.z, s.yaw}));
    j["crowds"] = Json::array();
    for (const auto& c : level.crowds)
        j["crowds"].push_back(Json::array({c.kind, Point(c.x, c.z), c.yaw}));
    j["furniture"] = Json::array();
    for (const auto& f : level.furniture)
        j["furniture"].push_back(Json::array({f.kind, Point(f.x, f.z), f.yaw}));
    return j;
}

std::optional<LevelDescription> DescriptionFromJson(const Json& j, std::string& outError)
{
    // Gives the early exits one form: the message goes to outError and an empty optional comes
    // back. On success outError is left alone.
    auto fail = [&](const std::string& what) -> std::optional<LevelDescription>
    {
        outError = "level table: " + what;
        return std::nullopt;
    };
    if (!j.is_object())
        return fail("not a JSON object");
    LevelDescription level;
    // contains is asked first because operator[] on a const object has no defined result for a
    // missing key.
    if (!j.contains("scene") || !j["scene"].is_string() || j["scene"].get<std::string>().empty())
        return fail("\"scene\" must be a name");
    level.scene = j["scene"].get<std::string>();
    if (!j.contains("approach") || !j["approach"].is_string())
        return fail("\"approach\" must be an approach's name");
    level.approach = j["approach"].get<std::string>();
    if (!j.contains("car_yaw") || !Number(j["car_yaw"], level.carYaw))
        return fail("\"car_yaw\" must be a number");
    auto list = [&](const char* key) -> const Json*
    {
        // Static, because the returned pointer must outlive the call. A missing key reads as an
        // empty list; a key of another type gives nullptr, which the callers turn into an error.
        static const Json EMPTY = Json::array();
        const auto it = j.find(key);
        return it == j.end() ? &EMPTY : (it->is_array() ? &*it : nullptr);
    };
    const Json* attackers = list("attackers");
    if (!attackers)
        return fail("\"attackers\" must be a list");
    for (const Json& a : *attackers)
    {
        LevelDescription::Attacker out;
        // Size and types are settled here because the get calls below would throw on a wrong type.
        // Ground and Number fill out along the way.
        if (!a.is_array() || a.size() != 5 || !a[0].is_string() || !a[1].is_string() ||
            !Ground(a[2], out.x, out.z) || !Number(a[3], out.yaw) || !Number(a[4], out.radius))
            return fail("an attacker must be [id, kind, [x, 0, z], yaw, radius]: " + a.dump());
        out.id = a[0].get<std::string>();
        out.kind = a[1].get<std::string>();
        // SceneDocument uses the kind both as the template's name and as the component's name, so
        // a spelling outside these two stops here.
        if (out.kind != "Gunman" && out.kind != "Thug")
            return fail("attacker '" + out.id + "': kind must be \"Gunman\" or \"Thug\", not \"" + out.kind +
                        "\"");
        level.attackers.push_back(out);
    }
    const Json* guards = list("bodyguards");
    if (!guards)
        return fail("\"bodyguards\" must be a list");
    for (const Json& g : *guards)
    {
        LevelDescription::Guard out;
        if (!g.is_array() || g.size() != 3 || !g[0].is_string() || !Ground(g[1], out.x, out.z) ||
            !g[2].is_boolean())
            return fail("a bodyguard must be [id, [x, 0, z], armed]: " + g.dump());
        out.id = g[0].get<std::string>();
        out.armed = g[2].get<bool>();
        level.bodyguards.push_back(out);
    }
    if (j.contains("sniper"))
    {
        const Json& s = j["sniper"];
        std::vector<double> at(3);
        if (!s.is_array() || s.size() != 3 || !Number(s[0], at[0]) || !Number(s[1], at[1]) ||
            !Number(s[2], at[2]))
            return fail("\"sniper\" must be [x, y, z]");
        level.sniper = at;
    }
    const Json* spectators = list("spectators");
    if (!spectators)
        return fail("\"spectators\" must be a list");
    for (const Json& s : *spectators)
    {
        LevelDescription::Spectator out;
        if (!s.is_array() || s.size() != 3 || !Number(s[0], out.x) || !Number(s[1], out.z) ||
            !Number(s[2], out.yaw))
            return fail("a spectator must be [x, z, yaw]: " + s.dump());
        level.spectators.push_back(out);
    }
    // Both lists share the Placed layout, so one loop reads them and the key picks the target at
    // the end. The kind is taken as any string.
    for (const char* key : {"crowds", "furniture"})
    {
        const Json* placed = list(key);
        if (!placed)
            return fail(std::string("\"") + key + "\" must be a list");
        for (const Json& p : *placed)
        {
            LevelDescription::Placed out;
            if (!p.is_array() || p.size() != 3 || !p[0].is_string() || !Ground(p[1], out.x, out.z) ||
                !Number(p[2], out.yaw))
                return fail(std::string("an entry of \"") + key +
                            "\" must be [kind, [x, 0, z], yaw]: " + p.dump());
            out.kind = p[0].get<std::string>();
            (std::string(key) == "crowds" ? level.crowds : level.furniture).push_back(out);
        }
    }
    return level;
}

Json SceneDocument(const LevelDescription& level)
{
    Json objects = Json::array();
    // The end is written twice with the same value, 30 along z: in the Chunk's field and as the
    // position of the EndPoint object below. Change both together.
    Json chunk = {{"type", "Chunk"}, {"fields", {{"m_endPoint", Json::array({0, 0, 30})}}}};
    objects.push_back({{"id", "root"}, {"name", level.scene}, {"components", Json::array({chunk})}});
    objects.push_back(
        {{"id", "end"}, {"name", "EndPoint"}, {"parent", "root"}, {"position", Json::array({0, 0, 30})}});
    objects.push_back(Instance("ground", "Prefabs/Levels/LevelGround", "root", Json::array({0, 0, 0})));
    objects.push_back(
        Instance("approach", "Prefabs/Levels/Approaches/" + level.approach, "root", Json::array({0, 0, 0})));
    // The car turned about its seat (the motorcade's root); the President's walk is the template's.
    Json motorcadeOverrides = nullptr;
    // With no turn the overrides stay null and the car keeps the placement the template gives it.
    if (level.carYaw != 0)
    {
        // The car's origin is not at the seat, so its offset from the seat has to be rotated by
        // the same yaw as the car. At 90 degrees the offset (-0.2, 1.35) becomes (1.35, 0.2).
        const double angle = level.carYaw * PI / 180.0;
        const double x = CAR_FROM_SEAT_X * std::cos(angle) + CAR_FROM_SEAT_Z * std::sin(angle);
        const double z = -CAR_FROM_SEAT_X * std::sin(angle) + CAR_FROM_SEAT_Z * std::cos(angle);
        motorcadeOverrides = Json::array({{{"path", "Car"},
                                           {"position", Json::array({Round4(x), 0, Round4(z)})},
                                           {"rotation", Json::array({0, level.carYaw, 0})}}});
    }
    objects.push_back(Instance("motorcade", "Prefabs/Levels/Motorcade", "root",
                               Json::array({SEAT_X, 0, SEAT_Z}), 0, {}, motorcadeOverrides));
    // The reference uses the id given to the motorcade instance above and the path leads to the
    // President inside it; renaming the id there breaks the link.
    Json crowdGroup = {{"type", "CrowdGroup"},
                       {"fields", {{"m_president", {{"ref", "motorcade"}, {"path", "President"}}}}}};
    objects.push_back(
        {{"id", "crowd"}, {"name", "Crowd"}, {"parent", "root"}, {"components", Json::array({crowdGroup})}});
    for (size_t i = 0; i < level.spectators.size(); ++i)
    {
        // Id and name come from the place in the list, so removing a spectator renumbers those
        // after it.
        const auto& s = level.spectators[i];
        objects.push_back(Instance("spectator" + std::to_string(i), "Prefabs/Characters/Spectator", "crowd",
                                   Point(s.x, s.z), s.yaw, "Spectator " + std::to_string(i)));
    }
    for (size_t i = 0; i < level.crowds.size(); ++i)
    {
        const auto& c = level.crowds[i];
        objects.push_back(Instance(Lower(c.kind) + std::to_string(i), "Prefabs/Levels/Crowds/" + c.kind,
                                   "crowd", Point(c.x, c.z), c.yaw));
    }
    for (size_t i = 0; i < level.furniture.size(); ++i)
    {
        const auto& f = level.furniture[i];
        // A rope line is both a crowd shape and a piece of furniture: the piece's id steps aside.
        std::string id = Lower(f.kind) + std::to_string(i);
        // Ids end in the list index, so the same kind clashes only at the same index: with
        // "RopeLine" first in both lists, both would be "ropeline0" and the piece becomes
        // "furniture_ropeline0".
        if (i < level.crowds.size() && Lower(level.crowds[i].kind) == Lower(f.kind))
            id = "furniture_" + id;
        objects.push_back(Instance(id, "Prefabs/Levels/Furniture/" + f.kind, "root", Point(f.x, f.z), f.yaw));
    }
    for (const auto& a : level.attackers)
    {
        // The radius is an override of m_radius on the component named after the kind; this is the
        // only field of the attacker's template changed here.
        Json radius = Json::array({{{"component", a.kind}, {"fields", {{"m_radius", a.radius}}}}});
        objects.push_back(Instance(a.id, "Prefabs/Characters/" + a.kind, "root", Point(a.x, a.z), a.yaw, a.id,
                                   std::move(radius)));
    }
    // Being armed is a choice of template, not a field. The table has no yaw for guards, so they
    // pass 0 and get no rotation key.
    for (const auto& g : level.bodyguards)
        objects.push_back(
            Instance(g.id, g.armed ? "Prefabs/Characters/BodyguardArmed" : "Prefabs/Characters/Bodyguard",
                     "root", Point(g.x, g.z), 0, g.id));
    // All three numbers go through, so the sniper keeps his height while ground pieces are put at
    // 0.
    if (level.sniper)
        objects.push_back(
            Instance("sniper", "Prefabs/Characters/Sniper", "root", Json(*level.sniper), 0, "Sniper"));
    return {{"objects", objects}};
}

}  // namespace VXGameplay
