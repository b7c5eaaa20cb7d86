// The bucketed key-value save store.
//
// Every save key belongs to exactly one bucket (see bucket_base.h). A value is addressed by a key
// plus an optional sub-key: the stored key is the two concatenated, the bucket is found by the
// key alone. Values live in memory; buckets are read once by Initialise and written, when they
// changed, by SaveToDisk (pause, quit, explicit save). Errors (unregistered keys on write, wrong
// kinds on read, unreadable entries) are logged through the debug log and never thrown.
//
// Created and owned by the start-up component; others reach it through Nexum::Core(). Main
// thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/save_data/bucket_base.h"
#include "core/save_data/save_holders.h"
#include "core/utils/value.h"

namespace VXCore::SaveData
{
class SaveDataManager
{
public:
    // Project hook that contributes buckets after the built-in ones.
    class IDelegate
    {
    public:
        virtual ~IDelegate() = default;
        // Appends newly created buckets to `bucketsToAdd`, in the order they should be registered.
        virtual void CreateProjectBuckets(std::vector<std::unique_ptr<BucketBase>>& bucketsToAdd) = 0;
    };

    // Holds back the explicit saves (Save()) of one operation while it lives and makes the one
    // save they asked for when the outermost batch ends, so that an operation whose steps each
    // save (coins paid, then the level they bought) reaches the disk whole or not at all. Nests;
    // pause and quit saves are not held back. A null manager makes a batch that does nothing.
    // Must not outlive the manager. Main thread only.
    class SaveBatch
    {
    public:
        explicit SaveBatch(SaveDataManager* manager);
        ~SaveBatch();
        SaveBatch(const SaveBatch&) = delete;
        SaveBatch& operator=(const SaveBatch&) = delete;

    private:
        SaveDataManager* m_manager;
    };

    SaveDataManager() = default;
    SaveDataManager(const SaveDataManager&) = delete;
    SaveDataManager& operator=(const SaveDataManager&) = delete;
    virtual ~SaveDataManager() = default;

    // Creates the buckets (built-in, then the delegate's), registers their keys, loads every
    // bucket and runs the migration and clean-up hooks. `del` may be null and is not owned.
    void Initialise(IDelegate* del);
    // Registers a bucket under its bucket key. With an existing bucket of that key: replaces it
    // when `allowReplaceBucket`, else ignores the new one (returns false).
    bool AddBucket(std::unique_ptr<BucketBase> bucket, bool allowReplaceBucket);
    // The bucket that registered `key`, or nullptr.
    BucketBase* GetBucketForKey(std::string_view key) const;
    // The bucket stored under a bucket key, or nullptr.
    BucketBase* GetBucketByStorageKey(std::string_view bucketKey) const;
    // All buckets, in creation order.
    const std::vector<std::unique_ptr<BucketBase>>& GetBuckets() const { return m_buckets; }
    // The key -> bucket map.
    const BucketBase::KeyBucketDict& GetKeyBucketDict() const { return m_keyBucketDict; }

    // ---- Typed reads (a missing key or bucket gives the default) ----
    int GetInt(std::string_view key, std::string_view subKey, int defaultValue) const;
    bool GetBool(std::string_view key, std::string_view subKey, bool defaultValue) const;
    float GetFloat(std::string_view key, std::string_view subKey, float defaultValue) const;
    std::string GetString(std::string_view key, std::string_view subKey,
                          const std::string& defaultValue) const;
    int64_t GetLong(std::string_view key, std::string_view subKey, int64_t defaultValue) const;
    // The list stored by SetList; empty when nothing (readable) is stored.
    template <class T>
    std::vector<T> GetList(std::string_view key, std::string_view subKey) const;
    // The map stored by SetDictionary; empty when nothing (readable) is stored.
    template <class K, class V>
    std::map<K, V> GetDictionary(std::string_view key, std::string_view subKey) const;

    // ---- Typed writes (each stores a fixed kind; see SetValue) ----
    void SetInt(std::string_view key, std::string_view subKey, int value);
    // Stored as the integer 1 or 0.
    void SetBool(std::string_view key, std::string_view subKey, bool value);
    void SetFloat(std::string_view key, std::string_view subKey, float value);
    // Stored as decimal text, so every 64-bit value survives the JSON round trip.
    void SetLong(std::string_view key, std::string_view subKey, int64_t value);
    void SetString(std::string_view key, std::string_view subKey, const std::string& value);
    template <class T>
    void SetList(std::string_view key, std::string_view subKey, const std::vector<T>& list);
    template <class K, class V>
    void SetDictionary(std::string_view key, std::string_view subKey, const std::map<K, V>& dictionary);
    // Stores `value` under key + subKey in the bucket that owns `key` and marks it for saving.
    // An unregistered key is an error: logged, nothing stored.
    void SetValue(std::string_view key, std::string_view subKey, Utils::Value value);

