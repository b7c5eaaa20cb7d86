// The pop-up that pays for the time away: Configure works out the payout from the seconds away
// and the coin rate per minute (rate to the nearest integer, ties to even, times whole minutes),
// shows it, and the continue button pays it into the bank and restarts the absence clock.
// Closing it by the back button pays nothing and leaves it counted as showing, so no second one
// opens until the program starts again. Main thread only.
#pragma once

#include <string>

#include "core/ui/pop_up_base.h"
#include "engine/runtime/world_local.h"
#include "engine/scene/handle.h"
#include "engine/ui/graphic.h"

namespace VXGameplay
{
class OfflineEarningsPopUp : public VXCore::UI::PopUpBase
{
public:
    static constexpr const char* PREFAB_NAME = "Prefabs/Popups/OfflineEarningsPopUp";

    static bool IsShowing() { return s_isShowing; }
    // Payout for `time` seconds at `earningsPerMinute`, shown with the symbol and format.
    void Configure(int time, float earningsPerMinute);
    // Continue button: restart the absence clock, pay, close.
    void OnContinueButtonPressed();
    int Amount() const { return m_amount; }

    // Payout rule of Configure, in 32-bit arithmetic.
    static int Payout(int time, float earningsPerMinute);
    static void ResetForTests() { s_isShowing = false; }

    void Awake() override;
    void OnDestroy() override;

    // Content fields: m_amountUI, m_earnedAmountFormat, m_symbol; binding OnContinueButtonPressed.
    static void Reflect(engine::TypeBuilder<OfflineEarningsPopUp>& b);

    engine::Handle<engine::Text> m_amountUI;
    std::string m_earnedAmountFormat = "#,##0";
    int m_amount = 0;
    std::string m_symbol = "$";

private:
    inline static engine::WorldLocal<bool> s_isShowing;
    bool m_paid = false;
};
}  // namespace VXGameplay
