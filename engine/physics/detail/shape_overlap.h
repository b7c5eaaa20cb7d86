// Exact overlap tests between world shapes, for trigger contacts. Private to engine/physics.
#pragma once

#include <optional>

#include "engine/physics/collider.h"

namespace engine::detail
{
// True when two spheres or capsules touch or overlap (touching counts, as with Bullet's contact
// points at zero distance): the distance of their core segments against the sum of the radii,
// which is what Bullet's algorithms compute for these shapes. Returns nothing when a box is
// involved: Bullet rounds box edges by the collision margin, so boxes are left to its own
// narrowphase to keep their contacts exactly as before.
std::optional<bool> ShapesOverlap(const WorldShape& a, const WorldShape& b);
}  // namespace engine::detail
