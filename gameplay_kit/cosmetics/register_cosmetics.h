// Registers the cosmetics types (CosmeticData, CosmeticManager, PopUpCosmeticUnlock,
// CosmeticDisplay, CosmeticUnlockButton) with the content registry. Registers the framework UI types first.
#pragma once

namespace VXGameplay
{
void RegisterCosmeticsTypes();
}
