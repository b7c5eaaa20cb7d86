// UI geometry and the glyph atlas (the one translation unit that compiles stb_truetype).
#include "engine/host/ui_drawing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/file_read.h"
#include "engine/platform/log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "engine/ui/ui_draw_list.h"

namespace engine
{
namespace
{
// Latin-1 baked at one size; other sizes scale the quads (good enough for UI text sizes).
constexpr int FIRST_CHAR = 32;
constexpr int CHAR_COUNT = 224;
constexpr float BAKE_PIXELS = 48.0f;
constexpr int ATLAS_SIZE = UI_ATLAS_SIZE;

struct GlyphAtlas
{
    bool ok = false;
    std::vector<uint8_t> bitmap;  // until the backend takes it
    stbtt_bakedchar chars[CHAR_COUNT] = {};
    float ascent = 0;  // pixels above the baseline at BAKE_PIXELS
    float lineHeight = 0;
};

// Bakes the font into `atlas` (metrics and bitmap); false, with the error reported, when the
// font cannot be read.
bool Bake(GlyphAtlas& atlas)
{
    const std::string path = DefaultFontPath();
    std::string error;
    const std::optional<std::string> font = ReadFileLimited(path, CONTENT_FILE_LIMIT, error);
    if (!font)
    {
        Log::Error("text: font '" + path + "' " + error + " (install fonts-dejavu-core)");
        return false;
    }
    const std::vector<unsigned char> data(font->begin(), font->end());
    atlas.bitmap.assign(static_cast<size_t>(ATLAS_SIZE) * ATLAS_SIZE, 0);
    // Glyphs fill the atlas from the top, above the white block's rows.
    if (stbtt_BakeFontBitmap(data.data(), 0, BAKE_PIXELS, atlas.bitmap.data(), ATLAS_SIZE,
                             ATLAS_SIZE - UI_WHITE_BLOCK, FIRST_CHAR, CHAR_COUNT, atlas.chars) == 0)
    {
        Log::Error("text: cannot read font '" + path + "'");
        atlas.bitmap.clear();
        return false;
    }
    for (int y = ATLAS_SIZE - UI_WHITE_BLOCK; y < ATLAS_SIZE; ++y)
        for (int x = 0; x < UI_WHITE_BLOCK; ++x)
            atlas.bitmap[static_cast<size_t>(y) * ATLAS_SIZE + static_cast<size_t>(x)] = 255;
    stbtt_fontinfo info;
    if (stbtt_InitFont(&info, data.data(), 0))
    {
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
        const float scale = stbtt_ScaleForPixelHeight(&info, BAKE_PIXELS);
        atlas.ascent = static_cast<float>(ascent) * scale;
        atlas.lineHeight = static_cast<float>(ascent - descent + gap) * scale;
    }
    return true;
}

// Loaded on first use; a failure is reported once and text is then skipped. Main thread only
// (the hosts draw on one thread).
GlyphAtlas& Atlas()
{
    static const std::unique_ptr<GlyphAtlas> s_atlas = []
    {
        auto atlas = std::make_unique<GlyphAtlas>();
        atlas->ok = Bake(*atlas);
        return atlas;
    }();
    return *s_atlas;
}

// Next code point of UTF-8 text; malformed bytes read as '?'.
uint32_t NextCodePoint(std::string_view s, size_t& i)
{
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80)
        return c;
    // Number of continuation bytes the lead byte announces. A stray continuation byte (0x80 to
    // 0xBF) gives -1 and becomes one '?', with i already past it, so callers' loops advance.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0)
        return '?';
    // The mask keeps the lead byte's payload bits: 5, 4 or 3 for one, two or three further bytes.
    // For C3 A9, 0xC3 & 0x1F is 3, and 3 * 64 + 0x29 is 233.
    uint32_t cp = c & (0x3Fu >> extra);
    for (; extra > 0 && i < s.size(); --extra)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3Fu);
    return cp;
}

