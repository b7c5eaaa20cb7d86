// The framework's six built-in buckets, created by SaveDataManager in this order: device, use
// stats, debug, audio, haptic, analytics local storage.
#pragma once

#include <string>

#include "core/save_data/bucket_base.h"

namespace VXCore::SaveData
{
// Device identity.
class BucketDevice : public BucketBase
{
public:
    // This text names the preference entry. After a change to it, the entry saved under the former
    // name is no longer loaded and the bucket starts empty.
    static constexpr const char* BUCKET_KEY = "BUCKET_DEVICE";
    static constexpr const char* VENDOR_ID = "vendor_id";

    void AddKeys(KeyBucketDict& keyBucketDict) override;
    std::string GetBucketKey() const override { return BUCKET_KEY; }
    // Has the same empty body as the base hook, so the loaded values stay as they were stored.
    void ProcessDataFromDisk() override {}
};

// Boot and session counters of the usage statistics.
class BucketUseStats : public BucketBase
{
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_USE_STATS";
    // These texts serve twice: they route a call to this bucket, and with an empty sub-key they
    // are also the exact names in the stored map. Renaming one therefore orphans the value saved
    // under the old name.
    static constexpr const char* STATS_SESSION_COUNT = "stats_session_count";
    static constexpr const char* STATS_BOOT_COUNT = "stats_boot_count";
    static constexpr const char* STATS_INSTALL_TIME = "stats_install_time";
    static constexpr const char* STATS_SESSION_COUNT_THIS_VERSION = "stats_session_count_this_version";
    static constexpr const char* STATS_BOOT_COUNT_THIS_VERSION = "stats_boot_count_this_version";
    static constexpr const char* STATS_SESSION_FINISHED_TIME_STAMP = "stats_session_finished_time_stamp";
    static constexpr const char* ACCUMULATIVE_SESSION_TIME = "accumulative_session_time";
    static constexpr const char* TOTAL_NUMBER_OF_PLAYS = "total_number_of_plays";
    static constexpr const char* INTERSTITIALS_WATCHED = "interstitials_watched";
    static constexpr const char* CURRENT_INSTALL_VERSION = "current_install_version";
    static constexpr const char* ORIGINAL_INSTALL_VERSION = "original_install_version";

    void AddKeys(KeyBucketDict& keyBucketDict) override;
    std::string GetBucketKey() const override { return BUCKET_KEY; }
};

// Debug-log settings.
class BucketDebug : public BucketBase
{
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_DEBUG";
    static constexpr const char* DEBUGGER_SETTINGS = "debugger_settings";

    void AddKeys(KeyBucketDict& keyBucketDict) override;
    std::string GetBucketKey() const override { return BUCKET_KEY; }
};

// Audio switches.
class BucketAudio : public BucketBase
{
public:
    // Unlike its neighbours this name has no BUCKET_ prefix. Bringing it into line would point the
    // bucket at a different preference entry and lose the saved switches.
    static constexpr const char* BUCKET_KEY = "Audio";
    // Key lookup compares exact text, so case matters: "music_enabled" would not reach this
    // bucket.
    static constexpr const char* MUSIC_ENABLED = "MUSIC_ENABLED";
    static constexpr const char* SFX_ENABLED = "SFX_ENABLED";

    void AddKeys(KeyBucketDict& keyBucketDict) override;
    std::string GetBucketKey() const override { return BUCKET_KEY; }
};

// Haptics switch.
class BucketHaptic : public BucketBase
{
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_HAPTIC_MANAGER";
    static constexpr const char* HAPTIC_ENABLED = "haptic_enabled";

    void AddKeys(KeyBucketDict& keyBucketDict) override;
    std::string GetBucketKey() const override { return BUCKET_KEY; }
};

// The analytics event backlog of the local event store.
class BucketAnalyticsProviderLocalStorage : public BucketBase
{
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_ANALYTICS_PROVIDER_LOCAL_STORAGE";
    // Save keys of all buckets share one map, so even a general name like this is taken for the
    // whole program. Built-in buckets register before the delegate's, so a project bucket adding
    // "item_count" would be reported and this bucket would stay the owner.
    static constexpr const char* ITEM_COUNT = "item_count";
    static constexpr const char* ITEM_JSON = "item_json";

    void AddKeys(KeyBucketDict& keyBucketDict) override;
    std::string GetBucketKey() const override { return BUCKET_KEY; }
};

}  // namespace VXCore::SaveData
