#include "analytics/providers/analytic_provider_local_storage.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "analytics/providers/service_sdks.h"
#include "core/save_data/builtin_buckets.h"
#include "core/save_data/save_data_manager.h"
#include "core/services/nexum.h"
#include "core/utils/json_serializer.h"
#include "engine/platform/log.h"

namespace VXAnalytics::Analytics
{
namespace
{
using Bucket = VXCore::SaveData::BucketAnalyticsProviderLocalStorage;
using VXCore::Utils::JsonSerializer;
using VXCore::Utils::Value;

bool HasSaveStore()
{
    return VXCore::Nexum::Core()->GetSaveDataManager() != nullptr;
}

std::string PageKey(int32_t page)
{
    // Plain decimal without padding, so page 12 is "12". Writing, reading and deleting must all
    // build the key this way to meet on the same page.
    return std::to_string(page);
}
}  // namespace

std::string AnalyticProviderLocalStorage::RecordId(const Value& record)
{
    const Value* id = record.Find(RECORD_ID_KEY);
    // An id that is not a string counts as no id, so EnsureRecordId replaces it.
    const std::string* text = id ? id->AsString() : nullptr;
    return text ? *text : std::string();
}

std::string AnalyticProviderLocalStorage::EnsureRecordId(Value& record)
{
    if (!record.IsMap())
        return {};
    std::string id = RecordId(record);
    if (id.empty())
    {
        id = NewLowerCaseGuid();
        record.AsMap()->Set(RECORD_ID_KEY, Value(id));
    }
    return id;
}

void AnalyticProviderLocalStorage::Initialise(IDelegate* delegate)
{
    m_delegate = delegate;
    const int32_t stored = VXCore::Nexum::Core()->GetInt(Bucket::ITEM_COUNT, 0);
    // A count outside the bound is damage, not data: never walk more pages than can exist.
    m_numPages = stored < 0 ? 0 : (stored > MAX_PAGES ? MAX_PAGES : stored);
    m_pages.Clear();
    m_indexComplete = m_numPages == 0;
}

void AnalyticProviderLocalStorage::MakeRoom(int32_t incoming)
{
    int32_t excess = m_numPages + incoming - MAX_PAGES;
    if (excess <= 0)
        return;
    VXCore::CoreAccess* core = VXCore::Nexum::Core();
    // Keep the newest pages that are present, renumbered from 0; the oldest present ones go.
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(m_numPages));
    std::vector<std::string> oldKeys;
    oldKeys.reserve(static_cast<std::size_t>(m_numPages));
    for (int32_t page = 0; page < m_numPages; ++page)
    {
        oldKeys.push_back(PageKey(page));
        std::string text = core->GetString(Bucket::ITEM_JSON, std::string(), oldKeys.back());
        if (!text.empty())
            texts.push_back(std::move(text));
    }
    // Holes left by forgotten records already make room.
    excess = static_cast<int32_t>(texts.size()) + incoming - MAX_PAGES;
    const std::size_t dropped = excess > 0 ? std::min(static_cast<std::size_t>(excess), texts.size()) : 0;
    core->DeleteKeys(Bucket::ITEM_JSON, oldKeys);
    m_pages.Clear();
    m_numPages = 0;
    for (std::size_t i = dropped; i < texts.size(); ++i)
    {
        bool success = false;
        const Value record = JsonSerializer::JsonDecode(texts[i], success);
        const std::string id = success ? RecordId(record) : std::string();
        core->SetString(Bucket::ITEM_JSON, texts[i], PageKey(m_numPages));
        if (!id.empty())
            m_pages.Set(id, m_numPages);
        ++m_numPages;
    }
    m_indexComplete = true;
    if (dropped > 0)
        engine::Log::Warning("analytics local store: full; dropped the " + std::to_string(dropped) +
                             " oldest records");
}

bool AnalyticProviderLocalStorage::SaveEvents(const std::vector<Value>& eventQueue)
{
    if (eventQueue.empty())
        return true;
    if (!HasSaveStore())
    {
        engine::Log::Warning("analytics local store: no save store; " + std::to_string(eventQueue.size()) +
                             " records could not be kept");
        return false;
    }
    // Records already on a page (re-loaded ones whose re-send failed) keep their page.
    std::vector<Value> fresh;
    fresh.reserve(eventQueue.size());
    for (const Value& record : eventQueue)
    {
        const std::string id = RecordId(record);
        if (id.empty() || !IsStored(id))
            fresh.push_back(record);
    }
    if (fresh.empty())
        return true;
    std::size_t first = 0;
    // A batch larger than the store keeps only its newest records.
    if (fresh.size() > static_cast<std::size_t>(MAX_PAGES))
    {
        first = fresh.size() - static_cast<std::size_t>(MAX_PAGES);
        engine::Log::Warning("analytics local store: dropped the " + std::to_string(first) +
                             " oldest records");
    }
    MakeRoom(static_cast<int32_t>(fresh.size() - first));
    VXCore::CoreAccess* core = VXCore::Nexum::Core();
    int32_t skipped = 0;
    std::string text;
    for (std::size_t i = first; i < fresh.size(); ++i)
    {
        Value& record = fresh[i];
        const std::string id = EnsureRecordId(record);
        text.clear();
        if (record.IsMap() && JsonSerializer::JsonEncode(record, text))
        {
            core->SetString(Bucket::ITEM_JSON, text, PageKey(m_numPages));
            m_pages.Set(id, m_numPages);
        }
        else
            ++skipped;
        ++m_numPages;
    }
    core->SetInt(Bucket::ITEM_COUNT, m_numPages);
    if (skipped > 0)
        engine::Log::Warning("analytics local store: " + std::to_string(skipped) +
                             " records could not be encoded");
    // Stored means on disk: a kill after this must not lose them.
    return core->SaveBucketData();
}

