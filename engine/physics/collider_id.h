// ColliderId: which registration of a collider a PhysicsWorld's tables hold.
#pragma once

#include <cstdint>

namespace engine
{
// The slot of a registered collider in its PhysicsWorld's tables plus the slot's generation. A
// slot is reused after its collider leaves the world, with the next generation, so an id kept
// from an earlier registration never names the collider that holds the slot now. The default
// (index 0) means "none". Plain value: copy it freely; compare it with ==.
struct ColliderId
{
    uint32_t index1 = 0;      // slot + 1; 0 for none
    uint32_t generation = 0;  // of the slot when the id was handed out

    bool IsNull() const { return index1 == 0; }
    // The slot this id names; only meaningful when !IsNull().
    uint32_t slot() const { return index1 - 1; }
    friend bool operator==(const ColliderId&, const ColliderId&) = default;
};

}  // namespace engine
