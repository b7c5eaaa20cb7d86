// Buckets the game stored in its preference file, read back for tests. prefs.json keeps each
// bucket under its key as the text of {"version", "compressed": true, "data"}, "data" being
// Base64 of gzip of the bucket's JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "common/world/temp_dir.h"
#include "core/utils/compression.h"

namespace testing_support
{
// The bucket `key` of the preference file at `prefsPath` as JSON; null when the file, the key or
// a compressed entry that decodes is missing.
inline nlohmann::json StoredBucket(const std::string& prefsPath, const std::string& key)
{
    const auto prefs = nlohmann::json::parse(ReadText(prefsPath), nullptr, false);
    if (!prefs.is_object() || !prefs.contains(key) || !prefs[key].is_string())
        return nullptr;
    const auto entry = nlohmann::json::parse(prefs[key].get<std::string>(), nullptr, false);
    if (!entry.is_object() || !entry.value("compressed", false))
        return nullptr;
    const auto text = VXCore::Utils::Compression::DecompressStringGZip(entry.value("data", std::string()));
    if (!text)
        return nullptr;
    const auto bucket = nlohmann::json::parse(*text, nullptr, false);
    return bucket.is_object() ? bucket : nlohmann::json();
}
}  // namespace testing_support
