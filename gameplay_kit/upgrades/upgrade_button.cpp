/*
 * Turns the saved level of one upgrade and the bank balance into a button's captions, look and
 * pressable state, and turns a press into a purchase. UpdateUI is the centre: Start, balance
 * changes, OnReEnable and a completed purchase run through it. It reads the manager and stores the
 * price in m_upgradeCost, which the affordability tests and CoinPurchase then use. The manager
 * must have the upgrade registered before the button wakes, or the name caption stays as authored.
 */
#include "gameplay_kit/upgrades/upgrade_button.h"

#include "audio/manager/audio_sound_list.h"
#include "core/services/nexum.h"
#include "engine/platform/log.h"
#include "engine/runtime/world.h"
#include "gameplay_kit/economy/simple_bank.h"
#include "gameplay_kit/upgrades/number_format.h"
#include "gameplay_kit/upgrades/upgrade_manager.h"

namespace VXGameplay
{
namespace
{
constexpr int CHANNEL_SFX = 2;
}

void UpgradeButton::Reflect(engine::TypeBuilder<UpgradeButton>& b)
{
    b.Field("m_levelString", &UpgradeButton::m_levelString)
        .Field("m_level", &UpgradeButton::m_level)
        .Field("m_cost", &UpgradeButton::m_cost)
        .Field("m_name", &UpgradeButton::m_name)
        .Field("m_button", &UpgradeButton::m_button)
        .Field("m_type", &UpgradeButton::m_type)
        .Field("m_value", &UpgradeButton::m_value)
        .Field("m_FTUEUpgradeArrow", &UpgradeButton::m_FTUEUpgradeArrow)
        .Field("m_uiAnimator", &UpgradeButton::m_uiAnimator)
        .Field("m_onPressVFX", &UpgradeButton::m_onPressVFX)
        .Field("m_costValueFormat", &UpgradeButton::m_costValueFormat)
        .Field("m_costType", &UpgradeButton::m_costType)
        .Binding("OnPressed", &UpgradeButton::OnPressed)
        .Binding("PlayPressAnim", &UpgradeButton::PlayPressAnim)
        .Binding("OnReEnable", &UpgradeButton::OnReEnable);
}

// Looks the upgrade up afresh on each call, so one registered later is still found; only the log
// line is limited to once. Without m_reportedUnknown, every balance change would log again through
// UpdateUI. A missing manager counts as unknown too.
bool UpgradeButton::Known()
{
    const UpgradeManager* upgrades = UpgradeManager::Instance();
    if (upgrades && upgrades->IsRegistered(m_type))
        return true;
    // A set-up error: said once per button, and the captions stay as authored.
    if (!m_reportedUnknown)
    {
        m_reportedUnknown = true;
        engine::Log::Error("UpgradeButton on '" + gameObject().name() + "': upgrade '" + m_type +
                           "' was never registered");
    }
    return false;
}

// Without a bank the balance reads as 0, so any upgrade with a positive cost looks unaffordable.
int64_t UpgradeButton::Balance() const
{
    const SimpleBank* bank = SimpleBank::Instance();
    return bank ? bank->Money() : 0;
}

void UpgradeButton::Awake()
{
    // Subscribed before the registration check, so a button whose upgrade is registered later
    // still refreshes on balance changes.
    SimpleBank::MoneyValueChanged.Subscribe(this, &UpgradeButton::HandleMoneyChanged);
    if (!Known())
        return;
    if (engine::Text* name = m_name.Get())
        name->SetText(UpgradeManager::Instance()->GetName(m_type));
}

void UpgradeButton::Start()
{
    SetOrder();
    if (Known() && Balance() >= m_upgradeCost)
        VXCore::Nexum::Core()->SetInt(AFFORD_COUNT_KEY,
                                      VXCore::Nexum::Core()->GetInt(AFFORD_COUNT_KEY, 0, m_type) + 1, m_type);
    UpdateUI();
}

void UpgradeButton::OnDestroy()
{
    SimpleBank::MoneyValueChanged.Unsubscribe(this, &UpgradeButton::HandleMoneyChanged);
}

void UpgradeButton::HandleMoneyChanged(int64_t)
{
    UpdateUI();
}

void UpgradeButton::Play(const char* state, VXCore::UI::UIAnimator::Callback onFinished)
{
    if (VXCore::UI::UIAnimator* animator = m_uiAnimator.Get())
        animator->PlayAnimation(state, std::move(onFinished));
}

void UpgradeButton::SetInteractable(bool interactable)
{
    if (engine::Button* button = m_button.Get())
        button->SetInteractable(interactable);
}

bool UpgradeButton::IsAtLevelCap() const
{
    const UpgradeManager* upgrades = UpgradeManager::Instance();
    return upgrades && upgrades->IsAtLevelCap(m_type);
}

void UpgradeButton::UpdateUI()
{
    if (!Known())
        return;
    const UpgradeManager* upgrades = UpgradeManager::Instance();
    // Levels are stored from 0 but shown from 1: stored level 0 with "Level {0}" reads "Level 1".
    const int shownLevel = upgrades->GetLevel(m_type) + 1;
    // A level of -1 asks for the current level's cost. The result is kept because CoinPurchase
    // charges this stored number, so the price taken matches the one last shown.
    m_upgradeCost = upgrades->GetCost(m_type, -1);
    const std::string format = m_costValueFormat.empty() ? DEFAULT_COST_FORMAT : m_costValueFormat;
    if (engine::Text* cost = m_cost.Get())
        cost->SetText(upgrades->GetCostFormatted(m_type, -1, format));
    if (engine::Text* value = m_value.Get())
        value->SetText(upgrades->GetValueFormatted(m_type, -1));
    if (engine::Text* level = m_level.Get())
        level->SetText(NumberFormat::Substitute(m_levelString, std::to_string(shownLevel)));
    const int64_t balance = Balance();
    const bool atCap = upgrades->IsAtLevelCap(m_type);
    if (engine::GameObject* arrow = m_FTUEUpgradeArrow.Get())
    {
        const bool purchased = VXCore::Nexum::Core()->GetBool(PURCHASED_KEY, false, m_type);
        const int threshold = upgrades->GetAttemptsWhilstAvailableBeforeUpgradeHint(m_type);
        // Before the first purchase the hint needs no count. Afterwards a threshold of -1 turns it
        // off; with a threshold of 3, a saved count of 2 hides the arrow and 3 allows it.
        const bool hintDue = !purchased || (threshold != -1 && VXCore::Nexum::Core()->GetInt(
                                                                   AFFORD_COUNT_KEY, 0, m_type) >= threshold);
        arrow->SetActive(!atCap && balance >= m_upgradeCost && hintDue);
    }
    // The cap is tested before the balance, so a rich player cannot make a capped button pressable
    // again.
    if (atCap)
        SetMaxLevelVisual();
    else if (m_costType == CostType::MONEY)
    {
        SetInteractable(balance >= m_upgradeCost);
        Play(balance < m_upgradeCost ? ANIM_DISABLED : ANIM_DEFAULT);
    }
}

void UpgradeButton::SetMaxLevelVisual()
{
    SetInteractable(false);
    Play(ANIM_MAX);
}

void UpgradeButton::SetToDefaultState()
{
    Play(Balance() < m_upgradeCost ? ANIM_DISABLED : ANIM_DEFAULT);
}

void UpgradeButton::PlayPressAnim()
{
    // The callback holds a handle, not a bare pointer, because the button may be destroyed before
    // the animation ends.
    Play(ANIM_PRESS,
         [handle = engine::Handle<UpgradeButton>(this)]
         {
             if (UpgradeButton* self = handle.Get())
                 self->SetToDefaultState();
         });
}

void UpgradeButton::SetOrder()
{
    const UpgradeManager* upgrades = UpgradeManager::Instance();
    // Asks the manager directly instead of Known, so an unregistered name leaves the order alone
    // without logging here.
    if (!upgrades || !upgrades->IsRegistered(m_type))
        return;
    const int order = upgrades->GetOrder(m_type);
    if (order >= 0)
        transform().SetSiblingIndex(order);
}

void UpgradeButton::SpawnPressVFX()
{
    if (!m_onPressVFX)
        return;
    engine::GameObject* effect = m_onPressVFX->Instantiate(&transform());
    if (!effect)
        return;
    effect->SetActive(true);
    engine::Destroy(effect, VFX_PRESS_SPAWN_TIME);
}

void UpgradeButton::OnPressed()
{
    CoinPurchase();
}

void UpgradeButton::CoinPurchase()
{
    // The coins paid, the level bought and the button's counters reach the disk in one save.
    const auto batch = VXCore::Nexum::Core()->BatchSaves();
    UpgradeManager* upgrades = UpgradeManager::Instance();
    SimpleBank* bank = SimpleBank::Instance();
    // Purchase stands last because it takes the coins: a failed earlier test leaves the balance
    // untouched. The cap must be tested here since Upgrade does not check it.
    if (!upgrades || !bank || !Known() || IsAtLevelCap() || !bank->Purchase(m_upgradeCost))
    {
        SetInteractable(false);
        return;
    }
    if (VXCore::AudioAccess* audio = VXCore::Nexum::Audio())
        if (const VXAudio::AudioSoundList* sounds = audio->AudioSoundList())
            audio->PlayOneShotSFX(&sounds->UpgradeButton, 1.0f, CHANNEL_SFX, 1.0f);
    // Starts the hint count over, so after a purchase the arrow waits for the threshold again.
    VXCore::Nexum::Core()->SetInt(AFFORD_COUNT_KEY, 0, m_type);
    SpawnPressVFX();
    upgrades->Upgrade(m_type, false);
    VXCore::Nexum::Core()->SetInt(UNAFFORD_COUNT_KEY, 0, m_type);
    if (!VXCore::Nexum::Core()->GetBool(PURCHASED_KEY, false, m_type))
        VXCore::Nexum::Core()->SetBool(PURCHASED_KEY, true, m_type);
    // Must follow Upgrade: only now do the level and the next cost reflect the purchase.
    UpdateUI();
    if (HasAnimations())
    {
        // SetToDefaultState compares the balance with m_upgradeCost, so it relies on the refresh
        // just above.
        if (IsAtLevelCap())
            SetMaxLevelVisual();
        else
            SetToDefaultState();
    }
}
}  // namespace VXGameplay
