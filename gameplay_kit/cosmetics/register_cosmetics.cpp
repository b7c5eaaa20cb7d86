/*
 * Makes the cosmetics types known to the content registry under the names that content uses.
 */
#include "gameplay_kit/cosmetics/register_cosmetics.h"

#include "core/ui/register_core_ui.h"
#include "engine/content/type_registry.h"
#include "gameplay_kit/cosmetics/cosmetic_display.h"
#include "gameplay_kit/cosmetics/cosmetic_manager.h"
#include "gameplay_kit/cosmetics/cosmetic_unlock_button.h"
#include "gameplay_kit/cosmetics/pop_up_cosmetic_unlock.h"

namespace VXGameplay
{
void RegisterCosmeticsTypes()
{
    auto& registry = engine::TypeRegistry::Instance();
    // The manager's entry stands for the whole set, so a repeated call returns without registering
    // anything twice.
    if (registry.Find(typeid(CosmeticManager)))
        return;
    // PopUpCosmeticUnlock reflects the framework's PopUpBase as its base, so the framework's types
    // go in first.
    VXCore::UI::RegisterCoreUiTypes();
    registry.RegisterDataAsset<CosmeticData>("CosmeticData");
    registry.RegisterComponent<CosmeticManager>("CosmeticManager");
    registry.RegisterComponent<PopUpCosmeticUnlock>("PopUpCosmeticUnlock");
    registry.RegisterComponent<CosmeticDisplay>("CosmeticDisplay");
    registry.RegisterComponent<CosmeticUnlockButton>("CosmeticUnlockButton");
}
}  // namespace VXGameplay
