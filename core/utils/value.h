// The framework's one untyped value: what save buckets, analytics records and JSON text hold.
//
// Sections: Value (kinds, constructors, queries, checked accessors, list and map access),
// Value::Map (insertion-ordered map with hashed lookup), inline definitions.
//
// A Value owns its whole tree; copies are deep, moves are cheap. Not thread-safe: one thread at a
// time per tree (the framework uses them on the main thread).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/debug/assert.h"

namespace VXCore::Utils
{

// A tagged value: null, bool, int32, int64, float, double, string, list or map. The kind is fixed
// by the C++ type it was built from (Value(3) is INT, Value(3.0f) FLOAT, Value("a") STRING).
class Value
{
public:
    // The kinds, in the order of the alternatives held.
    enum class Type : uint8_t
    {
        NULL_VALUE,
        BOOL,
        INT,
        INT64,
        FLOAT,
        DOUBLE,
        STRING,
        LIST,
        MAP,
    };

    // Elements of a list value, in order.
    using List = std::vector<Value>;
    // One map member: key and value. Keys must not be changed through an iterator (the lookup
    // index is keyed by them); use Map::Erase and Map::Set instead.
    using Member = std::pair<std::string, Value>;

    // A string-keyed map that iterates in insertion order (so written text is deterministic) with
    // hashed lookup once it holds more than SMALL_MAP_SIZE members (linear scan below that, which
    // is faster for the typical record of a dozen fields). Find and Set are O(1) on average; Erase
    // is O(n) because it keeps the order.
    class Map
    {
    public:
        // Up to this many members a lookup scans the members; above it a hash index is kept.
        static constexpr std::size_t SMALL_MAP_SIZE = 16;

        Map() = default;
        // Members in the given order; a repeated key overwrites the earlier value in place.
        Map(std::initializer_list<Member> members);
        // Takes over `members` in their order; a repeated key keeps its first place and takes the
        // last value, as the same sequence of Set calls would. Builds without a per-member
        // lookup (the usual case of distinct keys costs one pass), so readers that gather a
        // whole map first construct it this way.
        explicit Map(std::vector<Member> members);
        Map(const Map& other);
        Map(Map&& other) noexcept = default;
        Map& operator=(const Map& other);
        Map& operator=(Map&& other) noexcept = default;
        ~Map() = default;

        std::size_t Size() const { return m_members.size(); }
        bool Empty() const { return m_members.empty(); }
        // Removes every member and the index.
        void Clear();
        // Reserves room for `count` members (and index slots when that many need one).
        void Reserve(std::size_t count);

        // The member's value, or nullptr. The pointer lives until the map is next changed.
        Value* Find(std::string_view key);
        const Value* Find(std::string_view key) const;
        bool Contains(std::string_view key) const { return Find(key) != nullptr; }

        // The member's value, appended as null at the end when absent.
        Value& operator[](std::string_view key);
        // Inserts at the end, or overwrites the value of an existing key in its place.
        Value& Set(std::string key, Value value);
        // Removes the member and keeps the order of the others; false when it was absent.
        bool Erase(std::string_view key);
        // Removes every member whose key `remove` accepts, keeping the order of the others, in one
        // pass (O(n), where n single Erase calls would be O(n^2)). Returns the number removed.
        template <class Pred>
        std::size_t EraseIf(Pred remove);

        // Members in insertion order.
        std::vector<Member>::iterator begin() { return m_members.begin(); }
        std::vector<Member>::iterator end() { return m_members.end(); }
        std::vector<Member>::const_iterator begin() const { return m_members.begin(); }
        std::vector<Member>::const_iterator end() const { return m_members.end(); }

        // Same keys with deeply equal values; member order is not compared.
        bool operator==(const Map& other) const;

    private:
        // Open-addressing hash index over m_members (linear probing, power-of-two slot count,
        // at most half full). A slot holds the member's position + 1 (0 = empty) and the low
        // bits of its key hash, so most probes skip the string compare.
        struct Slot
        {
            uint32_t position = 0;
            uint32_t hash = 0;
        };
        struct Index
        {
            std::vector<Slot> slots;
        };

