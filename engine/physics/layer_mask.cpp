/*
 * Keeps one process-wide table of 32 layer names and turns names into layer numbers or bit masks.
 * Lookups scan upward from layer 0, so when two layers share a name the lower one wins.
 */
#include "engine/physics/layer_mask.h"

#include <array>

namespace engine
{
namespace
{
std::array<std::string, 32>& LayerNames()
{
    // Built on the first call, so static initialisers elsewhere can already use it.
    static std::array<std::string, 32> names = []
    {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

int LayerMask::GetMask(std::initializer_list<std::string_view> layerNames)
{
    int mask = 0;
    // "Water" and "UI" give (1 << 4) | (1 << 5) = 48.
    for (std::string_view name : layerNames)
        if (int layer = NameToLayer(name); layer >= 0)
            mask |= 1 << layer;
    return mask;
}

int LayerMask::NameToLayer(std::string_view layerName)
{
    // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them.
    if (layerName.empty())
        return -1;
    const auto& names = LayerNames();
    for (int i = 0; i < 32; ++i)
        if (names[static_cast<size_t>(i)] == layerName)
            return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer)
{
    if (layer < 0 || layer >= 32)
        return {};
    return LayerNames()[static_cast<size_t>(layer)];
}

void LayerMask::SetLayerName(int layer, std::string name)
{
    if (layer < 0 || layer >= 32)
        return;
    LayerNames()[static_cast<size_t>(layer)] = std::move(name);
}

}  // namespace engine
