// Registration of the level's actor components (fields and named bindings) and of the game's
// physics layer names.
#pragma once

// Physics layers the actors' templates use (layer 2, "Ignore Raycast", holds every trigger
// volume: ranges, areas, personal space, and the guns).
constexpr int ACTOR_LAYER_ENEMY = 8;      // attackers' body capsules: drawing rays end on them
constexpr int ACTOR_LAYER_CHARACTER = 9;  // other characters' bodies and input boxes
constexpr int ACTOR_LAYER_RAGDOLL = 10;   // limbs: hit by shots, ignored by drawing rays

// Registers Bodyguard, BodyguardRange, Gun, EnemyBase, Gunman, Thug, EnemyRange, Sniper,
// President, Car, Spectator and CameraController, and names layers 8 to 10 ("Enemy",
// "Character", "Ragdoll"). Idempotent; call before the first level is loaded.
void RegisterActorTypes();
