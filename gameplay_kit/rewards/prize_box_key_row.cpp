/*
 * Tracks keys collected towards a prize box and keeps their number in the core store under
 * PRIZE_BOX_KEYS. Start restores the number and draws the cells; AwardKey adds a key, stores the
 * count and animates the next cell. Filling the last cell resets the count at once, while the
 * opened box appears from the animation's callback and stays until the next AwardKey.
 */
#include "gameplay_kit/rewards/prize_box_key_row.h"

#include <algorithm>

#include "audio/manager/audio_sound_list.h"
#include "core/services/nexum.h"
#include "engine/scene/game_object.h"

namespace VXGameplay
{
namespace
{
constexpr int CHANNEL_SFX = 2;
}

void PrizeBoxKeyRow::Reflect(engine::TypeBuilder<PrizeBoxKeyRow>& b)
{
    b.Field("m_cells", &PrizeBoxKeyRow::m_cells)
        .Field("m_openedDisplay", &PrizeBoxKeyRow::m_openedDisplay)
        .Binding("AwardKey", &PrizeBoxKeyRow::AwardKey);
}

void PrizeBoxKeyRow::Start()
{
    if (engine::GameObject* display = m_openedDisplay.Get())
        display->SetActive(false);
    const int cells = static_cast<int>(m_cells.size());
    // A full row becomes an opened box, so at most cells - 1 keys are held: a stored 5 with 3
    // cells gives 2. The inner max keeps the clamp range valid for an empty row.
    m_keys = std::clamp(VXCore::Nexum::Core()->GetInt(PRIZE_BOX_KEYS, 0), 0, std::max(0, cells - 1));
    ShowHeldKeys();
}

void PrizeBoxKeyRow::ShowHeldKeys()
{
    for (size_t i = 0; i < m_cells.size(); ++i)
        if (PrizeBoxKeyCell* cell = m_cells[i].Get())
        {
            if (static_cast<int>(i) < m_keys)
                cell->PlayIdleAnim();
            else
                cell->PlayLockedAnim();
        }
}

void PrizeBoxKeyRow::Store()
{
    VXCore::Nexum::Core()->SetInt(PRIZE_BOX_KEYS, m_keys);
}

void PrizeBoxKeyRow::AwardKey()
{
    const int cells = static_cast<int>(m_cells.size());
    if (cells == 0)
        return;
    if (m_showingOpened)
        StartNewBox();
    PrizeBoxKeyCell* cell = m_cells[static_cast<size_t>(std::min(m_keys, cells - 1))].Get();
    ++m_keys;
    const bool boxFull = m_keys >= cells;
    if (boxFull)
    {
        // The box opens: it starts over with no keys.
        m_keys = 0;
        ++m_boxesOpened;
    }
    // Saved before the animation, so the key counts even if the callback never runs.
    Store();
    if (!cell)
        return;
    // The callback may outlive this row, so it holds a handle and checks it instead of capturing
    // this.
    engine::Handle<PrizeBoxKeyRow> self(this);
    cell->PlayRewardedAnim(
        [self, boxFull]
        {
            PrizeBoxKeyRow* row = self.Get();
            if (!row || !boxFull)
                return;
            row->ShowOpenedBox();
        });
}

void PrizeBoxKeyRow::ShowOpenedBox()
{
    m_showingOpened = true;
    for (auto& handle : m_cells)
        if (PrizeBoxKeyCell* c = handle.Get())
            c->PlayUnlockedAnim();
    if (VXCore::AudioAccess* audio = VXCore::Nexum::Audio())
        if (const VXAudio::AudioSoundList* sounds = audio->AudioSoundList())
            audio->PlayOneShotSFX(&sounds->PrizeBoxTopReward, 1.0f, CHANNEL_SFX, 1.0f);
    if (engine::GameObject* display = m_openedDisplay.Get())
        display->SetActive(true);
}

void PrizeBoxKeyRow::StartNewBox()
{
    m_showingOpened = false;
    if (engine::GameObject* display = m_openedDisplay.Get())
        display->SetActive(false);
    ShowHeldKeys();
}
}  // namespace VXGameplay
