/*
 * Draws a random level from a recipe and a seed and returns it as a LevelDescription. ProposeLevel
 * places attackers, the sniper, bodyguards, blocking furniture, the crowd, onlookers and decor in
 * that order, because later steps test their spots against the Layout filled by earlier ones. All
 * random values come from one Draws stream, so a draw added or removed in one step changes what
 * follows for the same seed. Attackers and bodyguards keep their last try when no spot fits, while
 * other pieces are dropped. The recipe functions convert recipes to and from JSON.
 */
#include "game/levels/level_generator.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace VXGameplay
{
namespace
{
using engine::Json;

constexpr double PI = 3.14159265358979323846;

// splitmix64: the same sequence on every platform.
class Draws
{
public:
    // The constant is mixed in so that seed 0 does not start the state at 0.
    explicit Draws(uint64_t seed) : m_state(seed ^ 0xD1B54A32D192ED03ull) {}
    uint64_t Next()
    {
        // The state only steps by a fixed odd amount; the scrambling works on a copy. Unsigned
        // overflow wraps by definition and is relied on here.
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi).
    double Range(double lo, double hi)
    {
        // The top 53 bits fit a double without rounding, and the factor 2^-53 scales them to a
        // fraction below 1.
        return lo + (hi - lo) * static_cast<double>(Next() >> 11) * 0x1.0p-53;
    }
    // Uniform in [0, count).
    int Below(int count) { return count <= 1 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(count)); }
    // The draw can be 0 but not 1, so p = 0 gives false and p = 1 gives true.
    bool Chance(double p) { return Range(0, 1) < p; }
    double Side() { return Chance(0.5) ? 1.0 : -1.0; }

private:
    uint64_t m_state;
};

struct P
{
    double x = 0, z = 0;
};
double Dist(P a, P b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}
double R2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// Distance from `p` to the President's walk (start to seat).
double FromWalk(P p)
{
    const P a{PRESIDENT_START_X, PRESIDENT_START_Z};
    const P b{SEAT_X, SEAT_Z};
    const double dx = b.x - a.x, dz = b.z - a.z;
    // t is the share of the walk at which p projects, clamped so that spots beyond either end
    // measure to that end. For p = (0, -2.6) t is negative, becomes 0, and the distance is 3.6 to
    // the start at (0, 1).
    const double t = std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / (dx * dx + dz * dz), 0.0, 1.0);
    return Dist(p, {a.x + dx * t, a.z + dz * t});
}

// Footprints of the street furniture (half width, half depth): the templates' Obstacle fields.
struct Piece
{
    const char* kind;
    double halfX, halfZ;
};
constexpr Piece BLOCKING[] = {
    {"Planter", 0.45, 0.45}, {"Bench", 0.8, 0.25}, {"Barrier", 1.0, 0.3}, {"RopeLine", 1.55, 0.05}};
constexpr Piece DECOR[] = {
    {"Bollard", 0.12, 0.12}, {"LampPost", 0.06, 0.06}, {"Bench", 0.8, 0.25}, {"Planter", 0.45, 0.45}};
double Reach(const Piece& piece)
{
    // Radius of the circle around the footprint's corners, so clearances built on it hold at
    // whatever yaw the piece gets.
    return std::hypot(piece.halfX, piece.halfZ);
}

// Yaw (degrees, the engine's: 90 faces +x) of a facing along (dx, dz).
double YawOf(double dx, double dz)
{
    // The x part goes first, so the angle is measured from +z: (0, 1) gives 0 and (1, 0) gives 90.
    return std::atan2(dx, dz) * 180.0 / PI;
}

// What is placed so far, to keep new pieces clear of it.
struct Layout
{
    // The attackers' position, yaw, radius and gunman flag are parallel lists: one index means one
    // attacker, so all four must be pushed together.
    std::vector<P> attackers;
    std::vector<double> attackerYaw, attackerRadius;
    std::vector<bool> gunman;
    std::vector<P> guards;
    std::vector<std::pair<P, double>> furniture;  // centre, reach
    std::vector<P> spectators;

