// Counting captions. CoinWidget follows the coin bank and ResourcesWidget one named resource:
// when the value changes, the shown number counts towards it, a quarter of the remaining
// difference every m_valueDelay seconds of game time by default, ending in steps of 1, with an
// optional haptic tick every m_timeBetweenHaptics seconds while it counts. A change during a
// count first completes the count in progress at once.
#pragma once

#include <cstdint>
#include <string>

#include "engine/content/type_registry.h"
#include "engine/routines/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/graphic.h"
#include "haptics/manager/haptic_type.h"

namespace VXGameplay
{
// The counting and haptics shared by both counters.
class CountingCaption : public engine::Component
{
public:
    int64_t Value() const { return m_value; }
    int64_t FollowValue() const { return m_followValue; }
    // Adds this frame's duration to the haptic timer and ticks when it is full.
    void DoHaptics();

    int m_valueInterpSpeed = 4;
    float m_valueDelay = 0.03f;
    bool m_hapticsEnabled = false;
    float m_timeBetweenHaptics = 0.2f;
    VXHaptics::Haptics::HapticType m_hapticType = VXHaptics::Haptics::HapticType::LIGHT;
    float m_hapticTimer = 0.0f;
    int64_t m_value = 0;
    int64_t m_followValue = 0;

protected:
    // Writes the caption for the shown number.
    virtual void WriteCaption() = 0;
    engine::Routine Count_CR();
};

class CoinWidget : public CountingCaption
{
public:
    inline static const char* const MONEY_FORMAT = "Generic.MoneyFormat";

    // Target and shown number = the bank's balance; caption written.
    void SetMoneyText();
    void SetValue(int64_t newValue, bool animate);
    void HandleMoneyEarned(int64_t newAmmount);
    // Caption: prefix, plain decimal shown number, suffix (the singular suffix, when set, for a
    // number of 1 or -1: "1 coin", "2 coins").
    void SetMoney();

    void Start() override;
    void OnDestroy() override;

    // Content fields: m_currentMoney, m_currencySuffix, m_currencySuffixSingular,
    // m_currencyPrefix and the counting fields.
    static void Reflect(engine::TypeBuilder<CoinWidget>& b);

    engine::Handle<engine::Text> m_currentMoney;
    std::string m_currencySuffix;
    // The suffix after 1 or -1; empty: m_currencySuffix there too.
    std::string m_currencySuffixSingular;
    std::string m_currencyPrefix;

protected:
    void WriteCaption() override { SetMoney(); }

private:
    bool m_subscribed = false;
};

class ResourcesWidget : public CountingCaption
{
public:
    // Target = the resource's amount, shown at once.
    void Init();
    void SetValue(int64_t newValue, bool animate);
    void HandleResourceChanged(const std::string& resource, int64_t newAmmount);

    void Awake() override;
    void OnDestroy() override;

    // Content fields: m_currentValue, m_resourceSuffix, m_resourceSuffixSingular,
    // m_resourcePrefix, m_resource and the counting fields. The caption is prefix, grouped
    // number, suffix (the singular suffix, when set, for 1 or -1).
    static void Reflect(engine::TypeBuilder<ResourcesWidget>& b);

    engine::Handle<engine::Text> m_currentValue;
    std::string m_resourceSuffix;
    // The suffix after 1 or -1; empty: m_resourceSuffix there too.
    std::string m_resourceSuffixSingular;
    std::string m_resourcePrefix;
    std::string m_resource;

protected:
    void WriteCaption() override;
};

// `plural`, or `singular` when it is set and `value` is 1 or -1.
const std::string& CountSuffix(int64_t value, const std::string& plural, const std::string& singular);

// The decimal text of `value` with a comma between groups of three digits ("1,234,567").
std::string FormatGrouped(int64_t value);
}  // namespace VXGameplay
