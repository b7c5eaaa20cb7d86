// Plays the sound list's AutoButton click whenever the player presses a selectable control.
//
// One instance serves the whole interface (place it on any persistent or canvas object). After
// every component has run for the frame it checks whether the primary pointer went down this
// frame on a control: the event system's selected object must carry a Selectable and must not
// be tagged DONT_TRIGGER_AUTO_SOUND_TAG. The click goes through Nexum::Audio() as a one-shot on
// the sound-effects channel, so it is silent while effects are switched off. Main thread only.
#pragma once

#include "engine/content/fwd.h"
#include "engine/scene/component.h"

namespace VXAudio
{
class AudioAutoButton : public engine::Component
{
public:
    // Tag of controls that must not click.
    static constexpr const char* DONT_TRIGGER_AUTO_SOUND_TAG = "DontTriggerAutoButtonSound";

    void LateUpdate() override;

    // No content fields.
    static void Reflect(engine::TypeBuilder<AudioAutoButton>& b);
};

// Registers AudioAutoButton (and the audio service's types). Idempotent.
void RegisterAudioUiTypes();

}  // namespace VXAudio