int GlyphIndex(uint32_t cp)
{
    if (cp < FIRST_CHAR || cp >= FIRST_CHAR + CHAR_COUNT)
        cp = '?';
    return static_cast<int>(cp) - FIRST_CHAR;
}

// Sums the same advances that AddText steps by; if the two differed, centred and end-aligned lines
// would be misplaced.
float LineWidth(const GlyphAtlas& atlas, std::string_view line, float scale)
{
    float w = 0;
    for (size_t i = 0; i < line.size();)
        w += atlas.chars[GlyphIndex(NextCodePoint(line, i))].xadvance * scale;
    return w;
}

// Serves both axes. With start 10, space 100 and used 40, Center gives 40 and End gives 70.
// Content larger than the space is not clamped: used 140 centres at -10.
float Aligned(UiTextAlign align, float start, float space, float used)
{
    switch (align)
    {
        case UiTextAlign::Start:
            return start;
        case UiTextAlign::Center:
            return start + (space - used) * 0.5f;
        case UiTextAlign::End:
            return start + space - used;
    }
    return start;
}
}  // namespace

// A non-empty environment variable wins. Atlas() asks once, so changing it after the atlas is
// loaded does not change the text.
std::string DefaultFontPath()
{
    if (const char* env = std::getenv("GUARDLINE_FONT"); env && *env)
        return env;
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

bool TakeGlyphAtlas(std::vector<uint8_t>& outPixels, int& outWidth, int& outHeight)
{
    GlyphAtlas& atlas = Atlas();
    outPixels.clear();
    outWidth = outHeight = 0;
    if (!atlas.ok)
        return false;
    // A second renderer (a host started again in the same process) gets a fresh bake; the
    // metrics come out the same.
    if (atlas.bitmap.empty() && !Bake(atlas))
        return false;
    outPixels.swap(atlas.bitmap);
    atlas.bitmap = {};
    outWidth = outHeight = ATLAS_SIZE;
    return true;
}

void UiGeometry::AddRect(const Rect& rect, const Color& color, float fill)
{
    if (fill <= 0.0f || color.a <= 0.0f)
        return;
    const float w = rect.width * (fill < 1.0f ? fill : 1.0f);
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + w, y1 = rect.y + rect.height;
    for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}})
        vertices.push_back({x, y, UI_WHITE_U, UI_WHITE_V, color.r, color.g, color.b, color.a});
}

