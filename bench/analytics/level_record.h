// The analytics benchmarks' payload: a record like the game's level records (about 400 bytes of
// JSON once its id is added), numbered `i` so that consecutive records differ.
#pragma once

#include <cstdint>

#include "core/utils/value.h"

namespace bench_analytics
{
inline VXCore::Utils::Value LevelRecord(int i)
{
    using VXCore::Utils::Value;
    Value record = Value::MakeMap();
    record["event_info_created"] = static_cast<int64_t>(1766620800000 + i);
    record["event_info_timezone_offset"] = 0;
    record["app_session_id"] = static_cast<int64_t>(4242424242);
    record["game_info_id"] = "Vorlix.Guardline";
    record["game_vendor_id"] = "3F2A9C1E77B44F0E9D1A2B8C6E5F4A31";
    record["game_level_value"] = i % 97;
    record["game_stage_value"] = 0;
    record["game_stage_context"] = "complete";
    record["event_info_type"] = "game_level_progress";
    record["event_info_submitted"] = static_cast<int64_t>(1766620800500 + i);
    return record;
}
}  // namespace bench_analytics
