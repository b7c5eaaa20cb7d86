// Registration of the kit's touch controls with the content registry.
#pragma once

namespace VXGameplay
{
// Registers TouchArea, SwipeDetector and InfinityControls and the names of their enumerations.
// Idempotent; call before the first content load.
void RegisterInputTypes();
}  // namespace VXGameplay
