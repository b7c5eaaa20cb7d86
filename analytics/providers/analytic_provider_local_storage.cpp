#include "analytics/providers/analytic_provider_local_storage.h"

#include <string>

#include "core/save_data/builtin_buckets.h"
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
}  // namespace

void AnalyticProviderLocalStorage::Initialise(IDelegate* delegate)
{
    m_delegate = delegate;
    const int32_t stored = VXCore::Nexum::Core()->GetInt(Bucket::ITEM_COUNT, 0);
    // A count outside the bound is damage, not data: never walk more pages than can exist.
    m_numPages = stored < 0 ? 0 : (stored > MAX_PAGES ? MAX_PAGES : stored);
}

void AnalyticProviderLocalStorage::MakeRoom(int32_t incoming)
{
    const int32_t excess = m_numPages + incoming - MAX_PAGES;
    if (excess <= 0)
        return;
    VXCore::CoreAccess* core = VXCore::Nexum::Core();
    const int32_t dropped = excess > m_numPages ? m_numPages : excess;
    for (int32_t page = dropped; page < m_numPages; ++page)
    {
        const std::string text = core->GetString(Bucket::ITEM_JSON, std::string(), std::to_string(page));
        core->SetString(Bucket::ITEM_JSON, text, std::to_string(page - dropped));
    }
    m_numPages -= dropped;
    engine::Log::Warning("analytics local store: full; dropped the " + std::to_string(dropped) +
                         " oldest records");
}

void AnalyticProviderLocalStorage::SaveEvents(const std::vector<Value>& eventQueue)
{
    if (eventQueue.empty())
        return;
    if (!HasSaveStore())
    {
        engine::Log::Warning("analytics local store: no save store; " + std::to_string(eventQueue.size()) +
                             " records could not be kept");
        return;
    }
    std::size_t first = 0;
    // A batch larger than the store keeps only its newest records.
    if (eventQueue.size() > static_cast<std::size_t>(MAX_PAGES))
    {
        first = eventQueue.size() - static_cast<std::size_t>(MAX_PAGES);
        engine::Log::Warning("analytics local store: dropped the " + std::to_string(first) +
                             " oldest records");
    }
    MakeRoom(static_cast<int32_t>(eventQueue.size() - first));
    VXCore::CoreAccess* core = VXCore::Nexum::Core();
    int32_t skipped = 0;
    for (std::size_t i = first; i < eventQueue.size(); ++i)
    {
        std::string text;
        if (eventQueue[i].IsMap() && JsonSerializer::JsonEncode(eventQueue[i], text))
            core->SetString(Bucket::ITEM_JSON, text, std::to_string(m_numPages));
        else
            ++skipped;
        ++m_numPages;
    }
    core->SetInt(Bucket::ITEM_COUNT, m_numPages);
    if (skipped > 0)
        engine::Log::Warning("analytics local store: " + std::to_string(skipped) +
                             " records could not be encoded");
}

void AnalyticProviderLocalStorage::HandleGameSettingsUpdated()
{
    VXCore::CoreAccess* core = VXCore::Nexum::Core();
    std::vector<Value> kept;
    kept.reserve(static_cast<std::size_t>(m_numPages));
    int32_t unreadable = 0;
    for (int32_t page = 0; page < m_numPages; ++page)
    {
        const std::string subKey = std::to_string(page);
        const std::string text = core->GetString(Bucket::ITEM_JSON, std::string(), subKey);
        bool success = false;
        Value record = text.empty() ? Value() : JsonSerializer::JsonDecode(text, success);
        if (success && record.IsMap() && record.Size() > 0)
            kept.push_back(std::move(record));
        else
            ++unreadable;
        // The record now lives in memory; a page left behind would only grow the save.
        core->DeleteKey(Bucket::ITEM_JSON, subKey);
    }
    if (unreadable > 0)
        engine::Log::Warning("analytics local store: skipped " + std::to_string(unreadable) +
                             " unreadable pages");
    m_numPages = 0;
    core->SetInt(Bucket::ITEM_COUNT, 0);
    if (!kept.empty() && m_delegate != nullptr)
        m_delegate->SendSavedEvents(std::move(kept));
}

}  // namespace VXAnalytics::Analytics
