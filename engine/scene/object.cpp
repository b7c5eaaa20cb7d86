/*
 * Resolves a handle's numbers through the current world, giving nullptr when there is none or its
 * serial differs.
 */
#include "engine/scene/object.h"

#include "engine/runtime/world.h"

namespace engine
{
Object::~Object() = default;

namespace detail
{
Object* ResolveHandle(uint32_t worldSerial, uint32_t index, uint32_t generation)
{
    World* w = World::Current();
    if (!w || w->serial() != worldSerial)
        return nullptr;
    return w->Resolve(index, generation);
}
}  // namespace detail
}  // namespace engine
