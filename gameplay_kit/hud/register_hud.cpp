/*
 * Publishes the HUD types to the content type registry under the string names given here, in one
 * pass that runs at most once per registry content.
 */
#include "gameplay_kit/hud/register_hud.h"

#include "engine/content/type_registry.h"
#include "gameplay_kit/hud/counter_widgets.h"
#include "gameplay_kit/hud/simple_palette_manager.h"
#include "gameplay_kit/hud/timer_widget.h"

namespace VXGameplay
{
void RegisterHudTypes()
{
    auto& registry = engine::TypeRegistry::Instance();
    // TimerWidget stands for the whole set: once it is found, nothing below runs again. A type
    // added to this function is therefore registered only if TimerWidget was not yet known when
    // the call was made.
    if (registry.Find(typeid(TimerWidget)))
        return;
    registry.RegisterEnum<TimerWidget::Format>({{"MINUTES_SECONDS", TimerWidget::Format::MINUTES_SECONDS},
                                                {"SECONDS", TimerWidget::Format::SECONDS},
                                                {"SECONDS_PLUS_1", TimerWidget::Format::SECONDS_PLUS_1}});
    // TimeAction is the element type of TimerWidget's m_timeActions field.
    registry.RegisterRecord<TimeAction>("TimeAction");
    registry.RegisterComponent<TimerWidget>("TimerWidget");
    registry.RegisterComponent<CoinWidget>("CoinWidget");
    registry.RegisterComponent<ResourcesWidget>("ResourcesWidget");
    registry.RegisterDataAsset<SimplePaletteScriptable>("SimplePaletteScriptable");
    registry.RegisterComponent<SimplePaletteManager>("SimplePaletteManager");
    registry.RegisterComponent<AndroidAdIcon>("AndroidAdIcon");
    registry.RegisterComponent<VideoEarningsButtons>("VideoEarningsButtons");
}
}  // namespace VXGameplay
