// Advances every enabled Animator and playing SequencePlayer of a world in the animation phase.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/runtime/world_system.h"

namespace engine
{
class Animator;
class SequencePlayer;

class AnimationSystem final : public WorldSystem
{
public:
    explicit AnimationSystem(World& world) : WorldSystem(world) {}

    // Called by the components from OnEnable and OnDisable/OnDestroy. Safe during OnAnimate
    // (an animator registered meanwhile is first advanced next frame).
    void Register(Animator* animator);
    void Unregister(Animator* animator);
    void Register(SequencePlayer* player);
    void Unregister(SequencePlayer* player);

    // Animators first (in registration order, each with game or real time as its update mode
    // says), then sequence players, which override what the animators wrote.
    void OnAnimate(double deltaTime, double unscaledDeltaTime) override;

    // Number of registered animators (enabled ones on active objects).
    size_t animatorCount() const;

private:
    template <class T>
    static void Compact(std::vector<T*>& list, bool& dirty);

    std::vector<Animator*> m_animators;
    std::vector<SequencePlayer*> m_players;
    bool m_animatorsDirty = false;
    bool m_playersDirty = false;
};

}  // namespace engine
