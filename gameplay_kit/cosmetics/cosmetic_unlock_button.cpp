#include "gameplay_kit/cosmetics/cosmetic_unlock_button.h"

#include "core/services/nexum.h"
#include "engine/platform/log.h"
#include "gameplay_kit/cosmetics/cosmetic_manager.h"
#include "gameplay_kit/cosmetics/pop_up_cosmetic_unlock.h"
#include "gameplay_kit/economy/simple_bank.h"

namespace VXGameplay
{
void CosmeticUnlockButton::Reflect(engine::TypeBuilder<CosmeticUnlockButton>& b)
{
    b.Field("m_price", &CosmeticUnlockButton::m_price)
        .Field("m_autoClose", &CosmeticUnlockButton::m_autoClose)
        .Binding("UnlockNext", &CosmeticUnlockButton::UnlockNext);
}

std::shared_ptr<CosmeticData> CosmeticUnlockButton::NextLocked() const
{
    CosmeticManager* cosmetics = CosmeticManager::Instance();
    if (!cosmetics)
        return nullptr;
    cosmetics->EnsureConfigured();
    for (const auto& item : cosmetics->GetAllCosmetics())
        if (item && !cosmetics->HasUnlockedCosmetic(item->clientID) &&
            !cosmetics->GetUnlockManager().IsUnlockStored(item->clientID))
            return item;
    return nullptr;
}

bool CosmeticUnlockButton::TryUnlockNext()
{
    if (VXCore::UI::PopUpBase::IsTherePopupActive())
        return false;
    std::shared_ptr<CosmeticData> item = NextLocked();
    if (!item)
    {
        engine::Log::Info("CosmeticUnlockButton: every cosmetic is unlocked");
        return false;
    }
    // The coins taken and the item they buy are written together, when this returns.
    const auto batch = VXCore::Nexum::Core()->BatchSaves();
    SimpleBank* bank = m_price > 0 ? SimpleBank::Instance() : nullptr;
    if (m_price > 0 && (!bank || !bank->Purchase(m_price)))
        return false;
    auto* popUp = VXCore::UI::PopUpBase::ShowPopup<PopUpCosmeticUnlock>(PopUpCosmeticUnlock::PREFAB_NAME);
    if (!popUp)
    {
        // Nothing was shown, so nothing is sold.
        if (bank)
            bank->AddMoney(m_price);
        return false;
    }
    popUp->Config(item, nullptr, m_autoClose, true);
    // A paid item is stored now; the pop-up's award shows it. A free one is only awarded there.
    if (bank)
        CosmeticManager::Instance()->GetUnlockManager().StoreUnlock(item->clientID, true);
    return true;
}
}  // namespace VXGameplay
