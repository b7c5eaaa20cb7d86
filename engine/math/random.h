#pragma once

// The engine's seedable random generator. A xorshift128 generator owned by the engine, so that a
// seed gives the same integer sequence on every platform and standard library (no std::
// distributions). Float results go through float arithmetic and, for the geometric helpers,
// std::sqrt/sin/cos, which are identical across IEEE-754 platforms in practice.
//
// Which generator: the static calls draw from the state bound on the calling thread. A world
// binds its own generator while it is current (engine::World does it), so every world draws
// from its own sequence; with none bound, each thread has a generator of its own. So separate
// threads never share a state, and two simulations on two threads draw the same numbers from
// the same seeds. Before any InitState a thread's generator holds the state of InitState(0);
// hosts seed it at start-up.

#include <cstdint>

#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine
{

// Static access to the one generator.
class Random
{
public:
    // The whole generator state (four 32-bit words, never all zero once seeded).
    struct State
    {
        uint32_t s0 = 0;
        uint32_t s1 = 0;
        uint32_t s2 = 0;
        uint32_t s3 = 0;
    };

    Random() = delete;

    // Reseeds the generator; the same seed always gives the same sequence.
    static void InitState(int seed);
    // The current state, to restore later with SetState (e.g. around a replay).
    static State state();
    // Restores a state returned by state(). An all-zero state is replaced by InitState(0)'s.
    static void SetState(const State& s);

    // Integer in [min, max): max is excluded. Returns min when max <= min.
    static int Range(int min, int max);
    // Float in [min, max]: both bounds can come out. Works with min > max too.
    static float Range(float min, float max);
    // Float in [0, 1], both ends included.
    static float value();
    // Uniform point inside (or on) the unit sphere.
    static Vector3 insideUnitSphere();
    // Uniform point inside (or on) the unit circle.
    static Vector2 insideUnitCircle();
    // Uniform point on the unit sphere's surface.
    static Vector3 onUnitSphere();
    // Uniformly distributed rotation.
    static Quaternion rotation();
    // Same as rotation() (the distribution is already uniform).
    static Quaternion rotationUniform() { return rotation(); }

    // Alias of value(), for code that spells it as a method.
    static float Value() { return value(); }
    // Alias of insideUnitSphere().
    static Vector3 InsideUnitSphere() { return insideUnitSphere(); }

    // The next raw 32-bit output; all other draws are built on it.
    static uint32_t NextUInt();

    // Makes the calling thread draw from `state` (owned by the caller, who keeps it alive while
    // it is bound); nullptr goes back to the thread's own generator. Used by the world.
    static void Bind(State* state);
};

}  // namespace engine
