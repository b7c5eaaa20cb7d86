/*
 * Presents one cosmetic and, however the pop-up is closed, asks CosmeticManager to unlock and
 * equip it. Config has to run first: both the close button and the timed routine use the item and
 * award flag it keeps, and without them close with no award. The close callback runs on the timed
 * path only.
 */
#include "gameplay_kit/cosmetics/pop_up_cosmetic_unlock.h"

#include "gameplay_kit/cosmetics/cosmetic_manager.h"

namespace VXGameplay
{
void PopUpCosmeticUnlock::Reflect(engine::TypeBuilder<PopUpCosmeticUnlock>& b)
{
    b.Base<VXCore::UI::PopUpBase>()
        .Field("m_displayImage", &PopUpCosmeticUnlock::m_displayImage)
        .Field("m_displayName", &PopUpCosmeticUnlock::m_displayName)
        .Binding("OnCloseButtonPressed", &PopUpCosmeticUnlock::OnCloseButtonPressed);
}

void PopUpCosmeticUnlock::Config(std::shared_ptr<CosmeticData> unlockData,
                                 std::function<void()> closeCallback, bool autoClose, bool awardOnClose)
{
    m_unlockData = std::move(unlockData);
    m_closeCallback = std::move(closeCallback);
    m_autoAwardUnlock = awardOnClose;
    if (engine::Image* image = m_displayImage.Get(); image && m_unlockData)
        ShowCosmeticPicture(*image, *m_unlockData);
    if (engine::Text* name = m_displayName.Get(); name && m_unlockData)
        name->SetText(m_unlockData->localKey);
    if (autoClose)
        StartRoutine(AutoClose_CR());
}

engine::Routine PopUpCosmeticUnlock::AutoClose_CR()
{
    co_await engine::WaitForSeconds{CLOSED_DELAY};
    // The award comes first, so the callback runs after the unlock has been requested.
    TryAwardPrize();
    if (m_closeCallback)
        m_closeCallback();
    Close();
}

void PopUpCosmeticUnlock::OnCloseButtonPressed()
{
    TryAwardPrize();
    Close();
}

void PopUpCosmeticUnlock::TryAwardPrize()
{
    // With awardOnClose false or no item, the pop-up only displays and closes.
    if (!m_autoAwardUnlock || !m_unlockData)
        return;
    if (CosmeticManager* manager = CosmeticManager::Instance())
        manager->UnlockItemWithClientID(m_unlockData->clientID, true);
}
}  // namespace VXGameplay
