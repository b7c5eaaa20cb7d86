// List and dictionary holders: how SetList / SetDictionary turn a container into the string
// stored in a bucket, and back.
//
//   list:        {"savedList": [e0, e1, ...]}
//   dictionary:  {"key": [k0, k1, ...], "value": [v0, v1, ...]}
//
// The object-to-JSON step is nlohmann-json, the engine's object serialiser, so element types are
// whatever it serialises: numbers (64-bit integers exactly), bools, strings, nested containers,
// and caller types with to_json / from_json. Reading never throws: unreadable text gives nullopt.
//
// This header (included by every user of the save store) sees only nlohmann's forward
// declarations; the codec bodies name the JSON type through JsonFor<T>, so they are compiled
// where a list or dictionary type is used. A file that calls SetList / GetList / SetDictionary /
// GetDictionary (directly or through CoreAccess or Vorlix) includes <nlohmann/json.hpp> itself;
// without it the compiler stops at the incomplete nlohmann::basic_json.
#pragma once

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace VXCore::SaveData
{
// The list holder's single member.
inline constexpr const char* LIST_HOLDER_MEMBER = "savedList";
// The dictionary holder's two parallel members.
inline constexpr const char* DICTIONARY_KEY_MEMBER = "key";
inline constexpr const char* DICTIONARY_VALUE_MEMBER = "value";

// nlohmann::json, named through the element type so that it is looked up (and must be complete)
// only where a holder of that type is instantiated.
template <class>
struct JsonForType
{
    using type = nlohmann::json;
};
template <class T>
using JsonFor = typename JsonForType<T>::type;

// The stored text of a list.
template <class T>
std::string SerializeListHolder(const std::vector<T>& list)
{
    using Json = JsonFor<T>;
    Json holder = Json::object();
    holder[LIST_HOLDER_MEMBER] = list;
    // Invalid UTF-8 in strings is replaced rather than thrown on.
    return holder.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The list inside a stored text; nullopt when the text is not a list holder of T.
template <class T>
std::optional<std::vector<T>> DeserializeListHolder(const std::string& text)
{
    using Json = JsonFor<T>;
    Json holder = Json::parse(text, nullptr, false);
    if (!holder.is_object())
        return std::nullopt;
    auto it = holder.find(LIST_HOLDER_MEMBER);
    if (it == holder.end() || it->is_null())
        return std::vector<T>{};
    try
    {
        return it->template get<std::vector<T>>();
    }
    catch (const typename Json::exception&)
    {
        return std::nullopt;
    }
}

// The stored text of a dictionary (keys and values in the map's order).
template <class K, class V>
std::string SerializeDictionaryHolder(const std::map<K, V>& dictionary)
{
    using Json = JsonFor<K>;
    Json keys = Json::array();
    Json values = Json::array();
    for (const auto& [key, value] : dictionary)
    {
        keys.push_back(key);
        values.push_back(value);
    }
    Json holder = Json::object();
    holder[DICTIONARY_KEY_MEMBER] = std::move(keys);
    holder[DICTIONARY_VALUE_MEMBER] = std::move(values);
    return holder.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The parallel lists inside a stored text; nullopt when unreadable.
template <class K, class V>
std::optional<std::pair<std::vector<K>, std::vector<V>>> DeserializeDictionaryHolder(const std::string& text)
{
    using Json = JsonFor<K>;
    Json holder = Json::parse(text, nullptr, false);
    if (!holder.is_object())
        return std::nullopt;
    try
    {
        std::pair<std::vector<K>, std::vector<V>> out;
        if (auto it = holder.find(DICTIONARY_KEY_MEMBER); it != holder.end() && !it->is_null())
            out.first = it->template get<std::vector<K>>();
        if (auto it = holder.find(DICTIONARY_VALUE_MEMBER); it != holder.end() && !it->is_null())
            out.second = it->template get<std::vector<V>>();
        return out;
    }
    catch (const typename Json::exception&)
    {
        return std::nullopt;
    }
}

}  // namespace VXCore::SaveData
