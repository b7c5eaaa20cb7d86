/*
 * Turns game events and per-frame changes in the actors into sounds taken from one FeelSoundList.
 * Event handlers play their effect at once, while LateUpdate first tries to start the music and
 * then compares enemies, guards and the President with the states remembered in m_seen. Effects
 * from both routes go through PlayEffect, which drops them when no window is shown or the clip is
 * empty. A restart empties m_seen but leaves the music flag alone, so the bed is started once per
 * component.
 */
#include "game/feel/game_sounds.h"

#include <cstdio>
#include <cstdlib>

#include "audio/manager/audio_manager.h"
#include "core/services/nexum.h"
#include "engine/runtime/time.h"
#include "engine/runtime/world.h"
#include "game/actors/bodyguard.h"
#include "game/actors/enemy_base.h"
#include "game/actors/president.h"
#include "game/events/gameplay_events.h"
#include "game/feel/feel_support.h"
#include "game/save/vorlix.h"

using namespace engine;

void FeelSoundList::Reflect(TypeBuilder<FeelSoundList>& b)
{
    b.Field("Gunshot", &FeelSoundList::Gunshot)
        .Field("Tackle", &FeelSoundList::Tackle)
        .Field("Mark", &FeelSoundList::Mark)
        .Field("Whoosh", &FeelSoundList::Whoosh)
        .Field("WinJingle", &FeelSoundList::WinJingle)
        .Field("FailSting", &FeelSoundList::FailSting)
        .Field("MusicBed", &FeelSoundList::MusicBed);
}

void GameSounds::Awake()
{
    GameplayEvents::GunFiredEvent.Subscribe(this, &GameSounds::GameplayEvents_GunFired);
    GameplayEvents::GameStarted.Subscribe(this, &GameSounds::GameplayEvents_GameStarted);
    GameplayEvents::LevelComplete.Subscribe(this, &GameSounds::GameplayEvents_LevelComplete);
    GameplayEvents::RestartedGame.Subscribe(this, &GameSounds::GameplayEvents_RestartedGame);
}

// These calls mirror the ones in Awake; a subscription left behind would leave the event pointing
// at a destroyed component.
void GameSounds::OnDestroy()
{
    GameplayEvents::GunFiredEvent.Unsubscribe(this, &GameSounds::GameplayEvents_GunFired);
    GameplayEvents::GameStarted.Unsubscribe(this, &GameSounds::GameplayEvents_GameStarted);
    GameplayEvents::LevelComplete.Unsubscribe(this, &GameSounds::GameplayEvents_LevelComplete);
    GameplayEvents::RestartedGame.Unsubscribe(this, &GameSounds::GameplayEvents_RestartedGame);
}

// The name serves only the trace, which is written after the play call, so a dropped sound leaves
// no entry.
void GameSounds::PlayEffect(const VXAudio::AudioClipReference& sound, const char* name)
{
    if (!Feel::WindowShown() || !sound.HasClip())
        return;
    Vorlix::PlayOneShotSFX(&sound, 1.0f, VXAudio::AudioManager::CHANNEL_SFX);
    Feel::Trace(name);
}

// LateUpdate calls this every frame, so an unmet condition is simply tried again until the flag is
// set.
void GameSounds::StartMusic()
{
    // The service registers during start-up; until then there is nothing to play through.
    if (m_musicStarted || !m_sounds || !m_sounds->MusicBed.HasClip() || !VXCore::Nexum::Audio())
        return;
    m_musicStarted = true;
    Vorlix::PlayMusic(&m_sounds->MusicBed, 0.0f, true, true, {}, VXAudio::AudioManager::CHANNEL_MUSIC);
    Feel::Trace("MusicBed");
}

void GameSounds::GameplayEvents_GunFired()
{
    if (m_sounds)
        PlayEffect(m_sounds->Gunshot, "Gunshot");
}

void GameSounds::GameplayEvents_GameStarted()
{
    if (m_sounds)
        PlayEffect(m_sounds->Whoosh, "Whoosh");
}

void GameSounds::GameplayEvents_LevelComplete()
{
    if (m_sounds)
        PlayEffect(m_sounds->WinJingle, "WinJingle");
}

// With the map empty, the next LateUpdate treats each actor it finds as new and records its state
// without a sound.
void GameSounds::GameplayEvents_RestartedGame()
{
    m_seen.clear();
}

void GameSounds::LateUpdate()
{
    if (!Feel::WindowShown())
        return;
    StartMusic();
    WatchActors();
}

void GameSounds::WatchActors()
{
    if (!m_sounds)
        return;
    // A sound plays on a change since the last frame; an actor seen for the first time only
    // records its state.
    auto changed = [this](Component* actor, bool a, bool b, bool& outA, bool& outB)
    {
        // The key is the actor's address, which a new actor may reuse after the old one is gone.
        // The stored handle tells the two apart: a dead one makes the entry start over.
        auto [it, inserted] = m_seen.try_emplace(actor, Seen{Handle<Component>(actor), a, b});
        if (inserted || !it->second.actor.IsAlive())
        {
            it->second = Seen{Handle<Component>(actor), a, b};
            outA = outB = false;
            return;
        }
        // Only a step from false to true counts. An enemy unmarked in frame 9 and marked from
        // frame 10 to 12 reports true in frame 10 alone.
        outA = a && !it->second.flagA;
        outB = b && !it->second.flagB;
        it->second.flagA = a;
        it->second.flagB = b;
    };
    bool tackle = false, mark = false, fail = false;
    for (EnemyBase* enemy : FindObjectsOfType<EnemyBase>())
    {
        bool marked = false, tackledPresident = false;
        changed(enemy, enemy->IsMarked(), enemy->HasTackledPresident(), marked, tackledPresident);
        // Changes are gathered with OR, so several in one frame still give one sound of each kind.
        mark |= marked;
        tackle |= tackledPresident;
    }
    for (Bodyguard* guard : FindObjectsOfType<Bodyguard>())
    {
        bool tackled = false, unused = false;
        changed(guard, guard->HasTackled(), false, tackled, unused);
        tackle |= tackled;
    }
    if (President* president = FindObjectOfType<President>())
    {
        bool died = false, unused = false;
        // The flag is negated so that death is the step to true; a President already dead when
        // first seen gives no sting.
        changed(president, !president->IsAlive(), false, died, unused);
        fail |= died;
    }
    if (tackle)
        PlayEffect(m_sounds->Tackle, "Tackle");
    if (mark)
        PlayEffect(m_sounds->Mark, "Mark");
    if (fail)
        PlayEffect(m_sounds->FailSting, "FailSting");
}

void GameSounds::Reflect(TypeBuilder<GameSounds>& b)
{
    b.Field("m_sounds", &GameSounds::m_sounds);
}
