/*
 * Routes every save value to the bucket that registered its key and decides when the buckets reach
 * the preference file. Initialise must run first: it fills m_buckets, the sole owner, and two maps
 * of raw pointers into it, one by save key and one by bucket key. Typed setters end in SetValue,
 * which only changes memory, while most getters go through TypedRead, which looks up a value,
 * converts it and falls back. Save, pause and quit meet in SaveNow, which has changed buckets
 * write their entries before flushing the preferences. SaveBatch counts open scopes in
 * m_batchDepth, so that explicit saves wait for the outermost one to end.
 */
#include "core/save_data/save_data_manager.h"

#include "core/debugging/debugger.h"
#include "core/save_data/builtin_buckets.h"
#include "engine/compat/charconv.h"
#include "engine/platform/player_prefs.h"

namespace VXCore::SaveData
{
using Debugging::Debugger;
using Utils::Value;

namespace
{
// The log channel that save failures are filed under.
constexpr const char* SAVE_CHANNEL = "SAVE_DATA";

// Names a key for an error text: "level" with "3" gives 'level' (sub-key '3'), and an empty
// sub-key leaves just 'level'.
std::string Describe(std::string_view key, std::string_view subKey)
{
    std::string text = "'" + std::string(key) + "'";
    if (!subKey.empty())
        text += " (sub-key '" + std::string(subKey) + "')";
    return text;
}

// Numeric text as a float; nullopt unless the whole text is a number.
std::optional<float> ParseFloat(const std::string& text)
{
    float value = 0.0f;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    // The standard from_chars refuses a leading '+', so one is stepped over first: "+2.5" parses
    // as 2.5.
    auto [ptr, ec] = engine::compat::from_chars(begin, end, value);
    // "2.5x" stops with ptr short of end, and empty text or a lone "+" leaves begin equal to end;
    // both are refused.
    if (ec != std::errc() || ptr != end || begin == end)
        return std::nullopt;
    return value;
}
}  // namespace

// No separator is put between the parts: "level" and "3" give "level3", and an empty sub-key gives
// the key itself. Reads, writes and deletes all build their keys here, so a change in the form
// would lose values already stored.
std::string SaveDataManager::StoredKey(std::string_view key, std::string_view subKey)
{
    std::string stored;
    stored.reserve(key.size() + subKey.size());
    stored.append(key);
    stored.append(subKey);
    return stored;
}

// The order matters. Buckets must exist before they can register keys, and the hooks need loaded
// values to work on. Transfers run before the removal of old keys, so a bucket can still move a
// value that the clean-up would drop.
void SaveDataManager::Initialise(IDelegate* del)
{
    m_delegate = del;
    m_buckets.clear();
    m_keyBucketDict.clear();
    m_storageKeyBucketDict.clear();
    CreateBuckets();
    CreateBucketDictionary();
    LoadFromDisk();
    TransferAnyDataBetweenBuckets();
    RemoveAnyOldKeys();
}

// The order here is also the order of key registration, loading and saving. Since replacing is
// off, a project bucket whose bucket key matches a built-in one is ignored.
void SaveDataManager::CreateBuckets()
{
    AddBucket(std::make_unique<BucketDevice>(), false);
    AddBucket(std::make_unique<BucketUseStats>(), false);
    AddBucket(std::make_unique<BucketDebug>(), false);
    AddBucket(std::make_unique<BucketAudio>(), false);
    AddBucket(std::make_unique<BucketHaptic>(), false);
    AddBucket(std::make_unique<BucketAnalyticsProviderLocalStorage>(), false);
    if (m_delegate)
    {
        std::vector<std::unique_ptr<BucketBase>> bucketsToAdd;
        m_delegate->CreateProjectBuckets(bucketsToAdd);
        for (auto& bucket : bucketsToAdd)
            if (bucket)
                AddBucket(std::move(bucket), false);
    }
}

// Only files the bucket under its bucket key. Routing its save keys and loading its values are
// separate steps, which Initialise runs after all buckets are added.
bool SaveDataManager::AddBucket(std::unique_ptr<BucketBase> bucket, bool allowReplaceBucket)
{
    if (!bucket)
        return false;
    const std::string bucketKey = bucket->GetBucketKey();
    auto existing = m_storageKeyBucketDict.find(bucketKey);
    if (existing != m_storageKeyBucketDict.end())
    {
        if (!allowReplaceBucket)
            return false;
        // Erasing from m_buckets destroys the old bucket; after that the pointer serves only as an
        // address to compare with, and is not dereferenced.
        BucketBase* old = existing->second;
        std::erase_if(m_buckets, [old](const std::unique_ptr<BucketBase>& b) { return b.get() == old; });
        // Keys already routed to the old bucket must not dangle.
        std::erase_if(m_keyBucketDict, [old](const auto& entry) { return entry.second == old; });
    }
    // The raw pointer has to be taken before the move on the next line, which leaves `bucket`
    // null.
    m_storageKeyBucketDict[bucketKey] = bucket.get();
    m_buckets.push_back(std::move(bucket));
    return true;
}

// Buckets that register through AddKey cannot take over a key, so for a key claimed twice the
// earlier bucket in m_buckets wins.
void SaveDataManager::CreateBucketDictionary()
{
    for (auto& bucket : m_buckets)
        bucket->AddKeys(m_keyBucketDict);
}

void SaveDataManager::LoadFromDisk()
{
    for (auto& bucket : m_buckets)
        bucket->LoadFromDisk();
}

void SaveDataManager::TransferAnyDataBetweenBuckets()
{
    for (auto& bucket : m_buckets)
        bucket->TransferAnyKeysToAnotherBucket();
}

void SaveDataManager::RemoveAnyOldKeys()
{
    for (auto& bucket : m_buckets)
        bucket->RemoveAnyOldKeys();
}

BucketBase* SaveDataManager::GetBucketForKey(std::string_view key) const
{
    auto it = m_keyBucketDict.find(std::string(key));
    return it == m_keyBucketDict.end() ? nullptr : it->second;
}

BucketBase* SaveDataManager::GetBucketByStorageKey(std::string_view bucketKey) const
{
    auto it = m_storageKeyBucketDict.find(std::string(bucketKey));
    return it == m_storageKeyBucketDict.end() ? nullptr : it->second;
}

// Tells two misses apart: a null outBucket means that nobody registered the key, while a null
// result with outBucket set means that the bucket holds no such value. The returned pointer is
// valid only until the bucket changes.
const Value* SaveDataManager::Find(std::string_view key, std::string_view subKey,
                                   const BucketBase*& outBucket) const
{
    outBucket = GetBucketForKey(key);
    if (!outBucket)
        return nullptr;
    bool hasKey = false;
    return outBucket->GetValue(StoredKey(key, subKey), hasKey);
}

template <class T, class Convert, class Legacy>
T SaveDataManager::TypedRead(std::string_view key, std::string_view subKey, const T& defaultValue,
                             std::string_view operation, std::string_view expected, Convert convert,
                             Legacy legacy) const
{
    const BucketBase* bucket = nullptr;
    const Value* value = Find(key, subKey, bucket);
    if (!bucket)
        return defaultValue;
    if (!value)
    {
        // The sub-key plays no part in the legacy lookup. What is found is not copied into the
        // bucket, so later reads come here again until a value is set.
        const std::string bare(key);
        return engine::PlayerPrefs::HasKey(bare) ? legacy(bare, defaultValue) : defaultValue;
    }
    if (std::optional<T> converted = convert(*value))
        return std::move(*converted);
    // Only a value of the wrong kind is logged; a missing key or bucket gives the default
    // silently.
    Debugger::Error("SaveDataManager: " + std::string(operation) + " of " + Describe(key, subKey) +
                    " found a " + std::string(Utils::TypeName(value->GetType())) + ", not " +
                    std::string(expected));
    return defaultValue;
}

int SaveDataManager::GetInt(std::string_view key, std::string_view subKey, int defaultValue) const
{
    return TypedRead<int>(
        key, subKey, defaultValue, "GetInt", "an integer",
        [](const Value& value) -> std::optional<int> { return value.AsInt(); },
        [](const std::string& bare, int fallback) { return engine::PlayerPrefs::GetInt(bare, fallback); });
}

// Only a stored 1 is true: 0, 2 or -1 all read as false. A value of the wrong kind is logged under
// the name GetInt.
bool SaveDataManager::GetBool(std::string_view key, std::string_view subKey, bool defaultValue) const
{
    return GetInt(key, subKey, defaultValue ? 1 : 0) == 1;
}

// Numbers held as text are accepted too, so a stored "1.5" reads as 1.5; text that is not a number
// is logged and gives the default.
float SaveDataManager::GetFloat(std::string_view key, std::string_view subKey, float defaultValue) const
{
    return TypedRead<float>(
        key, subKey, defaultValue, "GetFloat", "a number",
        [](const Value& value) -> std::optional<float>
        {
            if (std::optional<float> number = value.AsFloat())
                return number;
            const std::string* text = value.AsString();
            return text ? ParseFloat(*text) : std::nullopt;
        },
        [](const std::string& bare, float fallback)
        { return engine::PlayerPrefs::GetFloat(bare, fallback); });
}

std::string SaveDataManager::GetString(std::string_view key, std::string_view subKey,
                                       const std::string& defaultValue) const
{
    return TypedRead<std::string>(
        key, subKey, defaultValue, "GetString", "a string",
        [](const Value& value) -> std::optional<std::string>
        {
            if (const std::string* text = value.AsString())
                return *text;
            // A stored null reads as no text.
            if (value.IsNull())
                return std::string();
            return std::nullopt;
        },
        [](const std::string& bare, const std::string& fallback)
        { return engine::PlayerPrefs::GetString(bare, fallback); });
}

// Does not use TypedRead, so there is no legacy lookup and no error log. A missing or non-text
// value gives the default, but text that is not wholly a 64-bit decimal number, such as "12x" or
// one too large, gives 0.
int64_t SaveDataManager::GetLong(std::string_view key, std::string_view subKey, int64_t defaultValue) const
{
    const BucketBase* bucket = nullptr;
    const Value* value = Find(key, subKey, bucket);
    const std::string* text = value ? value->AsString() : nullptr;
    if (!text)
        return defaultValue;
    int64_t parsed = 0;
    const char* begin = text->data();
    const char* end = begin + text->size();
    auto [ptr, ec] = std::from_chars(begin, end, parsed);
    return ec == std::errc() && ptr == end ? parsed : 0;
}

// Reads through GetString, so a legacy preference under the bare key can supply the text as well.
// GetList and GetDictionary take an empty result as nothing stored.
std::string SaveDataManager::GetHolderText(std::string_view key, std::string_view subKey) const
{
    return GetString(key, subKey, std::string());
}

// GetDictionary also reports here when there are fewer values than keys, yet still returns the
// pairs that are complete.
void SaveDataManager::ReportHolderError(std::string_view key, std::string_view subKey)
{
    Debugger::Error("SaveDataManager: the stored container of " + Describe(key, subKey) + " cannot be read");
}

void SaveDataManager::SetInt(std::string_view key, std::string_view subKey, int value)
{
    SetValue(key, subKey, Value(static_cast<int32_t>(value)));
}

void SaveDataManager::SetBool(std::string_view key, std::string_view subKey, bool value)
{
    SetValue(key, subKey, Value(static_cast<int32_t>(value ? 1 : 0)));
}

void SaveDataManager::SetFloat(std::string_view key, std::string_view subKey, float value)
{
    SetValue(key, subKey, Value(value));
}

void SaveDataManager::SetLong(std::string_view key, std::string_view subKey, int64_t value)
{
    SetValue(key, subKey, Value(std::to_string(value)));
}

void SaveDataManager::SetString(std::string_view key, std::string_view subKey, const std::string& value)
{
    SetValue(key, subKey, Value(value));
}

// The bucket is looked up by `key` alone, so sub-keys need no registration. The change stays in
// memory until a save.
void SaveDataManager::SetValue(std::string_view key, std::string_view subKey, Value value)
{
    BucketBase* bucket = GetBucketForKey(key);
    if (!bucket)
    {
        Debugger::Error("SaveDataManager: cannot set " + Describe(key, subKey) +
                        ": no bucket registered the key");
        return;
    }
    bucket->SetValue(StoredKey(key, subKey), std::move(value));
}

void SaveDataManager::DeleteKey(std::string_view key, std::string_view subKey)
{
    BucketBase* bucket = GetBucketForKey(key);
    if (!bucket)
    {
        Debugger::Error("SaveDataManager: cannot delete " + Describe(key, subKey) +
                        ": no bucket registered the key");
        return;
    }
    // The result is ignored: deleting a value that is not stored is no error, as long as the key
    // is registered.
    bucket->DeleteKey(StoredKey(key, subKey));
}

void SaveDataManager::DeleteKeys(std::string_view key, const std::vector<std::string>& subKeys)
{
    BucketBase* bucket = GetBucketForKey(key);
    if (!bucket)
    {
        Debugger::Error("SaveDataManager: cannot delete " + Describe(key, {}) +
                        ": no bucket registered the key");
        return;
    }
    // For "level" with sub-keys "1" and "2" the list is "level1" and "level2". The value under the
    // bare key stays unless an empty sub-key is passed.
    std::vector<std::string> stored;
    stored.reserve(subKeys.size());
    for (const std::string& subKey : subKeys)
        stored.push_back(StoredKey(key, subKey));
    bucket->DeleteKeys(stored);
}

// The key routing is kept, so values can be set again at once without another Initialise.
void SaveDataManager::DeleteAll()
{
    for (auto& bucket : m_buckets)
        bucket->DeleteAll();
}

bool SaveDataManager::SaveToDisk()
{
    bool encoded = true;
    // Unchanged buckets must be skipped before the call, because a bucket's SaveToDisk also
    // returns false when it had nothing to write, which would count as a failure. One failing
    // bucket does not stop the rest.
    for (auto& bucket : m_buckets)
        if (bucket->NeedsSaveToDisk() && !bucket->SaveToDisk())
            encoded = false;
    return encoded;
}

SaveDataManager::SaveBatch::SaveBatch(SaveDataManager* manager) : m_manager(manager)
{
    if (m_manager)
        ++m_manager->m_batchDepth;
}

SaveDataManager::SaveBatch::~SaveBatch()
{
    // The depth drops before it is tested, so with two nested batches the inner one goes from 2 to
    // 1 and returns, and the outer one reaches 0 and saves if a Save was asked for.
    if (!m_manager || --m_manager->m_batchDepth > 0 || !m_manager->m_batchedSaveRequested)
        return;
    // Cleared so that a later batch in which nobody calls Save does not write.
    m_manager->m_batchedSaveRequested = false;
    m_manager->SaveNow();
}

bool SaveDataManager::Save()
{
    if (m_batchDepth > 0)
    {
        m_batchedSaveRequested = true;
        return true;
    }
    return SaveNow();
}

bool SaveDataManager::SaveNow()
{
    const bool encoded = SaveToDisk();
    // Flushes even when a bucket could not be encoded, so that the entries of the other buckets
    // still reach the file.
    const bool written = engine::PlayerPrefs::Save();
    if (!written)
        ReportSaveFailure("could not save: " + engine::PlayerPrefs::LastSaveError());
    // Both steps must succeed: one bucket that fails to encode makes the whole save count as
    // failed, even if the flush worked.
    m_lastSaveFailed = !(encoded && written);
    return !m_lastSaveFailed;
}

void SaveDataManager::ReportSaveFailure(const std::string& what)
{
    Debugger::Log("SaveDataManager: " + what, Debugger::ERROR, Debugger::FindSystemIndex(SAVE_CHANNEL),
                  Debugger::COLOUR_RED);
}

// Calls SaveNow directly, so an open batch does not delay it. A save request noted by that batch
// stays pending and is still carried out when the batch ends.
void SaveDataManager::DoOnApplicationPause(bool pause)
{
    if (pause)
        SaveNow();
}

void SaveDataManager::DoOnApplicationQuit()
{
    SaveNow();
}

// Buckets are asked in creation order; an empty answer counts as none, and the search goes on to
// the next bucket.
std::string SaveDataManager::CutLegacyKey(const std::string& fullKey) const
{
    for (const auto& bucket : m_buckets)
        if (std::optional<std::string> cut = bucket->CutLegacyKey(fullKey); cut && !cut->empty())
            return *cut;
    return fullKey;
}

}  // namespace VXCore::SaveData
