// Layer names and layer sets (bit masks over the 32 object layers).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine
{
// A set of layers as a bit mask: bit i stands for layer i. Converts to and from int.
struct LayerMask
{
    int value = 0;

    LayerMask() = default;
    LayerMask(int mask) : value(mask) {}
    operator int() const { return value; }

    // The mask of the named layers; unknown names are skipped.
    static int GetMask(std::initializer_list<std::string_view> layerNames);
    template <class... Names>
    static int GetMask(const Names&... layerNames)
    {
        return GetMask({std::string_view(layerNames)...});
    }
    // The layer of a name, or -1 when no layer has it. Built in: 0 "Default", 1 "TransparentFX",
    // 2 "Ignore Raycast", 4 "Water", 5 "UI".
    static int NameToLayer(std::string_view layerName);
    // The name of a layer, or "" when it has none.
    static std::string LayerToName(int layer);
    // Names a layer (0 to 31) for the whole process; the game registers its own layers at start.
    static void SetLayerName(int layer, std::string name);
};

}  // namespace engine
