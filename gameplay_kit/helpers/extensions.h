// Class-wide helpers for transforms, objects, colliders and numbers.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/math/vector3.h"
#include "engine/physics/bounds.h"
#include "engine/physics/fwd.h"
#include "engine/scene/game_object.h"

class TransformExtensions
{
public:
    // Destroys the object of every child, from the last child to the first (at the end of the frame).
    static void DestroyAllChildren(engine::Transform& transform);
    // Sets the object's layer (0 to 31); with `withChildren` also every object below it, inactive
    // ones only with `includeInactive`. A layer outside 0..31 is reported and nothing changes.
    static void SetLayer(engine::GameObject& go, int layerNumber, bool includeInactive, bool withChildren);
    // The same with the layer found by name; an unknown name is reported and nothing changes.
    static void SetLayer(engine::GameObject& go, std::string_view layerName, bool includeInactive,
                         bool withChildren);
};

class GameObjectExtensions
{
public:
    // The object's own T, else the first T on its ancestors (inactive ones included); nullptr.
    template <class T>
    static T* GetComponentInSelfOrFirstParent(const engine::GameObject& go)
    {
        return go.GetComponentInParent<T>(true);
    }
};

class ColliderExtension
{
public:
    // A uniform random point inside the ball at the collider's object position whose radius is
    // the sphere radius times the object's local x scale.
    static engine::Vector3 RandomPointInSphere(const engine::SphereCollider& col);
    // A point whose coordinates are each drawn uniformly between the box's minimum and maximum.
    static engine::Vector3 RandomPointInBounds(const engine::Bounds& bounds);
};

class MathHelper
{
public:
    // (value - inMin) * (outMax - outMin) / (inMax - inMin) + outMin. An empty input range
    // (inMin == inMax) has no mapping: the result is outMin, and the call is reported.
    static float MapFloatUnclamped(float value, float inMin, float inMax, float outMin, float outMax);
    // The same, limited to the output range (outMin > outMax is a falling range: limited to
    // [outMax, outMin]).
    static float MapFloatClamped(float value, float inMin, float inMax, float outMin, float outMax);
    // A to the power n by n multiplications (wrapping on 64-bit overflow); 1 when n is 0.
    static int64_t LongPower(int64_t A, uint64_t n);
};
