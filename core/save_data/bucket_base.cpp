/*
 * Keeps one bucket of saved values in memory as a map and moves it to and from a single
 * PlayerPrefs entry named by the bucket key. Changes only touch the map and raise
 * m_needsSaveToDisk, and SaveToDisk later writes the whole map when that flag is up. On the way
 * out the map becomes JSON, is compressed, and is wrapped in a small record that is itself encoded
 * as JSON; LoadFromDisk undoes these steps in reverse. A stored entry that cannot be turned back
 * into a map is copied to another key, and the bucket starts empty.
 */
#include "core/save_data/bucket_base.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/debugging/debugger.h"
#include "core/save_data/save_data_manager.h"
#include "core/utils/compression.h"
#include "core/utils/json_serializer.h"
#include "engine/compat/charconv.h"
#include "engine/platform/application.h"
#include "engine/platform/player_prefs.h"

namespace VXCore::SaveData
{
using Debugging::Debugger;
using Utils::Compression;
using Utils::JsonSerializer;
using Utils::Value;

void BucketBase::AddKeys(KeyBucketDict& /*keyBucketDict*/) {}

void BucketBase::AddKey(KeyBucketDict& keyBucketDict, const std::string& key)
{
    // emplace leaves an existing entry alone, so the first bucket to register a key keeps it. If A
    // and then B register "coins", the entry still points to A and B's attempt is logged; A
    // registering it twice is silent.
    auto [it, inserted] = keyBucketDict.emplace(key, this);
    if (!inserted && it->second != this)
    {
        Debugger::Error("SaveDataManager: key '" + key + "' of bucket " + GetBucketKey() +
                        " is already registered by bucket " + it->second->GetBucketKey() +
                        "; it stays with " + it->second->GetBucketKey());
    }
}

// The result points into m_data, so do not hold it across a call that changes the bucket.
const Value* BucketBase::GetValue(std::string_view key, bool& hasKey) const
{
    const Value* found = m_data.Find(key);
    hasKey = found != nullptr;
    return found;
}

// Returns a copy, so it stays valid after later changes. hasKey tells a stored value that equals
// the default from a missing key.
Value BucketBase::GetValue(std::string_view key, const Value& defaultValue, bool& hasKey) const
{
    const Value* found = GetValue(key, hasKey);
    return found ? *found : defaultValue;
}

void BucketBase::SetValue(std::string key, Value value)
{
    m_data.Set(std::move(key), std::move(value));
    // Raised even when the new value equals the old one; no comparison is made.
    m_needsSaveToDisk = true;
}

bool BucketBase::DeleteKey(std::string_view key)
{
    // A missing key leaves the flag as it was, so deleting nothing causes no write.
    if (!m_data.Erase(key))
        return false;
    m_needsSaveToDisk = true;
    return true;
}

namespace
{
// Hashing that looks string_views up without building a string for each.
struct KeyHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};
}  // namespace

std::size_t BucketBase::DeleteKeys(const std::vector<std::string>& keys)
{
    if (keys.empty())
        return 0;
    // The views borrow the caller's strings, which outlive this call. Duplicates collapse: with
    // keys "a", "b", "b" and only "a" stored, the result is 1.
    const std::unordered_set<std::string_view, KeyHash, std::equal_to<>> lookup(keys.begin(), keys.end());
    const std::size_t removed =
        m_data.EraseIf([&lookup](std::string_view key) { return lookup.find(key) != lookup.end(); });
    if (removed > 0)
        m_needsSaveToDisk = true;
    return removed;
}

// Unlike the other deletions, this removes the stored entry at once. The raised flag makes the
// next SaveToDisk write a record holding an empty map.
void BucketBase::DeleteAll()
{
    m_data.Clear();
    engine::PlayerPrefs::DeleteKey(GetBucketKey());
    m_needsSaveToDisk = true;
}

std::optional<Value> BucketBase::GetCompressedData() const
{
    // The map's text is compressed where the writer left it: a big bucket (the analytics
    // backlog) is megabytes of text that is neither copied nor held twice.
    std::string data;
    if (!JsonSerializer::JsonEncode(
            m_data, [&data](std::string_view json) { data = Compression::CompressStringGZip(json); }))
        return std::nullopt;
    Value::Map record;
    record.Set("version", Value(engine::Application::version()));
    record.Set("compressed", Value(true));
    record.Set("data", Value(std::move(data)));
    return Value(std::move(record));
}

