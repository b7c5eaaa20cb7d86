// SimpleBank: the one soft currency (coins), kept in the bucket store under "simple_bank_money".
// Every change is stored, reported to analytics as a currency transaction and announced through
// MoneyValueChanged. A successful purchase also asks the save store to write at once (spending
// is never left to the next pause). Arithmetic saturates at the limits of a signed 64-bit value
// instead of wrapping. A single-instance component; main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/services/mono_singleton.h"
#include "engine/events/event.h"
#include "engine/runtime/world_local.h"

namespace VXGameplay
{
class SimpleBank : public VXCore::MonoSingleton<SimpleBank>
{
public:
    using LongDelegate = engine::Delegate<void(int64_t)>;
    static constexpr const char* SAVE_KEY = "simple_bank_money";

    // Raised with the new balance after every change (and once by Init).
    inline static engine::WorldEvent<int64_t> MoneyValueChanged;

    int64_t Money() const { return m_money; }
    // Adds `money` (any sign), stores, reports "add_money", notifies.
    void AddMoney(int64_t money);
    // Replaces the balance, reports "override", stores, notifies.
    void OverrideMoney(int64_t money);
    // Takes `cost` when affordable (reports "purchase" with the negated cost, stores, saves,
    // notifies) and returns true; otherwise changes nothing and returns false.
    bool Purchase(int64_t cost);
    bool CanAfford(int64_t cost) const { return m_money >= cost; }

    static void SendMoneyValueChanged(int64_t newValue) { MoneyValueChanged.Send(newValue); }

    // a + b and a - b clamped to the signed 64-bit range.
    static int64_t SaturatingAdd(int64_t a, int64_t b);
    static int64_t SaturatingSubtract(int64_t a, int64_t b);

protected:
    // Loads the balance, then notifies.
    void Init() override;

private:
    void Report(int64_t amount, const std::string& description) const;
    void Store() const;

    int64_t m_money = 0;
};
}  // namespace VXGameplay
