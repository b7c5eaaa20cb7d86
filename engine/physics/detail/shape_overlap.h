// Exact overlap tests between world shapes, for trigger contacts. Private to engine/physics.
#pragma once

#include <optional>

#include "engine/physics/detail/world_shape.h"

namespace engine::detail
{
// Bullet's default collision margin of a box, which it lowers to a tenth of the smallest half
// extent on thin boxes.
constexpr float BOX_MARGIN = 0.04f;

// True when two shapes touch or overlap, as Bullet's narrowphase would report it (touching
// counts, as with its contact points at zero distance), for the pairs it can answer directly:
// spheres and capsules (the distance of their core segments against the sum of the radii, which
// is what Bullet computes for them) and a sphere or capsule against a box (the box rounded by
// its collision margin, as Bullet's convex test sees it) and two boxes when the full boxes are
// apart or their cores (less the margins) overlap. Returns nothing for the pairs in between (two
// boxes whose rounded edges decide) and for shapes so close to a box's surface that only
// Bullet's own solver can say which side they are on: those pairs go to Bullet.
std::optional<bool> ShapesOverlap(const WorldShape& a, const WorldShape& b);
// The same, and with an answer the slack it keeps: while the two shapes together move less than
// that (see RoundCoreMove, BoxMove), ShapesOverlap gives the same answer again (directly or,
// in the band it leaves to Bullet, as Bullet would). 0 where it cannot say.
std::optional<bool> ShapesOverlap(const WorldShape& a, const WorldShape& b, float& outSlack);
// An upper bound of how far any point of a box moved between two syncs of it (rotation and
// change of size included, and its rounded core with it), rounding included.
float BoxMove(const WorldShape& from, const WorldShape& to);
// The slack of two shapes whose world boxes are apart by `gap` (> 0): each box moves at most as
// far as its shape's points, and while they stay apart nothing overlaps.
float BoxGapSlack(const Bounds& a, const Bounds& b, float gap);

// A sphere's or capsule's core segment in world space (both ends at a sphere's centre) and its
// radius: what the direct test of two round shapes reads, computed once per move instead of
// once per pair. `round` is false for boxes; `synced` tells a core made from a shape from the
// default one.
struct RoundCore
{
    Vector3 p = Vector3::zero;
    Vector3 q = Vector3::zero;
    float radius = 0;
    float extent = 0;  // the largest coordinate of either end, in magnitude
    bool round = false;
    bool synced = false;
};
RoundCore RoundCoreOf(const WorldShape& s);
// The squared distance of two cores. ShapesOverlap of two round shapes is this at most
// (a.radius + b.radius)^2: the same answer, bit for bit.
float RoundCoresDistanceSqr(const RoundCore& a, const RoundCore& b);
// An upper bound of how far any point of a round shape, or its surface, moved between two cores
// (each point of a segment moves at most as far as its farther end), rounding included.
float RoundCoreMove(const RoundCore& from, const RoundCore& to);
// A round pair's distance from its overlap test's turning point that rounding cannot hide:
// while the two shapes together move less than this, the test keeps its answer. `gap` is the
// distance of the surfaces (negative: the depth of the overlap), `reach` the sum of the radii.
float RoundPairSlack(const RoundCore& a, const RoundCore& b, float gap, float reach);
}  // namespace engine::detail
