// UpgradeButton: the on-screen control of one upgrade. It shows the name, next level, cost and
// benefit, is pressable only while the bank can pay, plays its animator's "Default",
// "Disabled", "Max" and "Press" states, shows a first-time hint arrow by a few saved counters,
// and on press takes the coins and performs the upgrade. It refreshes on every balance change.
// Optional parts (level and benefit captions, arrow, animator, press effect) are skipped when
// not set. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/ui/ui_animator.h"
#include "engine/content/resources.h"
#include "engine/content/type_registry.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace VXGameplay
{
class UpgradeButton : public engine::Component
{
public:
    enum class CostType
    {
        MONEY = 0,
    };
    static constexpr const char* ANIM_DEFAULT = "Default";
    // Declared for video-reward looks; nothing here plays it.
    static constexpr const char* ANIM_VIDEOREWARD = "VideoReward";
    static constexpr const char* ANIM_DISABLED = "Disabled";
    static constexpr const char* ANIM_MAX = "Max";
    static constexpr const char* ANIM_PRESS = "Press";
    static constexpr float VFX_PRESS_SPAWN_TIME = 1.0f;
    static constexpr const char* AFFORD_COUNT_KEY = "upgrade_afford_cost";
    static constexpr const char* UNAFFORD_COUNT_KEY = "upgrade_unafford_cost";
    static constexpr const char* PURCHASED_KEY = "upgrade_purchased";
    static constexpr const char* DEFAULT_COST_FORMAT = "#,##0";

    // Click handler: CoinPurchase.
    void OnPressed();
    // Plays "Press", then the default look.
    void PlayPressAnim();
    // Refresh for the owning screen to call when it shows the button again.
    void OnReEnable() { UpdateUI(); }
    // Captions, cost, arrow, interactable state and look from the upgrade and the balance.
    void UpdateUI();
    // Takes the coins and performs the upgrade; at the cap or without the coins, only makes the
    // control non-interactable.
    void CoinPurchase();
    // Moves the button to the upgrade's order among its siblings (a negative order keeps it).
    void SetOrder();
    void SetMaxLevelVisual();
    void SetToDefaultState();
    void SpawnPressVFX();
    bool IsAtLevelCap() const;
    bool HasAnimations() const { return m_uiAnimator.IsAlive(); }
    int64_t UpgradeCost() const { return m_upgradeCost; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Content fields as named below; bindings OnPressed, PlayPressAnim, OnReEnable.
    static void Reflect(engine::TypeBuilder<UpgradeButton>& b);

    std::string m_levelString = "Level {0}";
    engine::Handle<engine::Text> m_level;
    engine::Handle<engine::Text> m_cost;
    engine::Handle<engine::Text> m_name;
    engine::Handle<engine::Button> m_button;
    // The upgrade's registered name.
    std::string m_type;
    engine::Handle<engine::Text> m_value;
    engine::Handle<engine::GameObject> m_FTUEUpgradeArrow;
    engine::Handle<VXCore::UI::UIAnimator> m_uiAnimator;
    std::shared_ptr<engine::Template> m_onPressVFX;
    // Numeric pattern of the cost; empty means "#,##0".
    std::string m_costValueFormat;
    int64_t m_upgradeCost = 0;
    CostType m_costType = CostType::MONEY;

private:
    void HandleMoneyChanged(int64_t);
    void Play(const char* state, VXCore::UI::UIAnimator::Callback onFinished = {});
    void SetInteractable(bool interactable);
    int64_t Balance() const;
    // True when m_type is registered; logs once per button when not.
    bool Known();

    bool m_reportedUnknown = false;
};
}  // namespace VXGameplay
