// Registers the HUD types (CoinWidget, ResourcesWidget, TimerWidget and its TimeAction record,
// SimplePaletteManager and its palette asset, AndroidAdIcon, VideoEarningsButtons).
#pragma once

namespace VXGameplay
{
void RegisterHudTypes();
}
