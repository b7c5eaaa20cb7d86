// One playable state of a UIAnimator: the state's name and how playback blends the object's
// local position.
#pragma once

#include <string>

#include "engine/content/type_registry.h"

namespace VXCore::UI
{
struct UIAnimState
{
    // The state's name in the state machine.
    std::string animationName;
    // Play relative to the local position the object had when the state was started.
    bool isPositionRelative = false;
    // Blend from the start position to the animated position over the state's first loop.
    bool overrideFirstPosition = false;
    // Cached name hash (engine::Animator::StringToHash); -1 until computed.
    int animationNameHash = -1;

    // The name hash, computed and cached on first use.
    int GetAnimNameHash();

    // Content fields: animationName, isPositionRelative, overrideFirstPosition.
    static void Reflect(engine::TypeBuilder<UIAnimState>& b);
};
}  // namespace VXCore::UI
