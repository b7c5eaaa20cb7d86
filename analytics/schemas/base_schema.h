#pragma once
// Typed analytics records: a fixed event name and a map of fields, each written only under its
// descriptor's key and with its descriptor's value type (analytic_parameter_types.h).
//
// Every record gets the envelope at construction (created time, time-zone offset, session, game
// and device identity) and, each time it is turned into a map, its type and submission time
// (and, for open records, the current join id). Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "analytics/schemas/analytic_parameter_types.h"
#include "core/utils/value.h"
#include "engine/runtime/world_local.h"

namespace VXAnalytics::Analytics
{

// The device identity of records: the stored "vendor_id" when the save store runs, else derived
// from the platform's device identifier (and stored when it can be).
class VendorID
{
public:
    // Prefix of identities made up when the platform has no device identifier.
    static constexpr const char* FALLBACK_PREFIX = "com.vorlix.guardline:";

    // The identity (see the class comment); computed on every call.
    static std::string Get();
    // The identity derived from `deviceIdentifier` alone: the upper-case MD5 hex of its bytes, or
    // for "n/a" the prefix and the MD5 of the epoch milliseconds and a random number.
    static std::string FromDeviceIdentifier(std::string_view deviceIdentifier);
};

// Base of every record.
class BaseSchema
{
public:
    virtual ~BaseSchema() = default;
    BaseSchema(const BaseSchema&) = default;
    BaseSchema& operator=(const BaseSchema&) = default;

    // The record's event name.
    const std::string& EventName() const { return m_eventName; }

    // Writes `value` under P's key when its type is exactly P's value type (any other type, e.g.
    // an int for a 64-bit field, is ignored). Text may be given as std::string, string_view or a
    // non-null C string.
    template <class P, class V>
    void SetDictValue(const V& value);
    // Writes a Value under P's key when its kind is exactly P's (a null or other kind is ignored).
    template <class P>
    void SetDictValue(const VXCore::Utils::Value& value);

    // P's value when V is P's value type and the record holds it; otherwise V's default.
    template <class P, class V>
    V GetDictValue() const;

    // Writes the fields that reflect the moment the record is taken (type and submission time).
    virtual void ApplySpecialParams();

    // ApplySpecialParams, then the live field map.
    const VXCore::Utils::Value::Map& GetDataDictionary();
    // ApplySpecialParams, then a copy of every field as a map value (what providers consume).
    VXCore::Utils::Value GetDataHastable();
    // ApplySpecialParams, then the fields as one JSON object (empty text if they cannot be written).
    std::string GetDataDictionaryAsJson();

    // The fields as they stand, without applying anything (for inspection).
    const VXCore::Utils::Value::Map& Fields() const { return m_dataDict; }

protected:
    // Sets the event name and writes the envelope.
    explicit BaseSchema(std::string eventName);

    std::string m_eventName;
    VXCore::Utils::Value::Map m_dataDict;
};

// A record sent at once.
class ClosedSchema : public BaseSchema
{
protected:
    using BaseSchema::BaseSchema;
};

// A record kept open by the analytics manager and sent when closed or flushed. Every open record
// taken as a map carries the join id current at that moment.
class OpenSchema : public BaseSchema
{
public:
    // Replaces the class-wide join id with a new random GUID (lower-case 8-4-4-4-12).
    static void SetAsNewInstance();
    // The current join id, or nullopt before the first open record was added.
    static const std::optional<std::string>& JointKey() { return s_jointKey; }
    // Forgets the join id (a fresh analytics manager, or a test).
    static void ResetJointKey() { s_jointKey->reset(); }

    void ApplySpecialParams() override;

protected:
    using BaseSchema::BaseSchema;

private:
    inline static engine::WorldLocal<std::optional<std::string>> s_jointKey;
};

// ---- Template definitions ----

template <class P, class V>
void BaseSchema::SetDictValue(const V& value)
{
    using Wanted = typename P::ValueType;
    if constexpr (std::is_same_v<V, Wanted>)
    {
        m_dataDict.Set(P::NAME, VXCore::Utils::Value(value));
    }
    else if constexpr (std::is_same_v<Wanted, std::string> && std::is_same_v<V, std::string_view>)
    {
        m_dataDict.Set(P::NAME, VXCore::Utils::Value(std::string(value)));
    }
    else if constexpr (std::is_same_v<Wanted, std::string> && (std::is_same_v<std::decay_t<V>, const char*> ||
                                                               std::is_same_v<std::decay_t<V>, char*>))
    {
        if (value != nullptr)
            m_dataDict.Set(P::NAME, VXCore::Utils::Value(std::string(value)));
    }
    else if constexpr (std::is_same_v<V, VXCore::Utils::Value>)
    {
        SetDictValue<P>(static_cast<const VXCore::Utils::Value&>(value));
    }
    // Any other type is ignored, as a mismatched value is.
}

template <class P>
void BaseSchema::SetDictValue(const VXCore::Utils::Value& value)
{
    if (value.GetType() == Detail::ValueKindOf<typename P::ValueType>())
        m_dataDict.Set(P::NAME, value);
}

template <class P, class V>
V BaseSchema::GetDictValue() const
{
    if constexpr (!std::is_same_v<V, typename P::ValueType>)
    {
        return V{};
    }
    else
    {
        const VXCore::Utils::Value* stored = m_dataDict.Find(P::NAME);
        if (stored == nullptr || stored->GetType() != Detail::ValueKindOf<V>())
            return V{};
        if constexpr (std::is_same_v<V, std::string>)
            return *stored->AsString();
        else if constexpr (std::is_same_v<V, int32_t>)
            return stored->AsInt().value_or(0);
        else if constexpr (std::is_same_v<V, int64_t>)
            return stored->AsInt64().value_or(0);
        else if constexpr (std::is_same_v<V, float>)
            return stored->AsFloat().value_or(0.0f);
        else if constexpr (std::is_same_v<V, double>)
            return stored->AsDouble().value_or(0.0);
        else
            return stored->AsBool().value_or(false);
    }
}

}  // namespace VXAnalytics::Analytics
