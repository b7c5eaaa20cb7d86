/*
 * Holds the larger methods of the tagged value, mostly those of its insertion-ordered map. Members
 * sit in a vector, and an optional hash index leads from a key to a place in it. Lookups and keyed
 * changes start at FindPosition, which probes the index if there is one and scans the vector
 * otherwise. A change to the vector must therefore be matched in the index, by editing slots,
 * rebuilding or dropping it. Value's own methods turn a null into a map or list on first write and
 * leave the rest to the container.
 */
#include "core/utils/value.h"

#include <functional>

namespace VXCore::Utils
{
namespace
{
// Widening to 64 bits first keeps the shift by 32 defined where size_t has only 32 bits. The
// result need only be stable within one run, as iteration follows the vector and not the slots.
uint32_t HashKey(std::string_view key)
{
    const std::size_t full = std::hash<std::string_view>{}(key);
    // Fold the high bits in: slot selection uses the low bits only.
    return static_cast<uint32_t>(static_cast<uint64_t>(full) ^ (static_cast<uint64_t>(full) >> 32));
}
}  // namespace

//
// Value::Map
//

Value::Map::Map(std::initializer_list<Member> members)
{
    Reserve(members.size());
    for (const Member& member : members)
    {
        Set(member.first, member.second);
    }
}

Value::Map::Map(std::vector<Member> members) : m_members(std::move(members))
{
    // Both checks stop at the first repeat. RebuildIndex also leaves the finished index behind
    // when it succeeds, so nothing more is needed for distinct keys.
    const bool distinct =
        m_members.size() <= SMALL_MAP_SIZE ? !HasRepeatedSmallKeys() : RebuildIndex(m_members.size());
    if (distinct)
    {
        return;
    }
    // Rare: resolve repeated keys member by member.
    std::vector<Member> given = std::move(m_members);
    // Drops the partly built index, which still refers to places in the vector just moved away.
    // Given a=1, b=2, a=3, the loop below ends with a=3, b=2.
    Clear();
    Reserve(given.size());
    for (Member& member : given)
    {
        Set(std::move(member.first), std::move(member.second));
    }
}

bool Value::Map::HasRepeatedSmallKeys() const
{
    // A 64-bit filter over a cheap key digest (length and last byte); only keys whose digest
    // was seen before are compared with the earlier ones.
    uint64_t seen = 0;
    for (std::size_t i = 0; i < m_members.size(); ++i)
    {
        const std::string& key = m_members[i].first;
        const std::size_t digest =
            key.size() * 7 + (key.empty() ? 0 : static_cast<unsigned char>(key.back()));
        // Equal keys set the same bit, so a clear bit proves the key is new. Different keys may
        // share one, which costs a scan but not a wrong answer: "ab" gives 2 * 7 + 98 = 112, bit
        // 48.
        const uint64_t bit = uint64_t{1} << (digest & 63);
        if ((seen & bit) != 0)
        {
            for (std::size_t j = 0; j < i; ++j)
            {
                if (m_members[j].first == key)
                {
                    return true;
                }
            }
        }
        seen |= bit;
    }
    return false;
}

Value::Map::Map(const Map& other) : m_members(other.m_members)
{
    if (other.m_index)
    {
        // Slots store positions, not pointers, so a plain copy of them fits the copied members.
        m_index = std::make_unique<Index>(*other.m_index);
    }
}

Value::Map& Value::Map::operator=(const Map& other)
{
    if (this != &other)
    {
        // Copying first leaves this map intact if the copy throws, and allows `other` to be nested
        // inside one of the members about to be replaced.
        Map copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void Value::Map::Clear()
{
    m_members.clear();
    m_index.reset();
}

void Value::Map::Reserve(std::size_t count)
{
    m_members.reserve(count);
    if (count > SMALL_MAP_SIZE)
    {
        // Indexing early spares rebuilds while the map fills: Reserve(100) on an empty map makes
        // 256 slots. An index can thus exist with few or no members, so other methods test m_index
        // and not the size.
        RebuildIndex(count);
    }
}

std::ptrdiff_t Value::Map::FindPosition(std::string_view key) const
{
    if (!m_index)
    {
        for (std::size_t i = 0; i < m_members.size(); ++i)
        {
            if (m_members[i].first == key)
            {
                return static_cast<std::ptrdiff_t>(i);
            }
        }
        return -1;
    }
    const std::vector<Slot>& slots = m_index->slots;
    const std::size_t mask = slots.size() - 1;
    const uint32_t hash = HashKey(key);
    // Ends at a match or an empty slot, so the table must never be full.
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask)
    {
        const Slot& entry = slots[slot];
        if (entry.position == 0)
        {
            return -1;
        }
        if (entry.hash == hash && m_members[entry.position - 1].first == key)
        {
            return static_cast<std::ptrdiff_t>(entry.position - 1);
        }
    }
}

// `expectedCount` must not be below the current member count, as probing needs empty slots to stop
// at. 17 members get 64 slots, the first power of two from 16 up that is at least 34.
bool Value::Map::RebuildIndex(std::size_t expectedCount)
{
    std::size_t slotCount = 16;
    while (slotCount < expectedCount * 2)
    {
        slotCount *= 2;
    }
    if (!m_index)
    {
        m_index = std::make_unique<Index>();
    }
    std::vector<Slot>& slots = m_index->slots;
    slots.assign(slotCount, Slot{});
    const std::size_t mask = slotCount - 1;
    for (std::size_t i = 0; i < m_members.size(); ++i)
    {
        const std::string& key = m_members[i].first;
        const uint32_t hash = HashKey(key);
        std::size_t slot = hash & mask;
        while (slots[slot].position != 0)
        {
            if (slots[slot].hash == hash && m_members[slots[slot].position - 1].first == key)
            {
                return false;
            }
            slot = (slot + 1) & mask;
        }
        slots[slot] = Slot{static_cast<uint32_t>(i + 1), hash};
    }
    return true;
}

// The key must be absent; callers look it up first, and no check is made here. The returned
// reference may dangle after the next append, which can move the vector.
Value& Value::Map::AppendNew(std::string key, Value value)
{
    // Taken before the key is moved into the vector.
    const uint32_t hash = m_index || m_members.size() >= SMALL_MAP_SIZE ? HashKey(key) : 0;
    m_members.emplace_back(std::move(key), std::move(value));
    const std::size_t count = m_members.size();
    if (!m_index)
    {
        if (count > SMALL_MAP_SIZE)
        {
            RebuildIndex(count);
        }
        return m_members.back().second;
    }
    std::vector<Slot>& slots = m_index->slots;
    if (count * 2 > slots.size())
    {
        // With 64 slots this happens at the 33rd member, giving 128. The rebuild already covers
        // the new member, so adding a slot afterwards would enter it twice.
        RebuildIndex(count);
        return m_members.back().second;
    }
    const std::size_t mask = slots.size() - 1;
    std::size_t slot = hash & mask;
    while (slots[slot].position != 0)
    {
        slot = (slot + 1) & mask;
    }
    slots[slot] = Slot{static_cast<uint32_t>(count), hash};
    return m_members.back().second;
}

Value* Value::Map::Find(std::string_view key)
{
    const std::ptrdiff_t position = FindPosition(key);
    return position < 0 ? nullptr : &m_members[static_cast<std::size_t>(position)].second;
}

const Value* Value::Map::Find(std::string_view key) const
{
    const std::ptrdiff_t position = FindPosition(key);
    return position < 0 ? nullptr : &m_members[static_cast<std::size_t>(position)].second;
}

Value& Value::Map::operator[](std::string_view key)
{
    if (Value* existing = Find(key))
    {
        return *existing;
    }
    return AppendNew(std::string(key), Value());
}

Value& Value::Map::Set(std::string key, Value value)
{
    if (Value* existing = Find(key))
    {
        *existing = std::move(value);
        return *existing;
    }
    return AppendNew(std::move(key), std::move(value));
}

bool Value::Map::Erase(std::string_view key)
{
    const std::ptrdiff_t position = FindPosition(key);
    if (position < 0)
    {
        return false;
    }
    // `key` is not read after this, so it may be a view of the erased member's own key.
    m_members.erase(m_members.begin() + position);
    if (!m_index)
    {
        return true;
    }
    if (m_members.size() <= SMALL_MAP_SIZE)
    {
        m_index.reset();
        return true;
    }
    std::vector<Slot>& slots = m_index->slots;
    const std::size_t mask = slots.size() - 1;
    const auto erasedPosition = static_cast<uint32_t>(position + 1);
    std::size_t hole = 0;
    // Searches by position, since the member and its key are already gone.
    while (slots[hole].position != erasedPosition)
    {
        ++hole;
    }
    // Backward-shift deletion keeps every probe chain unbroken without tombstones: an entry
    // moves into the hole unless its home slot lies cyclically in (hole, current].
    std::size_t current = hole;
    while (true)
    {
        current = (current + 1) & mask;
        if (slots[current].position == 0)
        {
            break;
        }
        const std::size_t home = slots[current].hash & mask;
        const bool staysPut =
            hole <= current ? (hole < home && home <= current) : (hole < home || home <= current);
        if (!staysPut)
        {
            // With the hole at 5, an entry at 6 whose home is 6 stays, while one at 7 whose home
            // is 5 moves to 5 and leaves the hole at 7.
            slots[hole] = slots[current];
            hole = current;
        }
    }
    slots[hole] = Slot{};
    // Members after the erased one moved down a place; integer work only, no rehashing.
    for (Slot& slot : slots)
    {
        // Empty slots hold 0 and so are never decremented.
        if (slot.position > erasedPosition)
        {
            --slot.position;
        }
    }
    return true;
}

bool Value::Map::operator==(const Map& other) const
{
    if (m_members.size() != other.m_members.size())
    {
        return false;
    }
    // One direction is enough: sizes match and keys are unique, so finding each key in `other`
    // leaves none over. A NaN member makes the maps unequal, even to themselves.
    for (const Member& member : m_members)
    {
        const Value* theirs = other.Find(member.first);
        if (theirs == nullptr || !(*theirs == member.second))
        {
            return false;
        }
    }
    return true;
}

//
// Value
//

Value& Value::operator[](std::string_view key)
{
    // Even a plain read through this operator can turn a null into a map and add a null member;
    // Find leaves the value unchanged.
    if (!IsMap())
    {
        ENGINE_ASSERT(IsNull(), "operator[](key) on a value that is neither null nor a map");
        m_data.emplace<Map>();
    }
    return std::get<Map>(m_data)[key];
}

bool Value::Erase(std::string_view key)
{
    Map* map = AsMap();
    return map != nullptr && map->Erase(key);
}

// The element arrives by value, so a copy of one of this list's own elements survives the
// reallocation push_back may cause. That reallocation also invalidates references returned
// earlier.
Value& Value::Push(Value element)
{
    if (!IsList())
    {
        ENGINE_ASSERT(IsNull(), "Push on a value that is neither null nor a list");
        m_data.emplace<List>();
    }
    List& list = std::get<List>(m_data);
    list.push_back(std::move(element));
    return list.back();
}

std::size_t Value::Size() const
{
    if (const List* list = AsList())
    {
        return list->size();
    }
    if (const Map* map = AsMap())
    {
        return map->Size();
    }
    return 0;
}

std::string_view TypeName(Value::Type type)
{
    // Having no default label lets compilers warn when a kind is added without a name. The views
    // point at string literals and stay valid for the whole run.
    switch (type)
    {
        case Value::Type::NULL_VALUE:
            return "null";
        case Value::Type::BOOL:
            return "bool";
        case Value::Type::INT:
            return "int";
        case Value::Type::INT64:
            return "int64";
        case Value::Type::FLOAT:
            return "float";
        case Value::Type::DOUBLE:
            return "double";
        case Value::Type::STRING:
            return "string";
        case Value::Type::LIST:
            return "list";
        case Value::Type::MAP:
            return "map";
    }
    return "unknown";
}

}  // namespace VXCore::Utils
