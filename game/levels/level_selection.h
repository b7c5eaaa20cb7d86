// Which scene a world's levels are made of when a tool decides instead of the catalogue: the
// route solver and `guardline --level-scene NAME` play one chosen scene as the current level.
// A per-world service (World::GetSystem<LevelSelection>()), set before the first level is
// built; the scenario assembler reads it on every build. Main thread of its world only.
#pragma once

#include <string>

#include "engine/runtime/world_system.h"

namespace VXGameplay
{
class LevelSelection : public engine::WorldSystem
{
public:
    using WorldSystem::WorldSystem;

    // The scene built as every level's body, whatever the loader mode and level index; empty
    // (the default) leaves the choice to the catalogue.
    std::string scene;
};
}  // namespace VXGameplay
