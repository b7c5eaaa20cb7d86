// Accessor<C, T>: a single-instance component holding an ordered list of items (levels, themes,
// skins) and a saved current index, resolving any index to an item by looping or clamping
// rules, so that a game can walk through its content and remember where it is across runs.
//
//   class ThemeAccessor : public VXGameplay::Accessor<ThemeAccessor, std::string> {
//   protected:
//       std::string SetIndexSaveKey() override { return "theme_index"; }
//   };
//   ThemeAccessor::Instance()->IncrementIndex(1);
//   std::string theme = ThemeAccessor::Instance()->GetCurrent();
//
// The index is an int: in the bucket store (bucket key m_saveKey, sub-key m_saveSubKey) when
// UseBuckets() is true, else in the preference storage under m_saveKey + m_saveSubKey. A derived
// type that content files place registers its fields with ReflectAccessor. Misuse (an empty
// list, a loop length outside the list, an index outside it without looping) is reported on the
// log and gives a default item instead of looping forever or reading out of range. Main thread.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "core/services/mono_singleton.h"
#include "core/services/nexum.h"
#include "engine/content/type_registry.h"
#include "engine/math/random.h"
#include "engine/platform/log.h"
#include "engine/platform/player_prefs.h"

namespace VXGameplay
{
template <class C, class T>
class Accessor : public VXCore::MonoSingleton<C>
{
public:
    // Adopts `list` as the item list.
    void SetList(std::vector<T> list) { m_list = std::move(list); }
    // Copies `count` items from `items`.
    void SetList(const T* items, size_t count) { m_list.assign(items, items + count); }
    void Add(const std::vector<T>& items) { m_list.insert(m_list.end(), items.begin(), items.end()); }
    void Add(const T& item) { m_list.push_back(item); }
    // Removes the first occurrence of each given item.
    void Remove(const std::vector<T>& items)
    {
        for (const T& item : items)
            Remove(item);
    }
    // Removes the first occurrence of `item` (nothing when absent).
    void Remove(const T& item)
    {
        auto it = std::find(m_list.begin(), m_list.end(), item);
        if (it != m_list.end())
            m_list.erase(it);
    }
    std::vector<T>& GetList() { return m_list; }
    const std::vector<T>& GetList() const { return m_list; }

    // The item for `index` by the looping / clamping rules (see the file comment); a
    // default-constructed T, with an error logged, when the rules give no item.
    T Get(int index) const
    {
        const int count = static_cast<int>(m_list.size());
        if (count == 0)
        {
            engine::Log::Error(Name() + ": Get(" + std::to_string(index) + ") on an empty list");
            return T{};
        }
        if (m_loop)
        {
            int loopLength = m_loopLastX;
            if (loopLength != -1 && (loopLength < 1 || loopLength > count))
            {
                engine::Log::Error(Name() + ": m_loopLastX " + std::to_string(loopLength) +
                                   " is outside 1.." + std::to_string(count) +
                                   "; looping over the whole list instead");
                loopLength = -1;
            }
            if (loopLength == -1)
                index = index % count;
            else if (index > count - 1)
            {
                // The same as subtracting the loop length until inside, without the loop.
                const int past = index - count;
                index = count - loopLength + past % loopLength;
            }
            index = std::clamp(index, 0, count - 1);
        }
        else if (m_clamp)
            index = std::min(index, count - 1);
        if (index < 0 || index >= count)
        {
            engine::Log::Error(Name() + ": index " + std::to_string(index) + " is outside the list of " +
                               std::to_string(count) + " items");
            return T{};
        }
        return m_list[static_cast<size_t>(index)];
    }
    // An item drawn uniformly with the engine's random generator; T{} for an empty list.
    T GetRandom() const
    {
        if (m_list.empty())
            return T{};
        return m_list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(m_list.size())))];
    }

    // The saved index, or `defaultValue` when none is saved.
    int GetIndex(int defaultValue) const
    {
        if (m_useBuckets)
            return VXCore::Nexum::Core()->GetInt(m_saveKey, defaultValue, m_saveSubKey);
        return engine::PlayerPrefs::GetInt(m_saveKey + m_saveSubKey, defaultValue);
    }
    void SetIndex(int value)
    {
        if (m_useBuckets)
            VXCore::Nexum::Core()->SetInt(m_saveKey, value, m_saveSubKey);
        else
            engine::PlayerPrefs::SetInt(m_saveKey + m_saveSubKey, value);
    }
    void IncrementIndex(int increment) { SetIndex(GetIndex(0) + increment); }
    T GetCurrent() const { return Get(GetIndex(0)); }

    // Serialised fields of the accessor for a derived type C's Reflect: m_list, m_clamp, m_loop,
    // m_loopLastX (the save location comes from the virtual hooks, not from content).
    static void ReflectAccessor(engine::TypeBuilder<C>& b)
    {
        b.Field("m_list", static_cast<std::vector<T> C::*>(&Accessor::m_list))
            .Field("m_clamp", static_cast<bool C::*>(&Accessor::m_clamp))
            .Field("m_loop", static_cast<bool C::*>(&Accessor::m_loop))
            .Field("m_loopLastX", static_cast<int C::*>(&Accessor::m_loopLastX));
    }

    std::vector<T> m_list;
    // Without looping, indexes past the end give the last item.
    bool m_clamp = false;
    // Indexes past the end loop back.
    bool m_loop = true;
    // -1: loop over the whole list; X > 0: once past the end, loop over the last X items.
    int m_loopLastX = -1;
    std::string m_saveKey;
    std::string m_saveSubKey;
    bool m_useBuckets = false;

protected:
    // Takes the save location from the three hooks below.
    void Init() override
    {
        m_saveKey = SetIndexSaveKey();
        m_saveSubKey = SetIndexSaveSubKey();
        m_useBuckets = UseBuckets();
    }
    // Key (or bucket key) of the saved index; "" by default.
    virtual std::string SetIndexSaveKey() { return ""; }
    // Sub-key of the saved index; "" by default.
    virtual std::string SetIndexSaveSubKey() { return ""; }
    // Save in the bucket store (true) or the preference storage (false, the default).
    virtual bool UseBuckets() { return false; }

private:
    std::string Name() const { return VXCore::detail::UnqualifiedTypeName(typeid(C)); }
};
}  // namespace VXGameplay
