/*
 * Exposes the palette fields to content and picks a level's palette by wrapping the level number
 * around the list.
 */
#include "gameplay_kit/hud/simple_palette_manager.h"

#include "engine/platform/log.h"

namespace VXGameplay
{
void SimplePaletteScriptable::Reflect(engine::TypeBuilder<SimplePaletteScriptable>& b)
{
    b.Field("m_colors", &SimplePaletteScriptable::m_colors);
}

void SimplePaletteManager::Reflect(engine::TypeBuilder<SimplePaletteManager>& b)
{
    b.Field("m_palettes", &SimplePaletteManager::m_palettes);
}

std::shared_ptr<SimplePaletteScriptable> SimplePaletteManager::GetPaletteForLevel(int levelIndex) const
{
    // Both tests protect the last line: an empty list would divide by zero, and a negative level
    // would turn into a huge unsigned index.
    if (m_palettes.empty() || levelIndex < 0)
    {
        engine::Log::Error("SimplePaletteManager: no palette for level " + std::to_string(levelIndex) + " (" +
                           std::to_string(m_palettes.size()) + " palettes)");
        return nullptr;
    }
    // With 3 palettes, level 7 gives index 1.
    return m_palettes[static_cast<size_t>(levelIndex) % m_palettes.size()];
}
}  // namespace VXGameplay
