// List and dictionary holders: how SetList / SetDictionary turn a container into the string
// stored in a bucket, and back.
//
//   list:        {"savedList": [e0, e1, ...]}
//   dictionary:  {"key": [k0, k1, ...], "value": [v0, v1, ...]}
//
// The object-to-JSON step is nlohmann-json, the engine's object serialiser, so element types are
// whatever it serialises: numbers (64-bit integers exactly), bools, strings, nested containers,
// and caller types with to_json / from_json. Reading never throws: unreadable text gives nullopt.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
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

// The stored text of a list.
template <class T>
std::string SerializeListHolder(const std::vector<T>& list)
{
    nlohmann::json holder = nlohmann::json::object();
    holder[LIST_HOLDER_MEMBER] = list;
    // Invalid UTF-8 in strings is replaced rather than thrown on.
    return holder.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The list inside a stored text; nullopt when the text is not a list holder of T.
template <class T>
std::optional<std::vector<T>> DeserializeListHolder(const std::string& text)
{
    nlohmann::json holder = nlohmann::json::parse(text, nullptr, false);
    if (!holder.is_object())
        return std::nullopt;
    auto it = holder.find(LIST_HOLDER_MEMBER);
    if (it == holder.end() || it->is_null())
        return std::vector<T>{};
    try
    {
        return it->template get<std::vector<T>>();
    }
    catch (const nlohmann::json::exception&)
    {
        return std::nullopt;
    }
}

// The stored text of a dictionary (keys and values in the map's order).
template <class K, class V>
std::string SerializeDictionaryHolder(const std::map<K, V>& dictionary)
{
    nlohmann::json keys = nlohmann::json::array();
    nlohmann::json values = nlohmann::json::array();
    for (const auto& [key, value] : dictionary)
    {
        keys.push_back(key);
        values.push_back(value);
    }
    nlohmann::json holder = nlohmann::json::object();
    holder[DICTIONARY_KEY_MEMBER] = std::move(keys);
    holder[DICTIONARY_VALUE_MEMBER] = std::move(values);
    return holder.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The parallel lists inside a stored text; nullopt when unreadable.
template <class K, class V>
std::optional<std::pair<std::vector<K>, std::vector<V>>> DeserializeDictionaryHolder(const std::string& text)
{
    nlohmann::json holder = nlohmann::json::parse(text, nullptr, false);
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
    catch (const nlohmann::json::exception&)
    {
        return std::nullopt;
    }
}

}  // namespace VXCore::SaveData
