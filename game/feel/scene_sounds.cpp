/*
 * Plays a scene's music bed and named effects through two audio sources on its own object, each
 * made when first needed. Start begins the looping bed if music is switched on; PlaySound looks a
 * name up in the sound list and plays it once.
 */
#include "game/feel/scene_sounds.h"

#include "engine/audio/audio_source.h"
#include "engine/scene/game_object.h"
#include "game/feel/feel_support.h"
#include "game/feel/game_sounds.h"

using namespace engine;

AudioSource* SceneSounds::Source(Handle<AudioSource>& slot)
{
    // The new source is stored in the caller's handle, so music and effects each keep their own.
    if (!slot)
        slot = Handle<AudioSource>(gameObject().AddComponent<AudioSource>());
    return slot.Get();
}

void SceneSounds::Start()
{
    if (!m_music || !m_sounds || !m_sounds->MusicBed.HasClip())
        return;
    AudioSource* music = Source(m_musicSource);
    music->SetClip(m_sounds->MusicBed.audioClip);
    music->SetLoop(true);
    // The two volumes multiply: 0.5 here and 0.8 in the list give 0.4.
    music->SetVolume(m_musicVolume * m_sounds->MusicBed.volume);
    music->Play();
    Feel::Trace("MusicBed");
}

void SceneSounds::PlaySound(const std::string& name)
{
    if (!m_sounds)
        return;
    const FeelSoundList& list = *m_sounds;
    // Names must match exactly. MusicBed is not among them, so asking for it here plays nothing.
    const VXAudio::AudioClipReference* sound = name == "Gunshot"     ? &list.Gunshot
                                               : name == "Tackle"    ? &list.Tackle
                                               : name == "Mark"      ? &list.Mark
                                               : name == "Whoosh"    ? &list.Whoosh
                                               : name == "WinJingle" ? &list.WinJingle
                                               : name == "FailSting" ? &list.FailSting
                                                                     : nullptr;
    if (!sound || !sound->HasClip())
        return;
    Source(m_effects)->PlayOneShot(sound->audioClip, sound->volume);
    // Counts only sounds that were started; unknown names and empty clips have returned above.
    ++m_played;
    Feel::Trace(name);
}

void SceneSounds::Reflect(TypeBuilder<SceneSounds>& b)
{
    b.Field("m_sounds", &SceneSounds::m_sounds)
        .Field("m_music", &SceneSounds::m_music)
        .Field("m_musicVolume", &SceneSounds::m_musicVolume)
        .Binding("PlaySound", &SceneSounds::PlaySound);
}
