#pragma once
// The typed-record manager: logs records to its schema providers at once, keeps open records
// (at most one per record type, and any number under integer keys) until they are closed or the
// session is flushed, and writes the session start and end records on resume and pause.
// A plain object created by the start-up; main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "analytics/pipeline/provider.h"
#include "analytics/schemas/base_schema.h"

namespace VXAnalytics::Analytics
{

class AnalyticsManager
{
public:
    // Makes the schema provider Initialize registers (the data-stream provider).
    using SchemaProviderFactory = std::function<std::shared_ptr<BaseProvider>()>;
    // Makes a new record for the type-erased get-or-join forms.
    using SchemaFactory = std::function<std::shared_ptr<BaseSchema>()>;

    // `dataStreamProvider` may be empty: Initialize then registers nothing.
    explicit AnalyticsManager(SchemaProviderFactory dataStreamProvider = {});

    // Registers one new data-stream provider; `userId` is not used.
    void Initialize(const std::string& userId);
    void RegisterProvider(std::shared_ptr<BaseProvider> provider);

    // Every provider logs the record, in registration order.
    void AddInstantEvent(BaseSchema& schema);
    void LogEvent(BaseSchema& schema);

    // New join id; keeps the record as the open record of its run-time type unless one is open.
    void AddOpenEvent(std::shared_ptr<BaseSchema> openSchema);
    // New join id; files the record under the next key and returns it, or -1 when that key is
    // taken (nothing stored, the index unchanged).
    int32_t AddOpenEventWithKey(std::shared_ptr<BaseSchema> schema);

    // The open record of type T, or nullptr.
    template <class T>
    std::shared_ptr<T> GetOpenEvent() const;
    // The record under `key` if it is a T, else nullptr.
    template <class T>
    std::shared_ptr<T> GetOpenEventWithKey(int32_t key) const;
    // The open T; a new T is filed when there is none (the join id is not renewed).
    template <class T>
    std::shared_ptr<T> GetOpenOrJoinEvent();
    // The T under `key`; a new T is filed there when there is none (replacing a record of another type).
    template <class T>
    std::shared_ptr<T> GetOpenOrJoinEventWithKey(int32_t key);
    // Logs and forgets the open T / the T under `key`; nothing when there is none.
    template <class T>
    void CloseOpenEvent();
    template <class T>
    void CloseOpenEventWithKey(int32_t key);

    // Type-erased forms (what the facade uses): `type` is the record's run-time type.
    std::shared_ptr<BaseSchema> GetOpenEvent(std::type_index type) const;
    std::shared_ptr<BaseSchema> GetOpenOrJoinEvent(std::type_index type, const SchemaFactory& create);
    std::shared_ptr<BaseSchema> GetOpenOrJoinEventWithKey(int32_t key, std::type_index type,
                                                          const SchemaFactory& create);
    // The record under `key` of any type, or nullptr.
    std::shared_ptr<BaseSchema> GetOpenEventWithKey(int32_t key) const;
    void CloseOpenEvent(std::type_index type);
    // Closes the record under `key` when it is of `type`.
    void CloseOpenEventWithKey(int32_t key, std::type_index type);
    // Closes the record under `key`, whatever its type.
    void CloseOpenEventWithKey(int32_t key);

    // Logs every open record (typed ones first, each map in filing order) and forgets them.
    void CloseAnyOpenEvents();
    // Closes every open record, then flushes every provider.
    void FlushSession();
    void DoOnApplicationQuit();
    // Every provider's AppSuspendHasBegun.
    void AppSuspendHasBegun(bool suspend);
    // Paused: session end record, then FlushSession. Resumed: session start record.
    void DoOnApplicationPause(bool paused);
    void SessionStartEvent();
    void SessionEndEvent();

    const std::vector<std::shared_ptr<BaseProvider>>& Providers() const { return m_providersList; }
    // The next key AddOpenEventWithKey hands out.
    int32_t NextOpenSchemaKey() const { return m_openSchemaKeyIndex; }

private:
    using TypedEntry = std::pair<std::type_index, std::shared_ptr<BaseSchema>>;
    using KeyedEntry = std::pair<int32_t, std::shared_ptr<BaseSchema>>;

    std::vector<TypedEntry>::iterator FindTyped(std::type_index type);
    std::vector<TypedEntry>::const_iterator FindTyped(std::type_index type) const;
    std::vector<KeyedEntry>::iterator FindKeyed(int32_t key);
    std::vector<KeyedEntry>::const_iterator FindKeyed(int32_t key) const;

    SchemaProviderFactory m_dataStreamProvider;
    std::vector<std::shared_ptr<BaseProvider>> m_providersList;
    // Insertion-ordered maps (few entries): closing everything logs in filing order.
    std::vector<TypedEntry> m_openSchemas;
    std::vector<KeyedEntry> m_openKeySchemas;
    int32_t m_openSchemaKeyIndex = 0;
};

// ---- Template definitions ----

template <class T>
std::shared_ptr<T> AnalyticsManager::GetOpenEvent() const
{
    return std::dynamic_pointer_cast<T>(GetOpenEvent(typeid(T)));
}

template <class T>
std::shared_ptr<T> AnalyticsManager::GetOpenEventWithKey(int32_t key) const
{
    return std::dynamic_pointer_cast<T>(GetOpenEventWithKey(key));
}

template <class T>
std::shared_ptr<T> AnalyticsManager::GetOpenOrJoinEvent()
{
    return std::dynamic_pointer_cast<T>(GetOpenOrJoinEvent(typeid(T), [] { return std::make_shared<T>(); }));
}

template <class T>
std::shared_ptr<T> AnalyticsManager::GetOpenOrJoinEventWithKey(int32_t key)
{
    return std::dynamic_pointer_cast<T>(
        GetOpenOrJoinEventWithKey(key, typeid(T), [] { return std::make_shared<T>(); }));
}

template <class T>
void AnalyticsManager::CloseOpenEvent()
{
    CloseOpenEvent(typeid(T));
}

template <class T>
void AnalyticsManager::CloseOpenEventWithKey(int32_t key)
{
    CloseOpenEventWithKey(key, typeid(T));
}

}  // namespace VXAnalytics::Analytics