        std::ptrdiff_t FindPosition(std::string_view key) const;
        // True when two members share a key (maps without an index only).
        bool HasRepeatedSmallKeys() const;
        Value& AppendNew(std::string key, Value value);
        // Builds the index over the members, with room for `expectedCount`; false (the index
        // then incomplete) at the first key that repeats an earlier one.
        bool RebuildIndex(std::size_t expectedCount);

        std::vector<Member> m_members;
        std::unique_ptr<Index> m_index;  // present only above SMALL_MAP_SIZE members
    };

    // Null.
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool value) : m_data(value) {}
    Value(int32_t value) : m_data(value) {}
    Value(int64_t value) : m_data(value) {}
    // Other integer types: narrower than 32 bits and signed 32-bit become INT, the rest INT64
    // (an unsigned 64-bit value above INT64_MAX wraps).
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, int32_t> && !std::same_as<T, int64_t>) Value(T value)
    {
        if constexpr (sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>))
        {
            m_data = static_cast<int32_t>(value);
        }
        else
        {
            m_data = static_cast<int64_t>(value);
        }
    }
    Value(float value) : m_data(value) {}
    Value(double value) : m_data(value) {}
    // A string, never a bool (which a pointer would otherwise convert to).
    Value(const char* text) : m_data(std::in_place_type<std::string>, text) {}
    Value(std::string text) : m_data(std::move(text)) {}
    Value(std::string_view text) : m_data(std::in_place_type<std::string>, text) {}
    Value(List list) : m_data(std::move(list)) {}
    Value(Map map) : m_data(std::move(map)) {}
    // Pointers other than text would silently become bools.
    template <typename T>
    Value(T*) = delete;

    // An empty list or map, for building values in place.
    static Value MakeList() { return Value(List{}); }
    static Value MakeMap() { return Value(Map{}); }

    Type GetType() const { return static_cast<Type>(m_data.index()); }
    bool IsNull() const { return GetType() == Type::NULL_VALUE; }
    bool IsBool() const { return GetType() == Type::BOOL; }
    // Exactly a 32-bit integer (an INT64 that would fit is still INT64 here).
    bool IsInt() const { return GetType() == Type::INT; }
    bool IsInt64() const { return GetType() == Type::INT64; }
    bool IsFloat() const { return GetType() == Type::FLOAT; }
    bool IsDouble() const { return GetType() == Type::DOUBLE; }
    // Any of INT, INT64, FLOAT, DOUBLE.
    bool IsNumber() const;
    bool IsString() const { return GetType() == Type::STRING; }
    bool IsList() const { return GetType() == Type::LIST; }
    bool IsMap() const { return GetType() == Type::MAP; }

    // Checked reads: nullopt / nullptr for the wrong kind, never an exception; the caller picks
    // the default. Pointers live until the value is next changed.
    std::optional<bool> AsBool() const;
    // An INT, or an INT64 whose value fits 32 bits (the JSON reader yields INT64 for some texts
    // of 32-bit values, e.g. "-2147483648"). Floating-point kinds are not truncated: nullopt.
    std::optional<int32_t> AsInt() const;
    // An INT or INT64.
    std::optional<int64_t> AsInt64() const;
    // Any number, converted (rounded to nearest) to float.
    std::optional<float> AsFloat() const;
    // Any number, converted to double (an INT64 beyond 2^53 rounds).
    std::optional<double> AsDouble() const;
    const std::string* AsString() const { return std::get_if<std::string>(&m_data); }
    std::string* AsString() { return std::get_if<std::string>(&m_data); }
    const List* AsList() const { return std::get_if<List>(&m_data); }
    List* AsList() { return std::get_if<List>(&m_data); }
    const Map* AsMap() const { return std::get_if<Map>(&m_data); }
    Map* AsMap() { return std::get_if<Map>(&m_data); }

    // Map member by key, created as null when absent. A null value first becomes an empty map;
    // any other non-map kind is a programming error (asserted; replaced by an empty map).
    Value& operator[](std::string_view key);
    // Map member, or nullptr when absent or when this is not a map.
    Value* Find(std::string_view key);
    const Value* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    // Removes a map member; false when absent or not a map.
    bool Erase(std::string_view key);

    // List element; the index must be in range and this must be a list (asserted).
    Value& operator[](std::size_t index);
    const Value& operator[](std::size_t index) const;
    // List element, or nullptr when out of range or not a list.
    Value* At(std::size_t index);
    const Value* At(std::size_t index) const;
    // Appends to a list; a null value first becomes an empty list. Other kinds: asserted, then
    // replaced by an empty list. Returns the new element.
    Value& Push(Value element);

    // Members of a map or elements of a list; 0 for every other kind.
    std::size_t Size() const;

    // Deep equality: same kind (INT 3 differs from INT64 3 and FLOAT 3) and equal contents; maps
    // compare as key sets, ignoring order.
    bool operator==(const Value& other) const { return m_data == other.m_data; }