    // Removes key + subKey; marks the bucket only if it was present. Unregistered: error logged.
    void DeleteKey(std::string_view key, std::string_view subKey);
    // Removes key + each sub-key in one pass over the owning bucket (linear in the bucket's size,
    // however many sub-keys). Unregistered: error logged.
    void DeleteKeys(std::string_view key, const std::vector<std::string>& subKeys);
    // Every bucket clears its values and its preference entry, and is marked for saving.
    void DeleteAll();
    // Every changed bucket writes its entry, in creation order (the preference file is not flushed).
    // False when a changed bucket could not be encoded (its previous entry stays).
    bool SaveToDisk();
    // SaveToDisk, then flush of the preference storage to its file. False when anything could not
    // be written; the failure is reported on the "SAVE_DATA" log channel (log file and stderr).
    // Inside a SaveBatch it only notes the request and returns true: the batch's end saves, and
    // LastSaveFailed() tells how that went.
    bool Save();
    // Whether the last save that was carried out failed.
    bool LastSaveFailed() const { return m_lastSaveFailed; }
    // Files a save failure on the "SAVE_DATA" log channel (an error: log file and stderr).
    static void ReportSaveFailure(const std::string& what);
    // Pausing (true) saves and flushes; resuming does nothing.
    void DoOnApplicationPause(bool pause);
    // Saves and flushes.
    void DoOnApplicationQuit();
    // The first bucket's non-empty answer, else `fullKey`.
    std::string CutLegacyKey(const std::string& fullKey) const;
    virtual bool WantsServerTransfer() const { return false; }

    // key + subKey.
    static std::string StoredKey(std::string_view key, std::string_view subKey);

protected:
    // Adds the built-in buckets, then the delegate's.
    virtual void CreateBuckets();
    // Runs every bucket's TransferAnyKeysToAnotherBucket.
    virtual void TransferAnyDataBetweenBuckets();

private:
    // The save itself: buckets, then the preference file.
    bool SaveNow();
    void CreateBucketDictionary();
    void LoadFromDisk();
    void RemoveAnyOldKeys();
    // The stored value of key + subKey, or nullptr (`hasKey` false) when absent.
    const Utils::Value* Find(std::string_view key, std::string_view subKey,
                             const BucketBase*& outBucket) const;
    // A typed read of key + subKey: the default when no bucket owns the key, the legacy
    // preference under the bare key (through `legacy`) when the bucket has no value, else the
    // stored value through `convert`; a value it refuses is an error naming what was `expected`.
    template <class T, class Convert, class Legacy>
    T TypedRead(std::string_view key, std::string_view subKey, const T& defaultValue,
                std::string_view operation, std::string_view expected, Convert convert, Legacy legacy) const;
    // The stored string or empty, for holder reads.
    std::string GetHolderText(std::string_view key, std::string_view subKey) const;
    static void ReportHolderError(std::string_view key, std::string_view subKey);

    IDelegate* m_delegate = nullptr;
    BucketBase::KeyBucketDict m_keyBucketDict;
    std::unordered_map<std::string, BucketBase*> m_storageKeyBucketDict;
    std::vector<std::unique_ptr<BucketBase>> m_buckets;
    bool m_lastSaveFailed = false;
    // Open SaveBatch scopes, and whether a Save() was held back by them.
    int m_batchDepth = 0;
    bool m_batchedSaveRequested = false;
};

// ---- Template definitions ----

template <class T>
std::vector<T> SaveDataManager::GetList(std::string_view key, std::string_view subKey) const
{
    const std::string text = GetHolderText(key, subKey);
    if (text.empty())
        return {};
    std::optional<std::vector<T>> list = DeserializeListHolder<T>(text);
    if (!list)
    {
        ReportHolderError(key, subKey);
        return {};
    }
    return std::move(*list);
}

template <class K, class V>
std::map<K, V> SaveDataManager::GetDictionary(std::string_view key, std::string_view subKey) const
{
    const std::string text = GetHolderText(key, subKey);
    if (text.empty())
        return {};
    auto lists = DeserializeDictionaryHolder<K, V>(text);
    if (!lists)
    {
        ReportHolderError(key, subKey);
        return {};
    }
    std::map<K, V> out;
    // Pairs only where both lists have an element: a short value list must not read past its end.
    const size_t count = std::min(lists->first.size(), lists->second.size());
    if (count < lists->first.size())
        ReportHolderError(key, subKey);
    for (size_t i = 0; i < count; ++i)
        out.insert_or_assign(std::move(lists->first[i]), std::move(lists->second[i]));
    return out;
}

template <class T>
void SaveDataManager::SetList(std::string_view key, std::string_view subKey, const std::vector<T>& list)
{
    SetValue(key, subKey, Utils::Value(SerializeListHolder(list)));
}

template <class K, class V>
void SaveDataManager::SetDictionary(std::string_view key, std::string_view subKey,
                                    const std::map<K, V>& dictionary)
{
    SetValue(key, subKey, Utils::Value(SerializeDictionaryHolder(dictionary)));
}

}  // namespace VXCore::SaveData