    // Whether a bodyguard at `p` stands in front of a gunman, inside his reach (he would be
    // shot before the level starts).
    bool InSight(P p) const
    {
        for (size_t i = 0; i < attackers.size(); ++i)
        {
            if (!gunman[i])
                continue;
            const double d = Dist(p, attackers[i]);
            // Half a unit of margin beyond the radius still counts as within reach.
            if (d >= attackerRadius[i] + 0.5)
                continue;
            const double yaw = attackerYaw[i] * PI / 180.0;
            // Cosine of the angle between the gunman's facing and the direction to p. The floor
            // under d avoids a division by zero when p is on the gunman himself.
            const double dot =
                ((p.x - attackers[i].x) * std::sin(yaw) + (p.z - attackers[i].z) * std::cos(yaw)) /
                std::max(d, 1e-6);
            // 0.8 is a cone of about 37 degrees either side. A gunman at (3, 5) with yaw -90 and
            // radius 3.4 sees (1, 5), where the cosine is 1, but not (3, 7), where it is 0.
            if (dot >= 0.8)
                return true;
        }
        return false;
    }
    double FromAll(P p) const
    {
        double best = 1e9;
        for (const P& a : attackers)
            best = std::min(best, Dist(p, a));
        for (const P& g : guards)
            best = std::min(best, Dist(p, g));
        for (const P& s : spectators)
            best = std::min(best, Dist(p, s));
        // The two ends of the walk count as occupied, so the result is a real distance even when
        // nothing is placed yet.
        best = std::min(best, Dist(p, {PRESIDENT_START_X, PRESIDENT_START_Z}));
        best = std::min(best, Dist(p, {SEAT_X, SEAT_Z}));
        return best;
    }
    double FromFurniture(P p) const
    {
        double best = 1e9;
        // Measured to the edge of the piece's circle, so it is negative inside one. With no
        // furniture the huge starting value passes the clearance tests.
        for (const auto& [centre, reach] : furniture)
            best = std::min(best, Dist(p, centre) - reach);
        return best;
    }
};

double FromSegment(P p, P a, P b)
{
    const double dx = b.x - a.x, dz = b.z - a.z;
    // a and b must differ, since the squared length is the divisor. Clamping keeps the nearest
    // point on the segment.
    const double t = std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / (dx * dx + dz * dz), 0.0, 1.0);
    return Dist(p, {a.x + dx * t, a.z + dz * t});
}

// Distance from `p` to the ground the sniper's line sweeps as the President walks: the triangle
// of the tower, the President's start and the seat (0 inside).
double FromSniperSweep(P p, P sniper)
{
    const P a{PRESIDENT_START_X, PRESIDENT_START_Z};
    const P b{SEAT_X, SEAT_Z};
    auto cross = [](P o, P u, P v) { return (u.x - o.x) * (v.z - o.z) - (u.z - o.z) * (v.x - o.x); };
    // Each value tells on which side of one edge p lies; p is inside when all three agree. Both
    // signs are accepted because the triangle's winding flips with the side of the road the tower
    // stands on. A zero, p on an edge line, agrees with either.
    const double c1 = cross(sniper, a, p), c2 = cross(a, b, p), c3 = cross(b, sniper, p);
    if ((c1 >= 0 && c2 >= 0 && c3 >= 0) || (c1 <= 0 && c2 <= 0 && c3 <= 0))
        return 0;
    return std::min({FromSegment(p, sniper, a), FromSegment(p, a, b), FromSegment(p, b, sniper)});
}

// Distance from `p` to a thug's run: from where he stands to the nearest point of the walk.
double FromThugRun(P p, P thug)
{
    const P a{PRESIDENT_START_X, PRESIDENT_START_Z};
    const P b{SEAT_X, SEAT_Z};
    const double dx = b.x - a.x, dz = b.z - a.z;
    // The run ends where the thug projects onto the walk, so it is the shortest way from him to
    // the President's path.
    const double t = std::clamp(((thug.x - a.x) * dx + (thug.z - a.z) * dz) / (dx * dx + dz * dz), 0.0, 1.0);
    return FromSegment(p, thug, {a.x + dx * t, a.z + dz * t});
}
}  // namespace

