// Street furniture that the characters who run go around: a piece's footprint on the ground (a
// box in the piece's own frame, or a circle) that bodyguards on their routes and thugs running
// at the President keep out of. The one rule of movement the furniture adds: a mover's centre
// stays outside every footprint grown by his body radius; a step that would end inside one is
// taken along the grown footprint's edge instead, at the same length, round the piece's nearer
// way (the way the step leans, or towards the nearer end of the side he met when he comes at it
// head on), and he keeps going round that way until a step is clear again. Shots, the sniper's
// line, the President's walk and pushed spectators are not affected. Deterministic: pieces are
// tested in the order they were enabled, and the way round is decided once per piece met.
#pragma once

#include <vector>

#include "engine/content/type_registry.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/runtime/world_system.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

// How far a mover's centre keeps from a footprint: the characters' body radius.
inline constexpr float OBSTACLE_CLEARANCE = 0.3f;

// On the root of a furniture piece. The footprint follows the piece's position, yaw and scale.
class Obstacle : public engine::Component
{
public:
    // The point nearest to `point` (on the ground plane, its height kept) outside the footprint
    // grown by `clearance`; `point` itself when it is outside already.
    engine::Vector3 PushOut(const engine::Vector3& point, float clearance) const;
    // Whether `point` lies inside the footprint grown by `clearance`.
    bool Contains(const engine::Vector3& point, float clearance) const;
    // The direction along the edge at `edgePoint` (a point on the grown footprint's edge) going
    // round the piece counter-clockwise seen from above for `side` +1, clockwise for -1.
    engine::Vector3 AlongEdge(const engine::Vector3& edgePoint, int side) const;
    // The way round (+1 or -1, see AlongEdge) for a mover meeting the piece at `edgePoint` with
    // a step along `step`: the way the step leans, or, head on, towards the nearer end.
    int WayRound(const engine::Vector3& edgePoint, const engine::Vector3& step) const;

    void OnEnable() override;
    void OnDisable() override;
    // Content fields: m_size, m_radius.
    static void Reflect(engine::TypeBuilder<Obstacle>& b);

    // Footprint width (along the piece's x) and depth (along its z) at scale 1, world units.
    engine::Vector2 m_size{1.0f, 1.0f};
    // Above 0: a round footprint of this radius instead of the box.
    float m_radius = 0.0f;

private:
    // The footprint in the piece's frame: `local` is the point relative to the centre, turned
    // into the piece's axes (x, z); half extents in world units.
    engine::Vector2 ToLocal(const engine::Vector3& point) const;
    engine::Vector2 HalfExtents() const;
    float Reach() const;
    // The outward normal of the footprint at the local point nearest to `local`.
    engine::Vector2 LocalNormal(const engine::Vector2& local) const;
};

// What a mover remembers of the piece he is going round: which one, and which way.
struct Detour
{
    engine::Handle<Obstacle> piece;
    int side = 0;
};

// The enabled obstacles of a world, in the order they were enabled. Present only in worlds that
// have had one (World::FindSystem<Obstacles>()), so movers in a level without furniture pay
// nothing. Main thread of its world.
class Obstacles : public engine::WorldSystem
{
public:
    using WorldSystem::WorldSystem;

    // Where a mover of body radius `clearance` at `from` ends a step meant to end at `to`: `to`
    // when it is clear, else the step taken round the first piece in the way (see the file
    // comment). `ioDetour` carries the way round from one step to the next; it is cleared by a
    // clear step.
    engine::Vector3 Move(const engine::Vector3& from, const engine::Vector3& to, float clearance,
                         Detour& ioDetour) const;
    // `point` pushed out of every obstacle grown by `clearance`; unchanged when clear of all.
    engine::Vector3 KeepOut(const engine::Vector3& point, float clearance) const;
    // Whether any obstacle grown by `clearance` contains `point`.
    bool Blocks(const engine::Vector3& point, float clearance) const;

    void Add(Obstacle* obstacle);
    void Remove(Obstacle* obstacle);
    // The live obstacles, in the order they were enabled.
    std::vector<Obstacle*> All() const;

private:
    std::vector<engine::Handle<Obstacle>> m_obstacles;
};
