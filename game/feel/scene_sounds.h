// Sounds of a scene that has no audio service of its own (the hold-to-play Tutorial): the
// effects of a FeelSoundList played by name from its sequence's events ("PlaySound" with the
// sound's name: "Gunshot", "Tackle", "Mark", "Whoosh", "WinJingle", "FailSting"), and its music
// bed looped from the start. It plays through audio sources on its own object, straight to the
// engine's mixer; headless playback advances silently as everywhere.
//
// Every sound started goes to the feel trace (Feel::Trace) under its name. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/content/type_registry.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine
{
class AudioSource;
}
class FeelSoundList;

class SceneSounds : public engine::Component
{
public:
    // The sounds (content field "m_sounds": a FeelSoundList resource path).
    std::shared_ptr<FeelSoundList> m_sounds;
    // Loop the list's music bed from the start (content field).
    bool m_music = true;
    // Volume of the music under the effects.
    float m_musicVolume = 0.5f;

    // Plays the named effect once; an unknown name or a missing clip plays nothing.
    void PlaySound(const std::string& name);
    // Number of effects started (tests).
    int EffectsPlayed() const { return m_played; }

    void Start() override;
    // Bindings: PlaySound (string argument). Content fields: m_sounds, m_music, m_musicVolume.
    static void Reflect(engine::TypeBuilder<SceneSounds>& b);

private:
    engine::AudioSource* Source(engine::Handle<engine::AudioSource>& slot);

    engine::Handle<engine::AudioSource> m_effects;
    engine::Handle<engine::AudioSource> m_musicSource;
    int m_played = 0;
};