void AnalyticProviderLocalStorage::HandleGameSettingsUpdated()
{
    VXCore::CoreAccess* core = VXCore::Nexum::Core();
    std::vector<Value> kept;
    kept.reserve(static_cast<std::size_t>(m_numPages));
    std::vector<std::string> unreadable;
    std::vector<std::string> duplicates;
    bool rewritten = false;
    m_pages.Clear();
    m_pages.Reserve(static_cast<std::size_t>(m_numPages));
    // Pages are read in place from the bucket (no copy of each text).
    VXCore::SaveData::SaveDataManager* manager = core->GetSaveDataManager();
    VXCore::SaveData::BucketBase* bucket = manager ? manager->GetBucketForKey(Bucket::ITEM_JSON) : nullptr;
    std::string storedKey = Bucket::ITEM_JSON;
    const std::size_t prefix = storedKey.size();
    for (int32_t page = 0; bucket != nullptr && page < m_numPages; ++page)
    {
        const std::string subKey = PageKey(page);
        storedKey.resize(prefix);
        storedKey += subKey;
        bool present = false;
        const Value* stored = bucket->GetValue(storedKey, present);
        const std::string* textPtr = stored ? stored->AsString() : nullptr;
        if (textPtr == nullptr || textPtr->empty())
        {
            if (stored != nullptr && textPtr == nullptr)
                unreadable.push_back(subKey);
            continue;  // a record the stream took already
        }
        const std::string& text = *textPtr;
        bool success = false;
        Value record = JsonSerializer::JsonDecode(text, success);
        if (!success || !record.IsMap() || record.Size() == 0)
        {
            unreadable.push_back(subKey);
            continue;
        }
        std::string id = RecordId(record);
        if (!id.empty() && m_pages.Find(id) >= 0)
        {
            // Ids are made once per record: a second page of one is a copy of a record already
            // read (stored again after a kill), and sending it twice would be counted twice.
            duplicates.push_back(subKey);
            continue;
        }
        if (id.empty())
        {
            // Pages of an older build have no id: give the record its own, on disk too, so the
            // re-send can be acknowledged page by page.
            id = EnsureRecordId(record);
            std::string updated;
            if (JsonSerializer::JsonEncode(record, updated))
                core->SetString(Bucket::ITEM_JSON, updated, subKey);
            rewritten = true;
        }
        m_pages.Set(id, page);
        kept.push_back(std::move(record));
    }
    if (!unreadable.empty())
        engine::Log::Warning("analytics local store: removed " + std::to_string(unreadable.size()) +
                             " unreadable pages");
    if (!duplicates.empty())
        engine::Log::Info("analytics local store: removed " + std::to_string(duplicates.size()) +
                          " second copies of stored records");
    unreadable.insert(unreadable.end(), duplicates.begin(), duplicates.end());
    if (!unreadable.empty())
        core->DeleteKeys(Bucket::ITEM_JSON, unreadable);
    m_indexComplete = true;
    ResetWhenEmpty();
    if (rewritten || !unreadable.empty())
        core->SaveBucketData();
    if (!kept.empty() && m_delegate != nullptr)
        m_delegate->SendSavedEvents(std::move(kept));
}

void AnalyticProviderLocalStorage::ForgetRecords(const std::vector<std::string>& ids)
{
    // The pages to go, marked by number: the bucket is then swept once, reading each key's page
    // number, with no key text built or looked up per record.
    std::vector<char> forget;
    std::size_t count = 0;
    int32_t next = -1;  // records are mostly forgotten in the order they were stored
    for (const std::string& id : ids)
    {
        const int32_t page = m_pages.Find(id, next);
        if (page < 0)
            continue;
        const auto index = static_cast<std::size_t>(page);
        if (forget.size() <= index)
            forget.resize(std::max<std::size_t>(index + 1, static_cast<std::size_t>(m_numPages)), 0);
        forget[index] = 1;
        ++count;
        m_pages.ErasePage(page);
        next = page + 1;
    }
    if (count == 0)
        return;
    VXCore::CoreAccess* core = VXCore::Nexum::Core();
    VXCore::SaveData::SaveDataManager* manager = core->GetSaveDataManager();
    if (VXCore::SaveData::BucketBase* bucket =
            manager ? manager->GetBucketForKey(Bucket::ITEM_JSON) : nullptr)
    {
        const std::string_view prefix = Bucket::ITEM_JSON;
        bucket->DeleteKeysIf(
            [&](std::string_view key)
            {
                if (key.size() <= prefix.size() || key.substr(0, prefix.size()) != prefix)
                    return false;
                std::size_t page = 0;
                const char* first = key.data() + prefix.size();
                const char* last = key.data() + key.size();
                const auto [end, error] = std::from_chars(first, last, page);
                return error == std::errc() && end == last && page < forget.size() && forget[page] != 0;
            });
    }
    ResetWhenEmpty();
    // The stream has them: their pages must not come back after a crash.
    core->SaveBucketData();
}

void AnalyticProviderLocalStorage::ResetWhenEmpty()
{
    if (!m_indexComplete || m_pages.Size() != 0 || m_numPages == 0)
        return;
    m_numPages = 0;
    VXCore::Nexum::Core()->SetInt(Bucket::ITEM_COUNT, 0);
}

}  // namespace VXAnalytics::Analytics
