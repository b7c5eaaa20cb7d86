/*
 * Names the debug log's systems, then registers the save hook asset, linked to its core base
 * class, and the progress component under the string names by which the type registry knows them.
 */
#include "game/progress/game_spine_types.h"

#include "core/debugging/debugger.h"
#include "core/services/core_types.h"
#include "engine/content/type_registry.h"
#include "game/progress/game_progress_manager.h"
#include "game/save/game_buckets.h"
#include "game/save/shared_systems.h"

void RegisterGameSpineTypes()
{
    // The save hook names its core base, which must be registered first.
    VXCore::RegisterCoreTypes();
    VXCore::Debugging::Debugger::RegisterSystemNames(SharedSystems::SystemNames());
    auto& registry = engine::TypeRegistry::Instance();
    registry.RegisterDataAsset<ProjectSaveDataInterface>("ProjectSaveDataInterface")
        .Base<VXCore::SaveData::SaveDataInterface>();
    registry.RegisterComponent<VXGameplay::GameProgressManager>("GameProgressManager");
}