private:
    std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, List, Map> m_data;
};

// Kind name for logs and test output ("null", "bool", "int", "int64", "float", "double",
// "string", "list", "map").
std::string_view TypeName(Value::Type type);

//
// Inline definitions (Value is complete from here on).
//

inline bool Value::IsNumber() const
{
    const Type type = GetType();
    return type == Type::INT || type == Type::INT64 || type == Type::FLOAT || type == Type::DOUBLE;
}

inline std::optional<bool> Value::AsBool() const
{
    if (const bool* value = std::get_if<bool>(&m_data))
    {
        return *value;
    }
    return std::nullopt;
}

inline std::optional<int32_t> Value::AsInt() const
{
    if (const int32_t* value = std::get_if<int32_t>(&m_data))
    {
        return *value;
    }
    if (const int64_t* wide = std::get_if<int64_t>(&m_data))
    {
        if (*wide >= INT32_MIN && *wide <= INT32_MAX)
        {
            return static_cast<int32_t>(*wide);
        }
    }
    return std::nullopt;
}

inline std::optional<int64_t> Value::AsInt64() const
{
    if (const int32_t* value = std::get_if<int32_t>(&m_data))
    {
        return *value;
    }
    if (const int64_t* wide = std::get_if<int64_t>(&m_data))
    {
        return *wide;
    }
    return std::nullopt;
}

inline std::optional<double> Value::AsDouble() const
{
    switch (GetType())
    {
        case Type::INT:
            return static_cast<double>(std::get<int32_t>(m_data));
        case Type::INT64:
            return static_cast<double>(std::get<int64_t>(m_data));
        case Type::FLOAT:
            return static_cast<double>(std::get<float>(m_data));
        case Type::DOUBLE:
            return std::get<double>(m_data);
        default:
            return std::nullopt;
    }
}

inline std::optional<float> Value::AsFloat() const
{
    switch (GetType())
    {
        case Type::INT:
            return static_cast<float>(std::get<int32_t>(m_data));
        case Type::INT64:
            return static_cast<float>(std::get<int64_t>(m_data));
        case Type::FLOAT:
            return std::get<float>(m_data);
        case Type::DOUBLE:
            return static_cast<float>(std::get<double>(m_data));
        default:
            return std::nullopt;
    }
}

inline Value* Value::Find(std::string_view key)
{
    Map* map = AsMap();
    return map != nullptr ? map->Find(key) : nullptr;
}

inline const Value* Value::Find(std::string_view key) const
{
    const Map* map = AsMap();
    return map != nullptr ? map->Find(key) : nullptr;
}

inline Value* Value::At(std::size_t index)
{
    List* list = AsList();
    return list != nullptr && index < list->size() ? &(*list)[index] : nullptr;
}

inline const Value* Value::At(std::size_t index) const
{
    const List* list = AsList();
    return list != nullptr && index < list->size() ? &(*list)[index] : nullptr;
}

inline Value& Value::operator[](std::size_t index)
{
    List* list = AsList();
    ENGINE_ASSERT(list != nullptr && index < list->size(), "Value index on a non-list or out of range");
    return (*list)[index];
}

inline const Value& Value::operator[](std::size_t index) const
{
    const List* list = AsList();
    ENGINE_ASSERT(list != nullptr && index < list->size(), "Value index on a non-list or out of range");
    return (*list)[index];
}

template <class Pred>
std::size_t Value::Map::EraseIf(Pred remove)
{
    const std::size_t before = m_members.size();
    std::erase_if(m_members,
                  [&remove](const Member& member) { return remove(std::string_view(member.first)); });
    const std::size_t removed = before - m_members.size();
    if (removed == 0)
        return 0;
    if (m_members.size() > SMALL_MAP_SIZE)
        RebuildIndex(m_members.size());
    else
        m_index.reset();
    return removed;
}

}  // namespace VXCore::Utils