std::optional<std::pair<double, double>> FurnitureFootprint(const std::string& kind)
{
    auto find = [&kind](const auto& table) -> const Piece*
    {
        for (const Piece& piece : table)
            if (kind == piece.kind)
                return &piece;
        return nullptr;
    };
    // A kind listed in both tables, such as "Bench", has the same measures in each, so the search
    // order does not matter. Keep them equal when editing one.
    const Piece* piece = find(BLOCKING);
    if (!piece)
        piece = find(DECOR);
    if (!piece)
        return std::nullopt;
    return std::pair{piece->halfX, piece->halfZ};
}

const std::vector<std::string>& ApproachNames()
{
    // ProposeLevel picks by index, so adding or reordering names changes which approach a seed
    // gives. The names also complete the template path in SceneDocument.
    static const std::vector<std::string> NAMES = {"Plaza", "HotelEntrance", "StadiumGate", "StreetCorner",
                                                   "Park",  "CityHall",      "Station"};
    return NAMES;
}

void LevelRecipe::Reflect(engine::TypeBuilder<LevelRecipe>& b)
{
    // The keys "armed", "spare" and "furniture" differ from the member names. RecipeToJson and
    // RecipeFromJson use the same keys, so a new field has to be added in all three.
    b.Field("gunmen", &LevelRecipe::gunmen)
        .Field("thugs", &LevelRecipe::thugs)
        .Field("sniper", &LevelRecipe::sniper)
        .Field("armed", &LevelRecipe::armedGuards)
        .Field("spare", &LevelRecipe::spareGuards)
        .Field("crowd", &LevelRecipe::crowd)
        .Field("furniture", &LevelRecipe::blockingFurniture);
}

Json RecipeToJson(const LevelRecipe& r)
{
    return {{"gunmen", r.gunmen},
            {"thugs", r.thugs},
            {"sniper", r.sniper},
            {"armed", r.armedGuards},
            {"spare", r.spareGuards},
            {"crowd", r.crowd},
            {"furniture", r.blockingFurniture}};
}

std::optional<LevelRecipe> RecipeFromJson(const Json& j, std::string& outError)
{
    if (!j.is_object())
    {
        outError = "recipe: not a JSON object";
        return std::nullopt;
    }
    // Missing keys leave the recipe's default values in place.
    LevelRecipe r;
    struct IntField
    {
        const char* key;
        int* value;
        int max;
    };
    for (const IntField& f : {IntField{"gunmen", &r.gunmen, 4}, IntField{"thugs", &r.thugs, 3},
                              IntField{"armed", &r.armedGuards, 3}, IntField{"spare", &r.spareGuards, 2},
                              IntField{"furniture", &r.blockingFurniture, 4}})
    {
        if (!j.contains(f.key))
            continue;
        // The type is checked before the value is read, so 2.0 is refused along with text. The
        // limits are inclusive.
        if (!j[f.key].is_number_integer() || j[f.key].get<int>() < 0 || j[f.key].get<int>() > f.max)
        {
            outError = std::string("recipe: \"") + f.key + "\" must be a whole number from 0 to " +
                       std::to_string(f.max);
            return std::nullopt;
        }
        *f.value = j[f.key].get<int>();
    }
    for (auto [key, value] : {std::pair{"sniper", &r.sniper}, std::pair{"crowd", &r.crowd}})
    {
        if (!j.contains(key))
            continue;
        // Numbers do not pass as flags: 0 or 1 is an error.
        if (!j[key].is_boolean())
        {
            outError = std::string("recipe: \"") + key + "\" must be true or false";
            return std::nullopt;
        }
        *value = j[key].get<bool>();
    }
    // The written form doubles as the list of known keys, so a misspelt "gunman" is reported
    // instead of leaving the default in silence.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!RecipeToJson(r).contains(it.key()))
        {
            outError = "recipe: unknown key \"" + it.key() + "\"";
            return std::nullopt;
        }
    return r;
}

