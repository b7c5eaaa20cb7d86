/*
 * Puts the sound list asset and the feel components into the one type registry, each under a fixed
 * name, after the audio types the list's fields are made of.
 */
#include "game/feel/register_feel.h"

#include "audio/manager/audio_service_setup.h"
#include "engine/content/type_registry.h"
#include "game/feel/character_decor.h"
#include "game/feel/first_move_hint.h"
#include "game/feel/game_sounds.h"
#include "game/feel/round_moments.h"
#include "game/feel/scene_sounds.h"
#include "game/feel/shot_effects.h"

void RegisterFeelTypes()
{
    // The sound list's fields are the audio layer's clip references.
    VXAudio::RegisterAudioServiceTypes();
    auto& registry = engine::TypeRegistry::Instance();
    // Content refers to the types by these strings, so a renamed one no longer matches content
    // that uses it.
    registry.RegisterDataAsset<FeelSoundList>("FeelSoundList");
    registry.RegisterComponent<GameSounds>("GameSounds");
    registry.RegisterComponent<ShotEffects>("ShotEffects");
    registry.RegisterComponent<CharacterDecor>("CharacterDecor");
    registry.RegisterComponent<RoundMoments>("RoundMoments");
    registry.RegisterComponent<FirstMoveHint>("FirstMoveHint");
    registry.RegisterComponent<SceneSounds>("SceneSounds");
}
