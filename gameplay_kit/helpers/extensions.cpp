/*
 * Changes object hierarchies, draws random points from collider shapes and does small numeric
 * conversions. Both SetLayer overloads end in the numeric one, which checks the range before it
 * writes anything and then leaves the descendants to a recursive walk. No state is kept between
 * calls. A bad layer or an empty input range is logged through Debugger and leads to an unchanged
 * object or a fallback value.
 */
#include "gameplay_kit/helpers/extensions.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/debugging/debugger.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/layer_mask.h"
#include "engine/runtime/world.h"

using VXCore::Debugging::Debugger;

namespace
{
void SetLayerRecursive(engine::GameObject& go, int layer, bool includeInactive)
{
    for (engine::Transform* child : go.transform().children())
    {
        engine::GameObject& c = child->gameObject();
        // The skip comes before the recursion, so an inactive child hides its whole subtree,
        // active grandchildren included.
        if (!includeInactive && !c.activeSelf())
            continue;
        c.SetLayer(layer);
        SetLayerRecursive(c, layer, includeInactive);
    }
}
}  // namespace

void TransformExtensions::DestroyAllChildren(engine::Transform& transform)
{
    // Counting down keeps the indices still to be visited valid even if a child were to leave the
    // list during the loop.
    for (int i = transform.childCount() - 1; i >= 0; --i)
        engine::Destroy(&transform.GetChild(i)->gameObject());
}

void TransformExtensions::SetLayer(engine::GameObject& go, int layerNumber, bool includeInactive,
                                   bool withChildren)
{
    if (layerNumber < 0 || layerNumber > 31)
    {
        Debugger::Error("SetLayer: layer " + std::to_string(layerNumber) + " of '" + go.name() +
                        "' is outside 0..31; unchanged");
        return;
    }
    go.SetLayer(layerNumber);
    if (withChildren)
        SetLayerRecursive(go, layerNumber, includeInactive);
}

void TransformExtensions::SetLayer(engine::GameObject& go, std::string_view layerName, bool includeInactive,
                                   bool withChildren)
{
    const int layer = engine::LayerMask::NameToLayer(layerName);
    // A negative index means the name was not found. Stopping here lets the error name the layer
    // text instead of a bare number.
    if (layer < 0)
    {
        Debugger::Error("SetLayer: no layer is named '" + std::string(layerName) + "'; '" + go.name() +
                        "' is unchanged");
        return;
    }
    SetLayer(go, layer, includeInactive, withChildren);
}

engine::Vector3 ColliderExtension::RandomPointInSphere(const engine::SphereCollider& col)
{
    const engine::Transform& t = col.transform();
    const float radius = col.radius() * t.localScale().x;
    return t.position() + engine::Random::InsideUnitSphere() * radius;
}

engine::Vector3 ColliderExtension::RandomPointInBounds(const engine::Bounds& bounds)
{
    const engine::Vector3 lo = bounds.min();
    const engine::Vector3 hi = bounds.max();
    return {engine::Random::Range(lo.x, hi.x), engine::Random::Range(lo.y, hi.y),
            engine::Random::Range(lo.z, hi.z)};
}

float MathHelper::MapFloatUnclamped(float value, float inMin, float inMax, float outMin, float outMax)
{
    // Guards the division below. The comparison is exact, so a very narrow range that is not empty
    // is still mapped.
    if (inMax == inMin)
    {
        Debugger::Error("MapFloat: the input range is empty (inMin == inMax == " + std::to_string(inMin) +
                        "); the result is outMin");
        return outMin;
    }
    // Mapping 0..10 to 100..200 turns 5 into 150, and 15 into 250, as nothing limits the result.
    return (value - inMin) * (outMax - outMin) / (inMax - inMin) + outMin;
}

float MathHelper::MapFloatClamped(float value, float inMin, float inMax, float outMin, float outMax)
{
    const float mapped = MapFloatUnclamped(value, inMin, inMax, outMin, outMax);
    // std::clamp needs its lower bound first, hence the sorting. Mapping 0..10 to 1..0 turns 12
    // into -0.2, which is then limited to 0.
    return std::clamp(mapped, std::min(outMin, outMax), std::max(outMin, outMax));
}

int64_t MathHelper::LongPower(int64_t A, uint64_t n)
{
    // Unsigned arithmetic wraps instead of overflowing into undefined behaviour.
    // Squaring gives the same wrapped product as n single multiplications, in log2(n) steps.
    uint64_t result = 1;
    uint64_t base = static_cast<uint64_t>(A);
    for (; n > 0; n >>= 1)
    {
        // Each set bit of n multiplies in the matching power of A. For 3 to the power 5 (binary
        // 101) the result goes 1, 3, 3, 243 while base goes 3, 9, 81.
        if (n & 1u)
            result *= base;
        base *= base;
    }
    return static_cast<int64_t>(result);
}
