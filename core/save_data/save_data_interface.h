// The start-up component's save configuration: an editor-made asset that is the project's
// bucket hook. Projects derive from it and register their type (the game's is
// ProjectSaveDataInterface).
#pragma once

#include "core/save_data/save_data_manager.h"
#include "engine/content/asset.h"

namespace VXCore::SaveData
{
class SaveDataInterface : public engine::DataAsset, public SaveDataManager::IDelegate
{
public:
    // Base: contributes no buckets.
    void CreateProjectBuckets(std::vector<std::unique_ptr<BucketBase>>& /*bucketsToAdd*/) override {}
};
}  // namespace VXCore::SaveData
