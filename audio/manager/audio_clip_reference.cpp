/*
 * Ties the content keys audioClip and volume to the members that hold them.
 */
#include "audio/manager/audio_clip_reference.h"

#include "engine/content/type_registry.h"

namespace VXAudio
{
void AudioClipReference::Reflect(engine::TypeBuilder<AudioClipReference>& b)
{
    b.Field("audioClip", &AudioClipReference::audioClip).Field("volume", &AudioClipReference::volume);
}

}  // namespace VXAudio
