/*
 * Holds one balance in memory and mirrors it to the bucket store under a single key. Init loads
 * it. AddMoney, OverrideMoney and Purchase change the member first, because Store and Report both
 * read it, and notify last, so handlers see a balance that is already stored.
 */
#include "gameplay_kit/economy/simple_bank.h"

#include <limits>
#include <memory>

#include "analytics/schemas/schemas.h"
#include "core/services/nexum.h"

namespace VXGameplay
{
using VXAnalytics::Analytics::CurrencyTransactionSchema;

int64_t SimpleBank::SaturatingAdd(int64_t a, int64_t b)
{
    int64_t sum = 0;
    // The builtin returns true on overflow. A sum can only overflow when both operands have the
    // same sign, so the sign of b tells which limit was passed: max + 1 gives max, min + (-1)
    // gives min.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return sum;
}

int64_t SimpleBank::SaturatingSubtract(int64_t a, int64_t b)
{
    int64_t difference = 0;
    // A negative b can only overflow upwards and a positive one downwards: 0 - min gives max, min
    // - 1 gives min.
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return difference;
}

void SimpleBank::Init()
{
    m_money = VXCore::Nexum::Core()->GetLong(SAVE_KEY, 0);
    SendMoneyValueChanged(m_money);
}

void SimpleBank::Store() const
{
    VXCore::Nexum::Core()->SetLong(SAVE_KEY, m_money);
}

void SimpleBank::Report(int64_t amount, const std::string& description) const
{
    // Without an analytics service the transaction is dropped and the balance change goes on.
    VXCore::AnalyticsAccess* analytics = VXCore::Nexum::Analytics();
    if (!analytics)
        return;
    analytics->AddEvent(std::make_shared<CurrencyTransactionSchema>(
        CurrencyTransactionSchema::CurrencyType::SOFT, std::string(), amount, m_money, description));
}

void SimpleBank::AddMoney(int64_t money)
{
    m_money = SaturatingAdd(m_money, money);
    Store();
    Report(money, "add_money");
    SendMoneyValueChanged(m_money);
}

void SimpleBank::OverrideMoney(int64_t money)
{
    m_money = money;
    // The amount reported is the new balance, not the difference: overriding 30 with 100 reports
    // 100.
    Report(money, "override");
    Store();
    SendMoneyValueChanged(m_money);
}

bool SimpleBank::Purchase(int64_t cost)
{
    if (m_money < cost)
        return false;
    m_money = SaturatingSubtract(m_money, cost);
    Report(SaturatingSubtract(0, cost), "purchase");
    Store();
    // Spending is an explicit save point: the coins must not come back after a crash.
    VXCore::Nexum::Core()->SaveBucketData();
    SendMoneyValueChanged(m_money);
    return true;
}
}  // namespace VXGameplay
