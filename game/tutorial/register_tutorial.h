// Registration of the hold-to-play scene's component types with the content registry.
#pragma once

// Registers OrvakAnimationPlayer, OrvakFTUE, OrvakCompletedEvent, OrvakCanvas,
// OrvakLevelCompleteScreen and UIFollowWorldSpaceObject, with the touch controls and the
// framework UI types they build on. Idempotent; call before the first content load.
void RegisterTutorialTypes();
