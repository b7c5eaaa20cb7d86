// The round's sounds: a shot, a tackle, an attacker marked by a route, the run control pressed,
// the win, the loss, and the music bed under everything.
//
// GameSounds sits in the persistent scene. It plays through the audio service: the music loops
// on the music channel and the effects overlay on the sound-effect channel, so the saved music
// and effects switches (the mixer's snapshots) silence them. Shots, the start and the win come
// from GameplayEvents; tackles, marks and the President's death are seen as changes of the
// actors' read-only views from one frame to the next. Headless it does nothing.
//
// Every sound started goes to the feel trace (Feel::Trace) under its name. Main thread only.
#pragma once

#include <string>
#include <unordered_map>

#include "audio/manager/audio_clip_reference.h"
#include "engine/content/asset.h"
#include "engine/content/type_registry.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class EnemyBase;
class Bodyguard;
class President;

// Content: {"type": "FeelSoundList", "fields": {"Gunshot": {"audioClip": "Audio/gunshot"}, ...}}.
// A sound the file leaves out stays silent.
class FeelSoundList : public engine::DataAsset
{
public:
    VXAudio::AudioClipReference Gunshot;
    VXAudio::AudioClipReference Tackle;
    VXAudio::AudioClipReference Mark;
    VXAudio::AudioClipReference Whoosh;
    VXAudio::AudioClipReference WinJingle;
    VXAudio::AudioClipReference FailSting;
    VXAudio::AudioClipReference MusicBed;

    static void Reflect(engine::TypeBuilder<FeelSoundList>& b);
};

class GameSounds : public engine::Component
{
public:
    // The sounds (content field "m_sounds": a FeelSoundList resource path).
    std::shared_ptr<FeelSoundList> m_sounds;

    // Plays one of the list's effects on the sound-effect channel (no-op for an empty one).
    void PlayEffect(const VXAudio::AudioClipReference& sound, const char* name);

    void GameplayEvents_GunFired();
    void GameplayEvents_GameStarted();
    void GameplayEvents_LevelComplete();
    void GameplayEvents_RestartedGame();

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;
    static void Reflect(engine::TypeBuilder<GameSounds>& b);

private:
    void StartMusic();
    void WatchActors();

    struct Seen
    {
        engine::Handle<engine::Component> actor;
        bool flagA = false;  // marked / tackled / alive, by kind
        bool flagB = false;  // tackled the President
    };
    std::unordered_map<const void*, Seen> m_seen;
    bool m_musicStarted = false;
};
