/*
 * Makes the touch controls and their enumeration names known to the content registry.
 */
#include "gameplay_kit/input/register_input.h"

#include "engine/content/type_registry.h"
#include "gameplay_kit/input/infinity_controls.h"
#include "gameplay_kit/input/swipe_detector.h"
#include "gameplay_kit/input/touch_area.h"

namespace VXGameplay
{
void RegisterInputTypes()
{
    // There is no early return here, so a repeated call performs each registration again and
    // relies on the registry to accept that.
    auto& registry = engine::TypeRegistry::Instance();
    // MoveInDirection multiplies by these values, so they must stay 1 and -1.
    registry.RegisterEnum<InfinityControls::Direction>(
        {{"NON_INVERT", InfinityControls::Direction::NON_INVERT},
         {"INVERT", InfinityControls::Direction::INVERT}});
    registry.RegisterEnum<TouchArea::PressType>(
        {{"DOWN", TouchArea::PressType::DOWN}, {"UP", TouchArea::PressType::UP}});
    registry.RegisterComponent<TouchArea>("TouchArea");
    registry.RegisterComponent<SwipeDetector>("SwipeDetector");
    registry.RegisterComponent<InfinityControls>("InfinityControls");
}
}  // namespace VXGameplay
