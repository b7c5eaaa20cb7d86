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

// A run of triangles drawn with one texture: the glyph atlas for text, plain colour otherwise.
struct UiBatch
{
    size_t first = 0;
    size_t count = 0;
    bool text = false;
};

// Horizontal and vertical placement of text inside its rectangle.
enum class UiTextAlign
{
    Start,
    Center,
    End
};

struct UiGeometry
{
    std::vector<UiVertex> vertices;
    std::vector<UiBatch> batches;

    // A solid rectangle (top-left origin). `fill` in [0, 1] keeps that fraction from the left.
    void AddRect(const Rect& rect, const Color& color, float fill = 1.0f);
    // Text laid out on one line per '\n' inside `rect`, at `fontSize` pixels. Returns false when
    // no font could be loaded (nothing added).
    bool AddText(std::string_view utf8, const Rect& rect, float fontSize, const Color& color,
                 UiTextAlign horizontal = UiTextAlign::Start, UiTextAlign vertical = UiTextAlign::Start);

private:
    UiBatch& BatchFor(bool text);
};

// Fills `out` with the world's UI for a screen of the given size. False when this build has no
// UI part (nothing to draw).
bool BuildUiGeometry(World& world, int screenWidth, int screenHeight, UiGeometry& out);

// The alpha bitmap of the glyph atlas that text batches sample (built on first use; the backend
// uploads it once). False when no font could be loaded.
bool GetGlyphAtlas(const uint8_t*& outPixels, int& outWidth, int& outHeight);

// The font file used for text (DejaVu Sans from fonts-dejavu-core); GUARDLINE_FONT overrides it.
std::string DefaultFontPath();

}  // namespace engine
