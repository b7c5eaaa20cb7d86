// Ray casts and global settings of the current world's physics, in the spirit of a commercial
// engine's static Physics API. Every call acts on World::Current()'s PhysicsWorld (created on
// first use); with no current world, queries hit nothing.
#pragma once

#include <optional>
#include <vector>

#include "engine/math/mathf.h"
#include "engine/math/ray.h"
#include "engine/math/vector3.h"
#include "engine/physics/fwd.h"
#include "engine/scene/fwd.h"

namespace engine
{
// Whether a query hits trigger colliders.
enum class QueryTriggerInteraction
{
    UseGlobal,  // Physics::queriesHitTriggers() decides (true by default)
    Ignore,
    Collide
};

// One ray hit. The pointers stay valid until the end of the frame (destruction is deferred).
struct RaycastHit
{
    Vector3 point = Vector3::zero;   // world-space entry point
    Vector3 normal = Vector3::zero;  // surface normal there (unit, world space)
    float distance = 0;              // from the ray origin, metres
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's attached body, or nullptr
    Transform* transform = nullptr;  // the body's transform, else the collider's
};

// How far two colliders penetrate each other (see Physics::ComputePenetration).
struct Penetration
{
    Vector3 direction = Vector3::zero;  // unit, world space: the way to move the first collider out
    float distance = 0;                 // how far to move it (metres, > 0)
};

class Physics
{
public:
    // Layer 2 ("Ignore Raycast") as a mask bit.
    static constexpr int IGNORE_RAYCAST_LAYER = 1 << 2;
    // Every layer but "Ignore Raycast": the default of every query.
    static constexpr int DEFAULT_RAYCAST_LAYERS = ~IGNORE_RAYCAST_LAYER;
    static constexpr int ALL_LAYERS = ~0;

    // Nearest hit along the ray within maxDistance on the layers of layerMask. A collider the ray
    // starts inside is not hit; disabled colliders and inactive objects never are. Sees colliders
    // moved since the last step. Cost: a broadphase walk plus an exact test per candidate.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& outHit,
                        float maxDistance = Mathf::Infinity, int layerMask = DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
                        int layerMask = DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& outHit, float maxDistance = Mathf::Infinity,
                        int layerMask = DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, float maxDistance = Mathf::Infinity,
                        int layerMask = DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every hit along the ray (one per collider), nearest first.
    static std::vector<RaycastHit> RaycastAll(
        const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
        int layerMask = DEFAULT_RAYCAST_LAYERS,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(
        const Ray& ray, float maxDistance = Mathf::Infinity, int layerMask = DEFAULT_RAYCAST_LAYERS,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Gravity of the current world (m/s^2), (0, -9.81, 0) by default.
    static Vector3 gravity();
    static void SetGravity(const Vector3& gravity);
    // Whether queries with UseGlobal hit triggers (true by default).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    // Pushes transforms moved since the last step into the broadphase now (queries do it
    // themselves; cheap when nothing moved).
    static void SyncTransforms();

    // The penetration of two colliders as their transforms place them now (enabled or not, in a
    // world or not): moving `a` by distance along direction separates them. Nothing when they
    // are apart or only touch. Layers and trigger flags are ignored; box edges and corners are
    // rounded by Bullet's collision margin (at most 4 cm), as in contacts. Cost: one convex
    // penetration solve (GJK, then EPA when they overlap).
    static std::optional<Penetration> ComputePenetration(const Collider& a, const Collider& b);
};

}  // namespace engine
