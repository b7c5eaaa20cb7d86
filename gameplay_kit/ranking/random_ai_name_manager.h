// Names for generated rivals, handed out in turn from two built-in lists: m_nameList (255
// names in Latin, Chinese, Japanese and Korean scripts) and m_nameListRestricted (271 names in
// Latin script only, with handle-style names). Both share one running index; each read wraps
// it to the length of the list being read. The lists and the index belong to the current world
// (engine::WorldLocal): each world starts from the built-in order.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/world_local.h"

namespace VXGameplay
{
class RandomAINameManager
{
public:
    // Seeds the current world's generator when `newSeed` > 0, then shuffles both lists with it.
    static void ShuffleList(int newSeed);
    static std::string GetRandomName();
    static std::string GetRandomNameRestricted();

    static const std::vector<std::string>& NameList() { return m_nameList; }
    static const std::vector<std::string>& NameListRestricted() { return m_nameListRestricted; }
    static int CurrentIndex() { return m_currentIndex; }
    // Lists back in their built-in order and the index at 0 (tests).
    static void ResetForTests();

private:
    static std::string Next(const std::vector<std::string>& list);

    static engine::WorldLocal<std::vector<std::string>> m_nameList;
    static engine::WorldLocal<std::vector<std::string>> m_nameListRestricted;
    static engine::WorldLocal<int> m_currentIndex;
};
}  // namespace VXGameplay
