// The game's save buckets: the gameplay kit's keys and the game's own, registered after the
// framework's buckets through ProjectSaveDataInterface.
#pragma once

#include <string>

#include "core/save_data/bucket_base.h"
#include "core/save_data/save_data_interface.h"

// Keys of the gameplay kit (bank, progress, upgrades, cosmetics, prize box, rewards).
class BucketGameplaySubmodule : public VXCore::SaveData::BucketBase
{
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_GAMEPLAYSUBMODULE";
    static constexpr const char* SIMPLE_BANK_MONEY = "simple_bank_money";
    static constexpr const char* PROGRESS_MANAGER_LEVEL = "progress_manager_level";
    static constexpr const char* PROGRESS_MANAGER_STAGE = "progress_manager_stage";
    static constexpr const char* UPGRADE_MANAGER_UPGRADE = "upgrade_manager_upgrade";
    static constexpr const char* WHILE_AWAY_TIME_STAMP = "while_away_time_stamp";
    static constexpr const char* UPGRADE_PURCHASED = "upgrade_purchased";
    // The constant's name says "count"; the saved key text ends in "_cost".
    static constexpr const char* UPGRADE_UNAFFORD_COUNT = "upgrade_unafford_cost";
    static constexpr const char* UNLOCKED_ITEMS = "unlocked_items";
    static constexpr const char* SKIPPED_ITEMS = "skipped_items";
    static constexpr const char* CURRENT_COSMETIC_ITEM = "current_cosmetic";
    static constexpr const char* PRIZE_BOX_KEYS = "prize_box_keys";
    static constexpr const char* PRIZE_BOX_CURRENT_INDEX = "prize_box_current_index";
    static constexpr const char* PROGRESS_REWARD_CURRENT_PERCENT = "progress_reward_current_progress";
    static constexpr const char* SEEN_COSMETICS = "seen_cosmetics";
    static constexpr const char* DOUBLE_BUTTON_IGNORE_COUNT = "double_button_ignore_count";
    static constexpr const char* VISITS_TO_PRIZE_BOX_SCREEN = "visits_to_prize_box_screen";
    static constexpr const char* COSMETIC_UNLOCK_INDEX = "cosmetic_unlock_index";
    static constexpr const char* VISITS_TO_PRIZE_BOX_SCREEN_NO_COSMETIC =
        "visits_to_prize_box_screen_no_cosmetic";
    static constexpr const char* UPGRADE_AFFORD_COUNT = "upgrade_afford_cost";

    // Every key above, in registration order.
    static constexpr const char* KEYS[] = {
        SIMPLE_BANK_MONEY,
        PROGRESS_MANAGER_LEVEL,
        PROGRESS_MANAGER_STAGE,
        UPGRADE_MANAGER_UPGRADE,
        WHILE_AWAY_TIME_STAMP,
        UPGRADE_PURCHASED,
        UPGRADE_UNAFFORD_COUNT,
        UNLOCKED_ITEMS,
        SKIPPED_ITEMS,
        CURRENT_COSMETIC_ITEM,
        PRIZE_BOX_KEYS,
        PRIZE_BOX_CURRENT_INDEX,
        PROGRESS_REWARD_CURRENT_PERCENT,
        SEEN_COSMETICS,
        DOUBLE_BUTTON_IGNORE_COUNT,
        VISITS_TO_PRIZE_BOX_SCREEN,
        COSMETIC_UNLOCK_INDEX,
        VISITS_TO_PRIZE_BOX_SCREEN_NO_COSMETIC,
        UPGRADE_AFFORD_COUNT,
    };

    void AddKeys(KeyBucketDict& keyBucketDict) override;
    std::string GetBucketKey() const override { return BUCKET_KEY; }
};

// The game's own keys.
class BucketGameplay : public VXCore::SaveData::BucketBase
{
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_GAMEPLAY";
    // Placeholder key; nothing reads or writes it.
    static constexpr const char* SAMPLE_KEY = "sample_ley";
    // Set once the player has drawn a first route: the first-move hint never shows again.
    static constexpr const char* FIRST_MOVE_HINT_DONE = "first_move_hint_done";
    // Losses on a level since it was last won (sub-key: the level index): two earn the
    // solution hint, four the skip offer.
    static constexpr const char* LEVEL_LOSSES = "level_losses";

    void AddKeys(KeyBucketDict& keyBucketDict) override;
    std::string GetBucketKey() const override { return BUCKET_KEY; }
};

// The game's bucket hook, an asset the start-up component is configured with (no fields).
class ProjectSaveDataInterface : public VXCore::SaveData::SaveDataInterface
{
public:
    // Appends a BucketGameplaySubmodule, then a BucketGameplay.
    void CreateProjectBuckets(
        std::vector<std::unique_ptr<VXCore::SaveData::BucketBase>>& bucketsToAdd) override;
};