// True only when text was handed to PlayerPrefs; false means either nothing had changed or
// encoding failed, and only the failure is reported.
bool BucketBase::SaveToDisk()
{
    if (!m_needsSaveToDisk)
        return false;
    // Cleared whatever happens: a value that cannot be encoded now will not encode at the next
    // pause either, and the previous stored text must stay as it is.
    m_needsSaveToDisk = false;
    std::optional<Value> record = GetCompressedData();
    std::optional<std::string> text = record ? JsonSerializer::JsonEncode(*record) : std::nullopt;
    if (!text)
    {
        SaveDataManager::ReportSaveFailure("bucket " + GetBucketKey() +
                                           " holds a value that cannot be encoded; not saved");
        return false;
    }
    engine::PlayerPrefs::SetString(GetBucketKey(), std::move(*text));
    return true;
}

// Accepts two shapes: a record such as {"version": "1.0", "compressed": true, "data": "..."},
// whose data is unpacked, and a plain map such as {"coins": 5}, which is returned as it is.
// Anything else gives nullopt, which LoadFromDisk treats as unreadable. Taking the value by copy
// or move lets the map be moved out.
std::optional<Value::Map> BucketBase::BuildDecompressedData(Value decoded)
{
    Value::Map* object = decoded.AsMap();
    if (!object)
        return std::nullopt;
    const Value* compressed = object->Find("compressed");
    const Value* data = object->Find("data");
    if (!compressed)
    {
        // The storage record with its flag missing (a damaged name) is not a bucket's map: no
        // bucket has keys named "version" and "data".
        if (data && data->IsString() && object->Contains("version"))
            return std::nullopt;
        return std::move(*object);
    }
    if (!compressed->IsBool())
        return std::nullopt;
    // With the flag false nothing is unpacked: the outer map itself becomes the bucket's data.
    if (!*compressed->AsBool())
        return std::move(*object);
    const std::string* base64 = data ? data->AsString() : nullptr;
    if (!base64)
        return std::nullopt;
    std::optional<std::string> json = Compression::DecompressStringGZip(*base64);
    if (!json)
        return std::nullopt;
    bool success = false;
    Value inner = JsonSerializer::JsonDecode(*json, success);
    // Valid JSON is not enough; a list or a bare number inside the record is refused too.
    if (!success || !inner.IsMap())
        return std::nullopt;
    return std::move(*inner.AsMap());
}

void BucketBase::KeepAside(const std::string& text, const std::string& what)
{
    const std::string key = GetBucketKey();
    // Where the next save cannot overwrite it, nor a later damaged start replace it.
    const std::string aside = engine::PlayerPrefs::AsideKey(key + CORRUPT_SUFFIX, text);
    engine::PlayerPrefs::SetString(aside, text);
    Debugger::Error("SaveDataManager: the stored entry of bucket " + key + " " + what + "; it was kept as " +
                    aside + " and the bucket starts empty");
    m_data.Clear();
}

// Leaves m_needsSaveToDisk untouched, so loading alone does not cause a write.
void BucketBase::LoadFromDisk()
{
    const std::string key = GetBucketKey();
    using Kind = engine::PreferenceStore::Kind;
    switch (engine::PlayerPrefs::KindOf(key))
    {
        case Kind::NONE:
            break;
        case Kind::INT:
            KeepAside(std::to_string(engine::PlayerPrefs::GetInt(key)), "is a number, not a bucket's text");
            break;
        case Kind::FLOAT:
        {
            char number[32];
            const auto end =
                engine::compat::to_chars(number, number + sizeof number, engine::PlayerPrefs::GetFloat(key))
                    .ptr;
            // to_chars writes no terminating null, so the string is built from the range up to
            // end.
            KeepAside(std::string(number, end), "is a number, not a bucket's text");
            break;
        }
        case Kind::STRING:
        {
            const std::string text = engine::PlayerPrefs::GetString(key, "");
            // Empty text counts as nothing stored, so no copy is kept aside.
            if (text.empty())
                break;
            bool success = false;
            Value decoded = JsonSerializer::JsonDecode(text, success);
            std::optional<Value::Map> data =
                success ? BuildDecompressedData(std::move(decoded)) : std::nullopt;
            if (data)
                m_data = std::move(*data);
            else
                KeepAside(text, "cannot be read");
            break;
        }
    }
    // Runs on every path, including a missing or unreadable entry, so an override must cope with
    // an empty map.
    ProcessDataFromDisk();
}

}  // namespace VXCore::SaveData
