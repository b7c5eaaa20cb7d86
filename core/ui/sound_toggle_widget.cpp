/*
 * Flips music and sound effects together on a press, then redraws the on and off objects from the
 * audio service, so the widget keeps no switch state of its own.
 */
#include "core/ui/sound_toggle_widget.h"

#include "core/services/nexum.h"
#include "engine/scene/game_object.h"

namespace VXGameplay
{
void SoundToggleWidget::Reflect(engine::TypeBuilder<SoundToggleWidget>& b)
{
    b.Field("m_on", &SoundToggleWidget::m_on)
        .Field("m_off", &SoundToggleWidget::m_off)
        .Binding("UpdateVisuals", &SoundToggleWidget::UpdateVisuals)
        .Binding("OnMusicTooglePressed", &SoundToggleWidget::OnMusicTooglePressed);
}

void SoundToggleWidget::Start()
{
    UpdateVisuals();
}

void SoundToggleWidget::UpdateVisuals()
{
    const VXCore::AudioAccess* audio = VXCore::Nexum::Audio();
    // Without an audio service there is no switch to show: the template's look stays.
    if (!audio)
        return;
    const bool musicOn = audio->MusicEnabled();
    if (engine::GameObject* on = m_on.Get())
        on->SetActive(musicOn);
    if (engine::GameObject* off = m_off.Get())
        off->SetActive(!musicOn);
}

void SoundToggleWidget::OnMusicTooglePressed()
{
    if (VXCore::AudioAccess* audio = VXCore::Nexum::Audio())
    {
        // Only the music switch is read: with music on and effects off, one press turns both off
        // and the next turns both on.
        const bool enabled = !audio->MusicEnabled();
        audio->SetMusicEnabled(enabled);
        audio->SetSFXEnabled(enabled);
    }
    UpdateVisuals();
}
}  // namespace VXGameplay
