/*
 * Turns value changes into captions that count. An event handler or SetValue stores the target in
 * m_value and the shown number in m_followValue, and the Count_CR loop then moves the second
 * towards the first, rewriting the caption after each step. Both widgets share that loop and the
 * haptic timer, and differ in their event source and number format.
 */
#include "gameplay_kit/hud/counter_widgets.h"

#include <algorithm>

#include "core/services/nexum.h"
#include "engine/runtime/time.h"
#include "gameplay_kit/economy/resources_manager.h"
#include "gameplay_kit/economy/simple_bank.h"

namespace VXGameplay
{
namespace
{
template <class T>
void ReflectCounting(engine::TypeBuilder<T>& b)
{
    // Members of the shared base, named as members of T for the builder.
    b.Field("m_valueInterpSpeed", static_cast<int T::*>(&T::m_valueInterpSpeed))
        .Field("m_valueDelay", static_cast<float T::*>(&T::m_valueDelay))
        .Field("m_hapticsEnabled", static_cast<bool T::*>(&T::m_hapticsEnabled))
        .Field("m_timeBetweenHaptics", static_cast<float T::*>(&T::m_timeBetweenHaptics))
        .Field("m_hapticType", static_cast<VXHaptics::Haptics::HapticType T::*>(&T::m_hapticType));
}
}  // namespace

// Zero takes the plural. The result refers to one of the arguments, so both strings must outlive
// its use.
const std::string& CountSuffix(int64_t value, const std::string& plural, const std::string& singular)
{
    return (value == 1 || value == -1) && !singular.empty() ? singular : plural;
}

std::string FormatGrouped(int64_t value)
{
    const bool negative = value < 0;
    // Through unsigned so that the smallest int64 negates safely.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i)
    {
        // A comma goes in wherever the number of digits left is a multiple of three: for 1234567
        // that is before index 1 (six left) and index 4 (three left).
        if (i > 0 && (n - i) % 3 == 0)
            out.push_back(',');
        out.push_back(digits[i]);
    }
    return negative ? "-" + out : out;
}

void CountingCaption::DoHaptics()
{
    if (!m_hapticsEnabled)
        return;
    m_hapticTimer += engine::Time::deltaTime();
    if (m_hapticTimer >= m_timeBetweenHaptics)
    {
        if (VXCore::HapticsAccess* haptics = VXCore::Nexum::Haptics())
            haptics->Trigger(static_cast<int>(m_hapticType));
        // Subtracting keeps the excess: a timer at 0.21 with an interval of 0.2 goes on from 0.01.
        m_hapticTimer -= m_timeBetweenHaptics;
    }
}

engine::Routine CountingCaption::Count_CR()
{
    for (;;)
    {
        // The wait comes before the equality test, so an idle counter still suspends on each pass
        // instead of spinning, and a later change is picked up without restarting the routine.
        co_await engine::WaitForSeconds{m_valueDelay};
        if (m_followValue == m_value)
            continue;
        // With a divisor of 0 (allowed for resource counters) every step is 1.
        const int64_t step = m_valueInterpSpeed != 0 ? (m_value - m_followValue) / m_valueInterpSpeed : 0;
        // Integer division truncates towards zero, so the last few units would never be covered
        // without steps of 1. From 0 to 10 with divisor 4 the shown number goes 2, 4, 5, 6, 7, 8,
        // 9, 10.
        if (step == 0)
            m_followValue += m_value > m_followValue ? 1 : -1;
        else
            m_followValue += step;
        DoHaptics();
        WriteCaption();
    }
}

// ---- CoinWidget ----

void CoinWidget::Reflect(engine::TypeBuilder<CoinWidget>& b)
{
    b.Field("m_currentMoney", &CoinWidget::m_currentMoney)
        .Field("m_currencySuffix", &CoinWidget::m_currencySuffix)
        .Field("m_currencySuffixSingular", &CoinWidget::m_currencySuffixSingular)
        .Field("m_currencyPrefix", &CoinWidget::m_currencyPrefix);
    ReflectCounting(b);
}

void CoinWidget::Start()
{
    SimpleBank::MoneyValueChanged.Subscribe(
        SimpleBank::LongDelegate::FromMethod(this, &CoinWidget::HandleMoneyEarned));
    m_subscribed = true;
    SetMoneyText();
    StartRoutine(Count_CR());
    // Takes effect in time although the routine is already started, because Count_CR waits before
    // its first division. A negative divisor would move the number away from the target.
    m_valueInterpSpeed = std::max(1, m_valueInterpSpeed);
}

void CoinWidget::OnDestroy()
{
    // Without Start there is no subscription to remove.
    if (m_subscribed)
        SimpleBank::MoneyValueChanged.Unsubscribe(
            SimpleBank::LongDelegate::FromMethod(this, &CoinWidget::HandleMoneyEarned));
}

void CoinWidget::SetMoneyText()
{
    SimpleBank* bank = SimpleBank::Instance();
    m_value = bank ? bank->Money() : 0;
    m_followValue = m_value;
    SetMoney();
}

void CoinWidget::HandleMoneyEarned(int64_t newAmmount)
{
    // A repeated amount leaves a running count alone. A new one makes the shown number jump to the
    // old target first: at 40 on the way to 100, a 150 shows 100 and counts on from there.
    if (newAmmount != m_value)
        m_followValue = m_value;
    m_value = newAmmount;
    SetMoney();
}

void CoinWidget::SetValue(int64_t newValue, bool animate)
{
    if (animate && newValue != m_value)
        m_followValue = m_value;
    else if (!animate)
        m_followValue = newValue;
    m_value = newValue;
    SetMoney();
}

void CoinWidget::SetMoney()
{
    // The suffix follows the shown number, not the target, so it can change during a count.
    if (engine::Text* caption = m_currentMoney.Get())
        caption->SetText(m_currencyPrefix + std::to_string(m_followValue) +
                         CountSuffix(m_followValue, m_currencySuffix, m_currencySuffixSingular));
}

// ---- ResourcesWidget ----

void ResourcesWidget::Reflect(engine::TypeBuilder<ResourcesWidget>& b)
{
    b.Field("m_currentValue", &ResourcesWidget::m_currentValue)
        .Field("m_resourceSuffix", &ResourcesWidget::m_resourceSuffix)
        .Field("m_resourceSuffixSingular", &ResourcesWidget::m_resourceSuffixSingular)
        .Field("m_resourcePrefix", &ResourcesWidget::m_resourcePrefix)
        .Field("m_resource", &ResourcesWidget::m_resource);
    ReflectCounting(b);
}

void ResourcesWidget::Awake()
{
    ResourcesManager::ResourceValueChanged.Subscribe(
        ResourcesManager::StringLongDelegate::FromMethod(this, &ResourcesWidget::HandleResourceChanged));
    Init();
    StartRoutine(Count_CR());
}

void ResourcesWidget::OnDestroy()
{
    ResourcesManager::ResourceValueChanged.Unsubscribe(
        ResourcesManager::StringLongDelegate::FromMethod(this, &ResourcesWidget::HandleResourceChanged));
}

void ResourcesWidget::Init()
{
    ResourcesManager* resources = ResourcesManager::Instance();
    m_value = resources ? resources->GetResource(m_resource) : 0;
    // With animate off the shown number is set as well, so no count starts from a stale value.
    SetValue(m_value, false);
}

void ResourcesWidget::HandleResourceChanged(const std::string& resource, int64_t newAmmount)
{
    if (resource == m_resource)
        SetValue(newAmmount, true);
}

void ResourcesWidget::SetValue(int64_t newValue, bool animate)
{
    if (animate && newValue != m_value)
        m_followValue = m_value;
    else if (!animate)
        m_followValue = newValue;
    m_value = newValue;
    WriteCaption();
}

void ResourcesWidget::WriteCaption()
{
    if (engine::Text* caption = m_currentValue.Get())
        caption->SetText(m_resourcePrefix + FormatGrouped(m_followValue) +
                         CountSuffix(m_followValue, m_resourceSuffix, m_resourceSuffixSingular));
}
}  // namespace VXGameplay
