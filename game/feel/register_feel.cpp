/*
 * Ties the type names used in content to the C++ classes behind them, in one call.
 */
#include "game/feel/register_feel.h"

#include "engine/content/type_registry.h"
#include "game/feel/character_decor.h"
#include "game/feel/first_move_hint.h"
#include "game/feel/game_sounds.h"
#include "game/feel/round_moments.h"
#include "game/feel/shot_effects.h"

// Has to run before content that uses these names is loaded.
void RegisterFeelTypes()
{
    auto& registry = engine::TypeRegistry::Instance();
    // The list derives from DataAsset, hence its own call; the rest are components.
    registry.RegisterDataAsset<FeelSoundList>("FeelSoundList");
    registry.RegisterComponent<GameSounds>("GameSounds");
    registry.RegisterComponent<ShotEffects>("ShotEffects");
    registry.RegisterComponent<CharacterDecor>("CharacterDecor");
    registry.RegisterComponent<RoundMoments>("RoundMoments");
    registry.RegisterComponent<FirstMoveHint>("FirstMoveHint");
}
