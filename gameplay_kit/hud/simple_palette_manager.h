// Per-level palettes: levels cycle through an authored list of palette assets. A palette asset
// holds a list of colours whose meaning the game chooses (ground, sky, accents ...):
//   {"type": "SimplePaletteScriptable", "fields": {"m_colors": [[0.9, 0.8, 0.6, 1], ...]}}
// A single-instance scene component (MonoSingleton). Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "core/services/mono_singleton.h"
#include "engine/content/asset.h"
#include "engine/content/type_registry.h"
#include "engine/math/color.h"

namespace VXGameplay
{
class SimplePaletteScriptable : public engine::DataAsset
{
public:
    std::vector<engine::Color> m_colors;

    static void Reflect(engine::TypeBuilder<SimplePaletteScriptable>& b);
};

class SimplePaletteManager : public VXCore::MonoSingleton<SimplePaletteManager>
{
public:
    // The palette of `levelIndex` (levels cycle through the list). With no palettes or a
    // negative level: nullptr, with an error line.
    std::shared_ptr<SimplePaletteScriptable> GetPaletteForLevel(int levelIndex) const;

    // Content field: m_palettes.
    static void Reflect(engine::TypeBuilder<SimplePaletteManager>& b);

    std::vector<std::shared_ptr<SimplePaletteScriptable>> m_palettes;
};

// Marks an advert icon; it has no behaviour.
class AndroidAdIcon : public engine::Component
{
};

// Marks the rewarded-video earnings buttons; it has no behaviour.
class VideoEarningsButtons : public engine::Component
{
};
}  // namespace VXGameplay
