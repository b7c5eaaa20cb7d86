// A row of prize-box keys as a game drives it: each AwardKey fills the next cell (its award
// animation and sound); when the last cell fills, every cell plays its unlocked state and the
// box starts over. The number of keys held is kept in the bucket store under "prize_box_keys"
// and restored at the first frame (held keys idle, the others locked).
#pragma once

#include <vector>

#include "engine/content/type_registry.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "gameplay_kit/rewards/prize_box_key_cell.h"

namespace VXGameplay
{
class PrizeBoxKeyRow : public engine::Component
{
public:
    static constexpr const char* PRIZE_BOX_KEYS = "prize_box_keys";

    // Awards one key (the box opens when it is the last one).
    void AwardKey();
    int Keys() const { return m_keys; }
    // Times the box was completed since the scene started.
    int BoxesOpened() const { return m_boxesOpened; }

    void Start() override;

    // Content field: m_cells; binding AwardKey.
    static void Reflect(engine::TypeBuilder<PrizeBoxKeyRow>& b);

    std::vector<engine::Handle<PrizeBoxKeyCell>> m_cells;

private:
    void ShowHeldKeys();
    void Store();

    int m_keys = 0;
    int m_boxesOpened = 0;
};
}  // namespace VXGameplay
