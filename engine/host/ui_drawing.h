// GL-free UI geometry for the window host: solid rectangles, images (with a fill amount) and text
// turned into textured triangles in pixels of the world's screen (origin top-left, y down), and
// the glyph atlas that text samples. Internal to engine/host.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/runtime/fwd.h"

namespace engine
{
struct UiVertex
{
    float x, y;  // screen pixels, origin top-left
    float u, v;
    float r, g, b, a;
};

// Horizontal and vertical placement of text inside its rectangle.
enum class UiTextAlign
{
    Start,
    Center,
    End
};

// The glyph atlas is UI_ATLAS_SIZE texels square. Its bottom-left corner holds a block of
// white texels, centred on (UI_WHITE_U, UI_WHITE_V), that solid rectangles sample, so that
// rectangles and text are one triangle list over one texture (one draw call).
inline constexpr int UI_ATLAS_SIZE = 1024;
inline constexpr int UI_WHITE_BLOCK = 4;  // texels on a side, kept clear of glyphs
inline constexpr float UI_WHITE_U = (UI_WHITE_BLOCK / 2.0f) / UI_ATLAS_SIZE;
inline constexpr float UI_WHITE_V = (UI_ATLAS_SIZE - UI_WHITE_BLOCK / 2.0f) / UI_ATLAS_SIZE;

// Triangles in drawing order, all sampling the glyph atlas: the texel's red channel scales the
// vertex alpha (glyph coverage for text, 1 for solid rectangles).
struct UiGeometry
{
    std::vector<UiVertex> vertices;

    // Empties the geometry, keeping its storage for the next frame.
    void Clear() { vertices.clear(); }

    // A solid rectangle (top-left origin). `fill` in [0, 1] keeps that fraction from the left.
    void AddRect(const Rect& rect, const Color& color, float fill = 1.0f);
    // Text laid out on one line per '\n' inside `rect`, at `fontSize` pixels. Returns false when
    // no font could be loaded (nothing added).
    bool AddText(std::string_view utf8, const Rect& rect, float fontSize, const Color& color,
                 UiTextAlign horizontal = UiTextAlign::Start, UiTextAlign vertical = UiTextAlign::Start);
};

// Fills `out` with the world's UI for a screen of the given size. False when this build has no
// UI part (nothing to draw).
bool BuildUiGeometry(World& world, int screenWidth, int screenHeight, UiGeometry& out);

// The alpha bitmap of the glyph atlas that UI geometry samples, for the backend to upload
// (outWidth x outHeight bytes, rows from the top). The bitmap is handed over: the process keeps
// only the glyph metrics, and a later call bakes it again. False when no font could be loaded.
bool TakeGlyphAtlas(std::vector<uint8_t>& outPixels, int& outWidth, int& outHeight);

// The font file used for text (DejaVu Sans from fonts-dejavu-core); GUARDLINE_FONT overrides it.
std::string DefaultFontPath();

}  // namespace engine
