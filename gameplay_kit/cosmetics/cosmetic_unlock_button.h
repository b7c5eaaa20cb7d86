// Offers the next locked cosmetic (in catalogue order) in the unlock pop-up, which awards and
// equips it when it closes. With a price, the coins are taken from the bank first and nothing
// opens when they cannot be afforded; the coins paid and the item bought (unlocked and equipped)
// then reach the disk in one save as the pop-up opens, while the player sees the item equipped
// only when the pop-up closes. Bound to a button through "UnlockNext".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/content/type_registry.h"
#include "engine/scene/component.h"
#include "gameplay_kit/cosmetics/cosmetic_data.h"

namespace VXGameplay
{
class CosmeticUnlockButton : public engine::Component
{
public:
    // Opens the pop-up for the next locked item; false when none is left, the coins do not
    // suffice or the pop-up cannot be shown (the coins are then given back).
    bool TryUnlockNext();
    void UnlockNext() { TryUnlockNext(); }
    // The first catalogue item neither unlocked nor bought and still on show, or nullptr.
    std::shared_ptr<CosmeticData> NextLocked() const;

    // Content fields: m_price, m_autoClose; binding UnlockNext.
    static void Reflect(engine::TypeBuilder<CosmeticUnlockButton>& b);

    int64_t m_price = 0;
    bool m_autoClose = false;
};
}  // namespace VXGameplay
