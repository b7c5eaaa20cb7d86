// Registration of the audio service's types, and its start-up step.
#pragma once

namespace VXCore
{
class Bootstrap;
}

namespace VXAudio
{
// Registers the engine's audio types, the AudioClipReference record, the AudioSoundList and
// AudioInterface data assets and the AudioChannel component. Idempotent.
void RegisterAudioServiceTypes();

// The start-up step: creates the AudioManager (kept alive by `bootstrap`), initialises it with
// the start-up component's AudioInterface (none configured or another asset type: no channels)
// and registers Nexum::Audio(). Runs after Nexum::Core() is registered, since it reads the
// switches from the save store.
void InitAudio(VXCore::Bootstrap& bootstrap);

// Installs InitAudio as the start-up component's audio hook (Bootstrap::Hooks().initAudio).
void InstallAudioBootstrapHook();

}  // namespace VXAudio