bool UiGeometry::AddText(std::string_view utf8, const Rect& rect, float fontSize, const Color& color,
                         UiTextAlign horizontal, UiTextAlign vertical)
{
    const GlyphAtlas& atlas = Atlas();
    if (!atlas.ok)
        return false;
    const float scale = fontSize / BAKE_PIXELS;
    std::vector<std::string_view> lines;
    for (size_t start = 0;;)
    {
        const size_t end = utf8.find('\n', start);
        lines.push_back(
            utf8.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    const float lineHeight = atlas.lineHeight * scale;
    float y = Aligned(vertical, rect.y, rect.height, lineHeight * static_cast<float>(lines.size()));
    for (std::string_view line : lines)
    {
        float x = Aligned(horizontal, rect.x, rect.width, LineWidth(atlas, line, scale));
        const float baseline = y + atlas.ascent * scale;
        for (size_t i = 0; i < line.size();)
        {
            const stbtt_bakedchar& g = atlas.chars[GlyphIndex(NextCodePoint(line, i))];
            const float gx0 = x + g.xoff * scale, gy0 = baseline + g.yoff * scale;
            const float gx1 = gx0 + static_cast<float>(g.x1 - g.x0) * scale;
            const float gy1 = gy0 + static_cast<float>(g.y1 - g.y0) * scale;
            const float u0 = static_cast<float>(g.x0) / ATLAS_SIZE,
                        v0 = static_cast<float>(g.y0) / ATLAS_SIZE;
            const float u1 = static_cast<float>(g.x1) / ATLAS_SIZE,
                        v1 = static_cast<float>(g.y1) / ATLAS_SIZE;
            const UiVertex quad[6] = {{gx0, gy0, u0, v0, color.r, color.g, color.b, color.a},
                                      {gx1, gy0, u1, v0, color.r, color.g, color.b, color.a},
                                      {gx1, gy1, u1, v1, color.r, color.g, color.b, color.a},
                                      {gx0, gy0, u0, v0, color.r, color.g, color.b, color.a},
                                      {gx1, gy1, u1, v1, color.r, color.g, color.b, color.a},
                                      {gx0, gy1, u0, v1, color.r, color.g, color.b, color.a}};
            vertices.insert(vertices.end(), std::begin(quad), std::end(quad));
            x += g.xadvance * scale;
        }
        y += lineHeight;
    }
    return true;
}

namespace
{
// The UI's rectangles have their origin bottom-left; UI geometry runs top-down.
Rect TopDown(const Rect& r, int screenHeight)
{
    // On a 960 pixel high screen, a rectangle at y 100 with height 50 moves to y 810, its top
    // edge.
    return {r.x, static_cast<float>(screenHeight) - r.y - r.height, r.width, r.height};
}

// Rectangles that do not overlap give a size of 0 rather than a negative one, which
// BuildUiGeometry then drops.
Rect Intersect(const Rect& a, const Rect& b)
{
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

UiTextAlign Horizontal(TextAnchor a)
{
    // Relies on the anchors being numbered row by row, three to a row: value 5 is column 2 (End)
    // and row 1 (Center).
    const int column = static_cast<int>(a) % 3;
    return column == 0 ? UiTextAlign::Start : column == 1 ? UiTextAlign::Center : UiTextAlign::End;
}

UiTextAlign Vertical(TextAnchor a)
{
    const int row = static_cast<int>(a) / 3;  // upper rows first, which is the top-down start
    return row == 0 ? UiTextAlign::Start : row == 1 ? UiTextAlign::Center : UiTextAlign::End;
}
}  // namespace

// Appends to `out` without clearing it, in the order of the draw list, so later items land on top.
// Without a font the text is dropped but the rectangles are still added.
bool BuildUiGeometry(World& world, int screenWidth, int screenHeight, UiGeometry& out)
{
    (void)screenWidth;  // items come in screen pixels already
    // Kept between frames so that the list's storage is reused (hosts draw on one thread).
    static std::vector<UiDrawItem> items;
    ui::CollectDrawList(world, items);
    for (const UiDrawItem& item : items)
    {
        Rect rect = item.rect;
        if (item.kind == UiDrawKind::Text)
        {
            out.AddText(item.text, TopDown(rect, screenHeight), item.fontSize, item.color,
                        Horizontal(item.alignment), Vertical(item.alignment));
            continue;
        }
        // Filled images keep the filled share along their axis (radial fills are drawn whole).
        if (item.imageType == ImageType::Filled && item.fillMethod != FillMethod::Radial360)
        {
            const float f = std::clamp(item.fillAmount, 0.0f, 1.0f);
            if (item.fillMethod == FillMethod::Horizontal)
            {
                // Origin 1 keeps the far end, so the start moves before the width shrinks: width
                // 200 at 0.25 shifts x by 150 and leaves 50.
                if (item.fillOrigin == 1)
                    rect.x += rect.width * (1.0f - f);
                rect.width *= f;
            }
            else
            {
                // Still in bottom-left coordinates here, so origin 1 keeps the top part.
                if (item.fillOrigin == 1)
                    rect.y += rect.height * (1.0f - f);
                rect.height *= f;
            }
        }
        // Clipping comes after filling, because the filled share is measured on the whole image
        // and not on its visible part.
        if (item.clipped)
            rect = Intersect(rect, item.clipRect);
        if (rect.width > 0.0f && rect.height > 0.0f)
            out.AddRect(TopDown(rect, screenHeight), item.color);
    }
    return true;
}

}  // namespace engine
