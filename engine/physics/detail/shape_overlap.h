// Exact overlap tests between world shapes, for trigger contacts. Private to engine/physics.
#pragma once

#include <optional>

#include "engine/physics/collider.h"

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
}  // namespace engine::detail
