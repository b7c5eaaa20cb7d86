/*
 * Works out an absence payout, shows it and settles it once. Configure has to run before the
 * continue button is pressed, because the press pays the stored m_amount, which is 0 until then.
 * UpgradeManager reads the static showing flag before it opens another pop-up.
 */
#include "gameplay_kit/upgrades/offline_earnings_pop_up.h"

#include <cmath>

#include "gameplay_kit/economy/simple_bank.h"
#include "gameplay_kit/upgrades/number_format.h"
#include "gameplay_kit/upgrades/upgrade_manager.h"

namespace VXGameplay
{
void OfflineEarningsPopUp::Reflect(engine::TypeBuilder<OfflineEarningsPopUp>& b)
{
    b.Base<VXCore::UI::PopUpBase>()
        .Field("m_amountUI", &OfflineEarningsPopUp::m_amountUI)
        .Field("m_earnedAmountFormat", &OfflineEarningsPopUp::m_earnedAmountFormat)
        .Field("m_symbol", &OfflineEarningsPopUp::m_symbol)
        .Binding("OnContinueButtonPressed", &OfflineEarningsPopUp::OnContinueButtonPressed);
}

void OfflineEarningsPopUp::Awake()
{
    s_isShowing = true;
}

void OfflineEarningsPopUp::OnDestroy()
{
    PopUpBase::OnDestroy();
}

int OfflineEarningsPopUp::Payout(int time, float earningsPerMinute)
{
    // For 150 seconds at 2.5 per minute the rate becomes 2 and the time 2 whole minutes, so 4 is
    // paid; the odd 30 seconds are dropped.
    const int rate = static_cast<int>(std::nearbyint(static_cast<double>(earningsPerMinute)));
    // Wraps like the 32-bit product it is; with the two-hour limit it stays far inside.
    return static_cast<int>(static_cast<int64_t>(rate) * (time / 60));
}

void OfflineEarningsPopUp::Configure(int time, float earningsPerMinute)
{
    m_amount = Payout(time, earningsPerMinute);
    if (engine::Text* text = m_amountUI.Get())
        text->SetText(m_symbol + NumberFormat::Format(static_cast<int64_t>(m_amount), m_earnedAmountFormat));
    s_isShowing = true;
}

void OfflineEarningsPopUp::OnContinueButtonPressed()
{
    // A second press during the closing animation must not pay twice.
    if (m_paid)
        return;
    m_paid = true;
    // Moves the saved stamp to now, so the absence being paid here is not counted again by the
    // next check.
    if (UpgradeManager* upgrades = UpgradeManager::Instance())
        upgrades->ResetOfflineTime();
    if (SimpleBank* bank = SimpleBank::Instance())
        bank->AddMoney(m_amount);
    Close();
    s_isShowing = false;
}
}  // namespace VXGameplay
