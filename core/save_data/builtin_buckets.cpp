/*
 * Connects the built-in save keys to the buckets that own them. The manager calls AddKeys on each
 * bucket while it builds its key map; AddKey enters a key with this bucket as owner, and a key
 * that already has an owner keeps it.
 */
#include "core/save_data/builtin_buckets.h"

namespace VXCore::SaveData
{
void BucketDevice::AddKeys(KeyBucketDict& keyBucketDict)
{
    BucketBase::AddKeys(keyBucketDict);
    AddKey(keyBucketDict, VENDOR_ID);
}

void BucketUseStats::AddKeys(KeyBucketDict& keyBucketDict)
{
    BucketBase::AddKeys(keyBucketDict);
    // A name left out of this list has no owner: SetValue then logs an error and stores nothing,
    // and the typed reads return their default.
    for (const char* key :
         {STATS_SESSION_COUNT, STATS_BOOT_COUNT, STATS_INSTALL_TIME, STATS_SESSION_COUNT_THIS_VERSION,
          STATS_BOOT_COUNT_THIS_VERSION, STATS_SESSION_FINISHED_TIME_STAMP, ACCUMULATIVE_SESSION_TIME,
          TOTAL_NUMBER_OF_PLAYS, INTERSTITIALS_WATCHED, CURRENT_INSTALL_VERSION, ORIGINAL_INSTALL_VERSION})
        AddKey(keyBucketDict, key);
}

void BucketDebug::AddKeys(KeyBucketDict& keyBucketDict)
{
    BucketBase::AddKeys(keyBucketDict);
    AddKey(keyBucketDict, DEBUGGER_SETTINGS);
}

void BucketAudio::AddKeys(KeyBucketDict& keyBucketDict)
{
    BucketBase::AddKeys(keyBucketDict);
    AddKey(keyBucketDict, MUSIC_ENABLED);
    AddKey(keyBucketDict, SFX_ENABLED);
}

void BucketHaptic::AddKeys(KeyBucketDict& keyBucketDict)
{
    BucketBase::AddKeys(keyBucketDict);
    AddKey(keyBucketDict, HAPTIC_ENABLED);
}

void BucketAnalyticsProviderLocalStorage::AddKeys(KeyBucketDict& keyBucketDict)
{
    BucketBase::AddKeys(keyBucketDict);
    AddKey(keyBucketDict, ITEM_COUNT);
    AddKey(keyBucketDict, ITEM_JSON);
}

}  // namespace VXCore::SaveData
