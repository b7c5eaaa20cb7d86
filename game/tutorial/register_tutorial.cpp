/*
 * Registers the hold-to-play components with the type registry, after the UI and input types they
 * rely on.
 */
#include "game/tutorial/register_tutorial.h"

#include "core/ui/register_core_ui.h"
#include "engine/content/type_registry.h"
#include "game/tutorial/orvak_animation_player.h"
#include "game/tutorial/orvak_canvas.h"
#include "game/tutorial/orvak_completed_event.h"
#include "game/tutorial/orvak_ftue.h"
#include "game/tutorial/orvak_level_complete_screen.h"
#include "game/tutorial/ui_follow_world_space_object.h"
#include "gameplay_kit/input/register_input.h"

void RegisterTutorialTypes()
{
    // Both calls come first because the components below use types from these groups, such as
    // UIAnimator and TouchArea.
    VXCore::UI::RegisterCoreUiTypes();
    VXGameplay::RegisterInputTypes();
    auto& registry = engine::TypeRegistry::Instance();
    // These calls run again on each use of the function, so repeating it safely depends on the
    // registry accepting a name it already holds.
    registry.RegisterComponent<OrvakAnimationPlayer>("OrvakAnimationPlayer");
    registry.RegisterComponent<OrvakFTUE>("OrvakFTUE");
    registry.RegisterComponent<OrvakCompletedEvent>("OrvakCompletedEvent");
    registry.RegisterComponent<OrvakCanvas>("OrvakCanvas");
    registry.RegisterComponent<OrvakLevelCompleteScreen>("OrvakLevelCompleteScreen");
    registry.RegisterComponent<UIFollowWorldSpaceObject>("UIFollowWorldSpaceObject");
}
