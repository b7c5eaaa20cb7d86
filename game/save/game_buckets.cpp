/*
 * Declares the save keys of the game's two buckets and hands new buckets to the framework, which
 * takes ownership of them.
 */
#include "game/save/game_buckets.h"

void BucketGameplaySubmodule::AddKeys(KeyBucketDict& keyBucketDict)
{
    BucketBase::AddKeys(keyBucketDict);
    // A key constant missing from KEYS is not registered by this loop.
    for (const char* key : KEYS)
        AddKey(keyBucketDict, key);
}

void BucketGameplay::AddKeys(KeyBucketDict& keyBucketDict)
{
    BucketBase::AddKeys(keyBucketDict);
    AddKey(keyBucketDict, SAMPLE_KEY);
    AddKey(keyBucketDict, FIRST_MOVE_HINT_DONE);
    AddKey(keyBucketDict, LEVEL_LOSSES);
}

void ProjectSaveDataInterface::CreateProjectBuckets(
    std::vector<std::unique_ptr<VXCore::SaveData::BucketBase>>& bucketsToAdd)
{
    bucketsToAdd.push_back(std::make_unique<BucketGameplaySubmodule>());
    bucketsToAdd.push_back(std::make_unique<BucketGameplay>());
}