LevelDescription ProposeLevel(const LevelRecipe& recipeIn, uint64_t seed, const std::string& scene)
{
    LevelRecipe recipe = recipeIn;
    // A recipe without threats becomes one gunman; this is why a copy is changed and the caller's
    // recipe stays as given.
    if (recipe.gunmen + recipe.thugs == 0 && !recipe.sniper)
        recipe.gunmen = 1;
    Draws draw(seed);
    LevelDescription level;
    level.scene = scene;
    level.approach =
        ApproachNames()[static_cast<size_t>(draw.Below(static_cast<int>(ApproachNames().size())))];
    level.carYaw = std::round(draw.Range(-22, 22));
    Layout layout;

    // Attackers on both sides of the road, facing it, their areas reaching the President's walk.
    auto placeAttacker = [&](const std::string& kind, int index)
    {
        const bool isGunman = kind == "Gunman";
        P at;
        double side = 1;
        // Up to 200 tries for a spot at least 1.9 from the other attackers. If all fail, the last
        // one is used, so the number of attackers holds while the spacing may not.
        for (int attempt = 0; attempt < 200; ++attempt)
        {
            side = draw.Side();
            at = {side * draw.Range(2.4, isGunman ? 4.2 : 4.4),
                  draw.Range(isGunman ? 3.2 : 4.0, isGunman ? 9.6 : 9.0)};
            bool clear = true;
            for (const P& other : layout.attackers)
                clear = clear && Dist(at, other) >= 1.9;
            if (clear)
                break;
        }
        // Rounded before the distance to the walk is taken, so the radius fits the coordinates
        // stored in the level.
        at = {R2(at.x), R2(at.z)};
        // An attacker at positive x faces -x (-90) and one at negative x faces +x, give or take 25
        // degrees.
        const double yaw = std::round((side > 0 ? -90.0 : 90.0) + draw.Range(-25, 25));
        const double reach = FromWalk(at);
        // The distance to the walk plus a small surplus, held within limits and rounded to tenths.
        // A gunman at (3, 5) is about 2.91 from the walk; with a surplus of 0.5 his radius is 3.4.
        const double radius =
            std::round(std::clamp(reach + draw.Range(isGunman ? 0.2 : 0.4, isGunman ? 0.9 : 1.2),
                                  isGunman ? 2.6 : 3.0, isGunman ? 4.2 : 5.0) *
                       10.0) /
            10.0;
        const std::string id = (isGunman ? "gunman" : "thug") + std::to_string(index);
        level.attackers.push_back({id, kind, at.x, at.z, yaw, radius});
        layout.attackers.push_back(at);
        layout.attackerYaw.push_back(yaw);
        layout.attackerRadius.push_back(radius);
        layout.gunman.push_back(isGunman);
    };
    for (int i = 0; i < recipe.gunmen; ++i)
        placeAttacker("Gunman", i);
    for (int i = 0; i < recipe.thugs; ++i)
        placeAttacker("Thug", i);
    P sniper;
    if (recipe.sniper)
    {
        sniper = {draw.Side() * 4.5, R2(draw.Range(11.2, 12.6))};
        // Only x and z take part in the layout tests; the height 2.4 goes straight into the table.
        level.sniper = std::vector<double>{sniper.x, 2.4, sniper.z};
    }

    // Bodyguards: one per threat, most near the threat they are meant for, some anywhere, and
    // the spares anywhere; none on the road, in a gunman's sight, where the sniper's line sweeps
    // or on a thug's run (standing there, a bodyguard would do the work without being sent).
    const int threats = recipe.gunmen + recipe.thugs + (recipe.sniper ? 1 : 0);
    const int guards = std::max(threats + recipe.spareGuards, 1);
    for (int i = 0; i < guards; ++i)
    {
        P near{0, 5};
        // Spare guards have an index past the threats, so they are placed anywhere and use up no
        // draw here.
        const bool placedNear = i < threats && draw.Chance(0.6);
        // Guard i goes with attacker i, gunmen first, and the last threat is the sniper. Two
        // gunmen, a thug and a sniper make four threats: guards 0 to 2 look near the attackers and
        // guard 3 near the middle of the line from the tower to the President's start.
        if (i < static_cast<int>(layout.attackers.size()))
            near = layout.attackers[static_cast<size_t>(i)];
        else if (recipe.sniper && i == threats - 1)
            near = {(sniper.x + PRESIDENT_START_X) / 2, (sniper.z + PRESIDENT_START_Z) / 2};
        P at;
        bool found = false;
        for (int attempt = 0; attempt < 400 && !found; ++attempt)
        {
            // If 200 tries near the threat find nothing, the other 200 search the whole area.
            if (placedNear && attempt < 200)
            {
                const double angle = draw.Range(0, 2 * PI);
                const double distance = draw.Range(2.2, 5.0);
                at = {near.x + std::sin(angle) * distance, near.z + std::cos(angle) * distance};
            }
            else
                at = {draw.Range(-4.9, 4.9), draw.Range(-0.3, 11.2)};
            // Rounded before the tests, so the spot that passes is exactly the one stored.
            at = {R2(at.x), R2(at.z)};
            // The bounds are repeated because a spot near a threat can fall outside them.
            found = at.x >= -4.9 && at.x <= 4.9 && at.z >= -0.3 && at.z <= 11.2 && FromWalk(at) >= 1.1 &&
                    layout.FromAll(at) >= 1.5 && !layout.InSight(at) &&
                    (!recipe.sniper || FromSniperSweep(at, sniper) >= 0.9);
            // Gunmen have no run and are skipped; each thug's path must be at least 1.0 away.
            for (size_t a = 0; a < layout.attackers.size() && found; ++a)
                found = layout.gunman[a] || FromThugRun(at, layout.attackers[a]) >= 1.0;
        }
        // The first guards are the armed ones. Asking for more armed guards than there are arms
        // them all and adds none. After 400 failed tries the last spot is kept.
        level.bodyguards.push_back({"guard" + std::to_string(i), at.x, at.z, i < recipe.armedGuards});
        layout.guards.push_back(at);
    }

    // Furniture across the way of a bodyguard to an attacker, turned across it; clear of the
    // walk, of every character and of the other pieces.
    for (int k = 0; k < recipe.blockingFurniture && !layout.attackers.empty(); ++k)
    {
        for (int attempt = 0; attempt < 200; ++attempt)
        {
            const Piece& piece = BLOCKING[draw.Below(static_cast<int>(std::size(BLOCKING)))];
            // There is at least one guard, and the loop above does not run without attackers, so
            // neither list is indexed while empty.
            const P from =
                layout.guards[static_cast<size_t>(draw.Below(static_cast<int>(layout.guards.size())))];
            const P to =
                layout.attackers[static_cast<size_t>(draw.Below(static_cast<int>(layout.attackers.size())))];
            // The middle stretch of the way: from (2, 2) to (4, 8) with t = 0.5 the piece goes to
            // (3, 5).
            const double t = draw.Range(0.35, 0.65);
            const P at{R2(from.x + (to.x - from.x) * t), R2(from.z + (to.z - from.z) * t)};
            // Ways shorter than 2.4 leave no room for a piece. FromFurniture already takes off the
            // other piece's reach, so adding this one's leaves a gap of 0.4 between the two
            // circles.
            if (Dist(from, to) < 2.4 || FromWalk(at) < Reach(piece) + 0.5 ||
                layout.FromAll(at) < Reach(piece) + 0.5 || layout.FromFurniture(at) < Reach(piece) + 0.4)
                continue;
            // The piece's long side across the way.
            const double yaw = std::round(YawOf(to.x - from.x, to.z - from.z) + 90.0);
            level.furniture.push_back({piece.kind, at.x, at.z, yaw});
            layout.furniture.emplace_back(at, Reach(piece));
            // One piece per round; a round whose 200 tries all fail adds nothing, so the level may
            // have fewer pieces than the recipe asks for.
            break;
        }
    }

    // The crowd: lining the walk close by, or a shape out of the way, and a few onlookers.
    if (recipe.crowd)
    {
        const int sides = draw.Chance(0.5) ? 2 : 1;
        const double firstSide = draw.Side();
        for (int s = 0; s < sides; ++s)
        {
            const double side = s == 0 ? firstSide : -firstSide;
            const double x = side * draw.Range(1.3, 1.7);
            double z = draw.Range(2.4, 3.6);
            const int count = 3 + draw.Below(2);
            for (int i = 0; i < count; ++i, z += 1.2)
            {
                const P at{R2(x), R2(z)};
                // A blocked place is left empty and z still moves on by 1.2, so the rest of the
                // row keeps its spacing. The row's own neighbours, 1.2 apart, pass the 0.9 test.
                if (layout.FromAll(at) < 0.9 || layout.FromFurniture(at) < 0.5)
                    continue;
                level.spectators.push_back({at.x, at.z, side > 0 ? -90.0 : 90.0});
                layout.spectators.push_back(at);
            }
        }
    }
    else
    {
        static const char* const SHAPES[] = {"RopeLine", "Queue", "Cluster"};
        const std::string shape = SHAPES[draw.Below(3)];
        // The rope line goes behind the President's start, the other shapes to the side of it near
        // the start.
        const P at = shape == "RopeLine"
                         ? P{R2(draw.Range(-1.5, 1.5)), -2.6}
                         : P{R2(draw.Side() * draw.Range(4.0, 4.6)), R2(draw.Range(-1.5, 0.5))};
        // One try only; if the spot is taken the level gets no crowd shape.
        if (layout.FromAll(at) >= 1.8 && layout.FromFurniture(at) >= 1.0)
            level.crowds.push_back({shape, at.x, at.z, shape == "RopeLine" ? 0.0 : (at.x > 0 ? 0.0 : 180.0)});
    }
    const int onlookers = draw.Below(4);
    for (int i = 0; i < onlookers; ++i)
    {
        const double side = draw.Side();
        const P at{R2(side * draw.Range(4.2, 4.6)), R2(draw.Range(1.0, 10.5))};
        // Onlookers get one try as well, so the number drawn, 0 to 3, is an upper limit.
        if (layout.FromAll(at) < 1.5 || layout.FromFurniture(at) < 0.6 || layout.InSight(at))
            continue;
        level.spectators.push_back({at.x, at.z, std::round((side > 0 ? -90.0 : 90.0) + draw.Range(-20, 20))});
        layout.spectators.push_back(at);
    }
    // A piece or two of street furniture out of the way, for the look of the street.
    const int decor = 1 + draw.Below(2);
    for (int i = 0; i < decor; ++i)
    {
        const Piece& piece = DECOR[draw.Below(static_cast<int>(std::size(DECOR)))];
        const P at{R2(draw.Side() * draw.Range(2.0, 5.2)), R2(draw.Range(-1.0, 11.0))};
        // Decor keeps a wider berth of the walk and of characters than blocking pieces do, and a
        // piece that fails is dropped without another try.
        if (FromWalk(at) < Reach(piece) + 0.8 || layout.FromAll(at) < Reach(piece) + 1.0 ||
            layout.FromFurniture(at) < Reach(piece) + 0.6)
            continue;
        // Quarter turns from 0 to 360. Rounding gives 0 and 4 half a share each, and both are the
        // same facing, so the four facings are equally likely.
        level.furniture.push_back({piece.kind, at.x, at.z, std::round(draw.Range(0, 4)) * 90.0});
        layout.furniture.emplace_back(at, Reach(piece));
    }
    return level;
}

}  // namespace VXGameplay
