// A row of prize-box keys as a game drives it: each AwardKey fills the next cell (its award
// animation and sound); when the last cell fills the box opens: every cell plays its unlocked
// state, the top-reward sound plays and the opened display (m_openedDisplay, optional) shows.
// The opened box stays in sight (a pop-up may cover it meanwhile) until the next AwardKey starts
// the new box: the display hides and the cells lock again before that key fills the first one.
// The number of keys held is kept in the bucket store under "prize_box_keys" and restored at the
// first frame (held keys idle, the others locked).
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
    // Whether an opened box is showing (from its last key to the next AwardKey).
    bool IsShowingOpenedBox() const { return m_showingOpened; }

    void Start() override;

    // Content fields: m_cells, m_openedDisplay; binding AwardKey.
    static void Reflect(engine::TypeBuilder<PrizeBoxKeyRow>& b);

    std::vector<engine::Handle<PrizeBoxKeyCell>> m_cells;
    // Shown while an opened box shows (a banner, a chest); hidden otherwise. May be empty.
    engine::Handle<engine::GameObject> m_openedDisplay;

private:
    void ShowHeldKeys();
    void Store();
    void ShowOpenedBox();
    void StartNewBox();

    int m_keys = 0;
    int m_boxesOpened = 0;
    bool m_showingOpened = false;
};
}  // namespace VXGameplay
