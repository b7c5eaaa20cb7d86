// Registration of the audio part: component types and asset loaders.
#pragma once

namespace engine
{
// Registers AudioSource and AudioListener, the ".wav" loader of AudioClip and the ".json"
// loader of AudioMixer. Idempotent; call before the first world runs.
void RegisterAudioTypes();
}  // namespace engine
