// Systems that plug into a world's frame loop (physics, animation, UI events, audio, HTTP).
#pragma once

#include "engine/runtime/fwd.h"
#include "engine/scene/fwd.h"

namespace engine
{
// A per-world service with hooks in the frame phases. Created on first use by
// World::GetSystem<T>() (T must be constructible from World&) and destroyed with the world,
// in reverse order of creation, after every object is gone.
class WorldSystem
{
public:
    explicit WorldSystem(World& world) : m_world(world) {}
    WorldSystem(const WorldSystem&) = delete;
    WorldSystem& operator=(const WorldSystem&) = delete;
    virtual ~WorldSystem() = default;

    // Phase 1, after scene loads; also where queued completions (HTTP) are delivered.
    virtual void OnFrameStart() {}
    // Phase 2, after the pointer state of the frame is known (UI event delivery).
    virtual void OnInput() {}
    // Phase 3, once per fixed step, after every FixedUpdate (physics step, trigger contacts).
    virtual void OnFixedStep(double /*fixedDeltaTime*/) {}
    // Phase 7: advance by the scaled frame time (animation, audio playback).
    virtual void OnAnimate(double /*deltaTime*/, double /*unscaledDeltaTime*/) {}
    // Phase 9, window host only.
    virtual void OnRender() {}
    // Phase 10, before deferred destructions complete.
    virtual void OnFrameEnd() {}

    World& world() const { return m_world; }

private:
    World& m_world;
};

}  // namespace engine
