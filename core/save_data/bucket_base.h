// A save bucket: a fixed set of registered keys whose values live in memory and are persisted
// together as one preference entry named by the bucket key.
//
// Stored form of the entry (a JSON object, written by the framework's JsonSerializer):
//   {"version": "<application version>", "compressed": true,
//    "data": "<Base64 of the gzip stream of the JSON text of the bucket's map>"}
// The reader also accepts the older uncompressed form, where the object itself is the map (no
// "compressed" member, or "compressed": false). An entry that cannot be read (not JSON, not an
// object, bad Base64 or gzip, a "compressed" flag that is not a boolean or is missing beside
// "version" and "data", a number instead of text) is kept aside as the string "<bucket
// key>.corrupt" (or "<bucket key>.corrupt-2", ... when that holds another copy), an error naming
// the bucket is logged, and the bucket starts empty.
//
// Owned by the SaveDataManager that registered it. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/utils/value.h"

namespace VXCore::SaveData
{
class BucketBase
{
public:
    // Save key -> owning bucket, filled through AddKeys.
    using KeyBucketDict = std::unordered_map<std::string, BucketBase*>;
    // Suffix of the preference entry that keeps an unreadable stored text aside.
    static constexpr const char* CORRUPT_SUFFIX = ".corrupt";

    BucketBase() = default;
    BucketBase(const BucketBase&) = delete;
    BucketBase& operator=(const BucketBase&) = delete;
    virtual ~BucketBase() = default;

    // ---- Hooks, in slot order ----
    // Adds (key -> this) for every key the bucket owns. Base: nothing.
    virtual void AddKeys(KeyBucketDict& keyBucketDict);
    // Clean-up after loading. Base: nothing.
    virtual void RemoveAnyOldKeys() {}
    // Migration after loading. Base: nothing.
    virtual void TransferAnyKeysToAnotherBucket() {}
    // The preference entry name of this bucket.
    virtual std::string GetBucketKey() const = 0;
    // Runs at the end of every load, also when nothing was stored. Base: nothing.
    virtual void ProcessDataFromDisk() {}
    // Server-data hooks; nothing calls them in this system.
    virtual void HandleLegacyServerData(const Utils::Value& /*data*/) {}
    virtual void HandleBucketServerData(const Utils::Value& /*data*/) {}
    // The part of a legacy key name that belongs to this bucket. Base: none.
    virtual std::optional<std::string> CutLegacyKey(const std::string& /*fullKey*/) { return std::nullopt; }
    // Server merge; nothing calls it in this system.
    virtual bool CompareKeysGreater(const Utils::Value& /*serverData*/, const std::string& /*param*/,
                                    bool /*append*/)
    {
        return false;
    }

    // ---- Values ----
    // The stored value, or nullptr (then `hasKey` is false). The pointer lives until the next change.
    const Utils::Value* GetValue(std::string_view key, bool& hasKey) const;
    // The stored value, or `defaultValue` with `hasKey` false.
    Utils::Value GetValue(std::string_view key, const Utils::Value& defaultValue, bool& hasKey) const;
    // Inserts or overwrites, and marks the bucket for saving.
    void SetValue(std::string key, Utils::Value value);
    // Removes the key; marks the bucket only when it was present. False when absent.
    bool DeleteKey(std::string_view key);
    // Removes every stored key of the list in one pass (linear in the bucket's size plus the
    // list's); marks the bucket when any was present. Returns the number removed.
    std::size_t DeleteKeys(const std::vector<std::string>& keys);
    // Removes every stored key that `remove` (called with each key, as a std::string_view)
    // accepts, in one pass and without a list of keys; marks the bucket when any was present.
    // Returns the number removed.
    template <class Pred>
    std::size_t DeleteKeysIf(Pred remove)
    {
        const std::size_t removed = m_data.EraseIf(remove);
        if (removed > 0)
            m_needsSaveToDisk = true;
        return removed;
    }
    // Clears the values, deletes the preference entry and marks the bucket.
    void DeleteAll();
    // Writes the entry when the bucket changed since the last save, then clears the pending flag.
    // Returns true when the entry was written.
    bool SaveToDisk();
    // Replaces the values by the stored entry (empty when none or unreadable), then runs
    // ProcessDataFromDisk. Never marks the bucket for saving.
    void LoadFromDisk();
    // The live map of stored key -> value.
    Utils::Value::Map& GetData() { return m_data; }
    const Utils::Value::Map& GetData() const { return m_data; }
    // The storage record as SaveToDisk would build it (not encoded to text); nullopt when the
    // values cannot be encoded.
    std::optional<Utils::Value> GetCompressedData() const;

    bool NeedsSaveToDisk() const { return m_needsSaveToDisk; }
    void SetRecievedServerDataFlag(bool flag) { m_recievedRecentServerData = flag; }
    bool GetRecievedServerDataFlag() const { return m_recievedRecentServerData; }

protected:
    // Registers `key` for this bucket, insert-only: a key another bucket owns is reported and
    // keeps its first owner.
    void AddKey(KeyBucketDict& keyBucketDict, const std::string& key);

private:
    // The bucket's map from a decoded entry, or nullopt when the entry is not a readable form.
    static std::optional<Utils::Value::Map> BuildDecompressedData(Utils::Value decoded);
    // Keeps the stored `text` aside under an unused key, reports `what` is wrong with it and
    // empties the bucket.
    void KeepAside(const std::string& text, const std::string& what);

    Utils::Value::Map m_data;
    bool m_needsSaveToDisk = false;
    bool m_recievedRecentServerData = false;
};

}  // namespace VXCore::SaveData
