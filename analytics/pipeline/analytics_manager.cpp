/*
 * Holds analytics records while they are open and sends them to the registered providers when they
 * close. Open records sit in two lists, one searched by the record's dynamic type and one by an
 * integer key, and LogEvent is the common way out for closed, instant and session records. Closing
 * takes a record off its list before logging it. Flushing closes everything and then flushes the
 * providers, and pausing logs a session end before that.
 */
#include "analytics/pipeline/analytics_manager.h"

#include <algorithm>

#include "analytics/pipeline/dynamic_type.h"
#include "analytics/schemas/schemas.h"

namespace VXAnalytics::Analytics
{
AnalyticsManager::AnalyticsManager(SchemaProviderFactory dataStreamProvider)
    : m_dataStreamProvider(std::move(dataStreamProvider))
{
}

void AnalyticsManager::Initialize(const std::string& /*userId*/)
{
    // Without a factory nothing is registered, and a null provider from it is dropped by
    // RegisterProvider.
    if (m_dataStreamProvider)
        RegisterProvider(m_dataStreamProvider());
}

void AnalyticsManager::RegisterProvider(std::shared_ptr<BaseProvider> provider)
{
    if (provider)
        m_providersList.push_back(std::move(provider));
}

void AnalyticsManager::AddInstantEvent(BaseSchema& schema)
{
    LogEvent(schema);
}

void AnalyticsManager::LogEvent(BaseSchema& schema)
{
    // Providers receive the same non-const record in registration order, so a change made by one
    // is seen by the next. None may register another provider from inside this call, since growing
    // the vector would invalidate the loop.
    for (const auto& provider : m_providersList)
        provider->LogEventInternal(schema);
}

std::vector<AnalyticsManager::TypedEntry>::iterator AnalyticsManager::FindTyped(std::type_index type)
{
    return std::find_if(m_openSchemas.begin(), m_openSchemas.end(),
                        [&](const TypedEntry& e) { return e.first == type; });
}

std::vector<AnalyticsManager::TypedEntry>::const_iterator AnalyticsManager::FindTyped(
    std::type_index type) const
{
    return std::find_if(m_openSchemas.begin(), m_openSchemas.end(),
                        [&](const TypedEntry& e) { return e.first == type; });
}

std::vector<AnalyticsManager::KeyedEntry>::iterator AnalyticsManager::FindKeyed(int32_t key)
{
    return std::find_if(m_openKeySchemas.begin(), m_openKeySchemas.end(),
                        [&](const KeyedEntry& e) { return e.first == key; });
}

std::vector<AnalyticsManager::KeyedEntry>::const_iterator AnalyticsManager::FindKeyed(int32_t key) const
{
    return std::find_if(m_openKeySchemas.begin(), m_openKeySchemas.end(),
                        [&](const KeyedEntry& e) { return e.first == key; });
}

void AnalyticsManager::AddOpenEvent(std::shared_ptr<BaseSchema> openSchema)
{
    // Runs before the checks, so it also happens when the record is then refused.
    OpenSchema::SetAsNewInstance();
    if (!openSchema)
        return;
    const std::type_index type = DynamicType(openSchema);
    // The first open record of a type wins; a second one is dropped without being logged.
    if (FindTyped(type) != m_openSchemas.end())
        return;
    m_openSchemas.emplace_back(type, std::move(openSchema));
}

int32_t AnalyticsManager::AddOpenEventWithKey(std::shared_ptr<BaseSchema> schema)
{
    OpenSchema::SetAsNewInstance();
    // The counter's key can already be taken, because GetOpenOrJoinEventWithKey stores under keys
    // its caller picks. With the counter at 4 and key 4 in use, this returns -1 and the counter
    // stays at 4 until that key is closed.
    if (!schema || FindKeyed(m_openSchemaKeyIndex) != m_openKeySchemas.end())
        return -1;
    const int32_t key = m_openSchemaKeyIndex;
    m_openKeySchemas.emplace_back(key, std::move(schema));
    ++m_openSchemaKeyIndex;
    return key;
}

std::shared_ptr<BaseSchema> AnalyticsManager::GetOpenEvent(std::type_index type) const
{
    const auto it = FindTyped(type);
    return it == m_openSchemas.end() ? nullptr : it->second;
}

std::shared_ptr<BaseSchema> AnalyticsManager::GetOpenEventWithKey(int32_t key) const
{
    const auto it = FindKeyed(key);
    return it == m_openKeySchemas.end() ? nullptr : it->second;
}

std::shared_ptr<BaseSchema> AnalyticsManager::GetOpenOrJoinEvent(std::type_index type,
                                                                 const SchemaFactory& create)
{
    if (auto open = GetOpenEvent(type))
        return open;
    std::shared_ptr<BaseSchema> made = create ? create() : nullptr;
    // The factory must make exactly the requested type. Otherwise the record would be filed under
    // a type it does not have, so it is discarded and the caller gets nullptr.
    if (!made || DynamicType(made) != type)
        return nullptr;
    m_openSchemas.emplace_back(type, made);
    return made;
}

std::shared_ptr<BaseSchema> AnalyticsManager::GetOpenOrJoinEventWithKey(int32_t key, std::type_index type,
                                                                        const SchemaFactory& create)
{
    // `it` is used again after `create` has run, so the factory must not open or close keyed
    // events: that could invalidate the iterator.
    auto it = FindKeyed(key);
    if (it != m_openKeySchemas.end() && DynamicType(it->second) == type)
        return it->second;
    std::shared_ptr<BaseSchema> made = create ? create() : nullptr;
    if (!made || DynamicType(made) != type)
        return nullptr;
    // A record of another type under this key is replaced in its slot and not logged. If key 7
    // holds type A and type B is asked for, B takes the slot and A never reaches the providers
    // through this manager.
    if (it != m_openKeySchemas.end())
        it->second = made;
    else
        m_openKeySchemas.emplace_back(key, made);
    return made;
}

void AnalyticsManager::CloseOpenEvent(std::type_index type)
{
    auto it = FindTyped(type);
    if (it == m_openSchemas.end())
        return;
    // Forget first: a provider that re-enters the manager must not see the closed record.
    std::shared_ptr<BaseSchema> schema = std::move(it->second);
    m_openSchemas.erase(it);
    LogEvent(*schema);
}

void AnalyticsManager::CloseOpenEventWithKey(int32_t key, std::type_index type)
{
    auto it = FindKeyed(key);
    // A type mismatch leaves the record open, which protects a key that now holds something else.
    if (it == m_openKeySchemas.end() || DynamicType(it->second) != type)
        return;
    std::shared_ptr<BaseSchema> schema = std::move(it->second);
    m_openKeySchemas.erase(it);
    LogEvent(*schema);
}

void AnalyticsManager::CloseOpenEventWithKey(int32_t key)
{
    auto it = FindKeyed(key);
    if (it == m_openKeySchemas.end())
        return;
    std::shared_ptr<BaseSchema> schema = std::move(it->second);
    m_openKeySchemas.erase(it);
    // The dereference needs no test, as the methods that fill the list refuse null records. The
    // local pointer keeps the record alive during the call.
    LogEvent(*schema);
}

void AnalyticsManager::CloseAnyOpenEvents()
{
    std::vector<TypedEntry> typed;
    // Swapping empties the member first, so providers may open events during the loop without
    // disturbing it. Typed records opened that way stay open; keyed ones opened during this first
    // loop are still caught by the second swap.
    typed.swap(m_openSchemas);
    for (auto& entry : typed)
        LogEvent(*entry.second);
    std::vector<KeyedEntry> keyed;
    keyed.swap(m_openKeySchemas);
    for (auto& entry : keyed)
        LogEvent(*entry.second);
}

void AnalyticsManager::FlushSession()
{
    // Closing comes first so that the last records reach the providers before they are told to
    // flush.
    CloseAnyOpenEvents();
    for (const auto& provider : m_providersList)
        provider->FlushSession();
}

void AnalyticsManager::DoOnApplicationQuit()
{
    FlushSession();
}

void AnalyticsManager::AppSuspendHasBegun(bool suspend)
{
    // Only passes the notice on; open records are left as they are.
    for (const auto& provider : m_providersList)
        provider->AppSuspendHasBegun(suspend);
}

void AnalyticsManager::DoOnApplicationPause(bool paused)
{
    if (paused)
    {
        // The session end is logged ahead of the records that the flush closes. Resuming logs a
        // new start but does not reopen those records.
        SessionEndEvent();
        FlushSession();
    }
    else
    {
        SessionStartEvent();
    }
}

void AnalyticsManager::SessionStartEvent()
{
    // The record lives on the stack, so a provider must not keep a reference to it after LogEvent
    // returns.
    SessionSchema schema(SessionSchema::State::STARTED);
    LogEvent(schema);
}

void AnalyticsManager::SessionEndEvent()
{
    SessionSchema schema(SessionSchema::State::ENDED);
    LogEvent(schema);
}

}  // namespace VXAnalytics::Analytics
