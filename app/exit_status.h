// The exit statuses of the guardline executable, as the README lists them.
#pragma once

namespace guardline
{
inline constexpr int EXIT_NORMAL = 0;
// Autoplay only: a level was lost or did not end in time.
inline constexpr int EXIT_LEVEL_NOT_WON = 1;
inline constexpr int EXIT_BAD_ARGUMENTS = 2;
// A scene, template, asset or script that cannot be read or holds errors.
inline constexpr int EXIT_BAD_CONTENT = 3;
// The game state could not be written at the end of the run.
inline constexpr int EXIT_COULD_NOT_SAVE = 4;
}  // namespace guardline
