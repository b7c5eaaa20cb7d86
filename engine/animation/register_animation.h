// Registration of the animation part: component types, enums and asset loaders.
#pragma once

namespace engine
{
// Registers Animator and SequencePlayer, their enums, and the ".json" loaders of
// AnimatorController, AnimationClip and Sequence. Idempotent; call before the first world runs.
void RegisterAnimationTypes();
}  // namespace engine
