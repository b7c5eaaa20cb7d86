// What the executable knows of the game: type registration, the first scene, the hosts.
#pragma once

#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/input_script.h"
#include "engine/runtime/world.h"

namespace guardline
{
// Registers every component, data-asset and record type of every layer (idempotent).
void RegisterAllTypes();
// The scene the game starts from.
std::string FirstSceneName();
// Puts the debug menu over the running game (--debug-menu); false when its template is missing.
bool AddDebugMenu(engine::World& world);
// Loads the first scene now; false when it is missing or unreadable (errors already logged).
bool LoadFirstScene(engine::World& world, const std::string& name);
// Switches the on-screen analytics listing on and gives it its overlay canvas ("DebugPopupCanvas",
// persistent) when the scene has none.
void EnableAnalyticsDebug(engine::World& world);
// World point to screen pixels through the main camera, when there is one.
ScriptPlayer::Projector MainCameraProjector();
// True when this build has a window host and a display can be opened.
bool WindowHostAvailable();
// Runs the window host; returns the exit status. `seed` is the run's random seed (written in a
// recorded play's header).
int RunWindow(engine::World& world, const CommandLine& options, const std::optional<InputScript>& script,
              uint32_t seed);
// Plays `levels` levels from the current one by replaying their solution scripts; returns the
// exit status.
int RunAutoplay(engine::World& world, int levels);

}  // namespace guardline
