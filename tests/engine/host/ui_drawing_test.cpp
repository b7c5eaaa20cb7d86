/*
 * Checks the vertex lists that UiGeometry builds for rectangles and text, and the glyph atlas both
 * of them sample. Each rectangle or glyph adds six vertices to one list in call order, so the
 * tests find a shape by its index. Positions are judged through bounding boxes, with y growing
 * downwards.
 */
#include "engine/host/ui_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using engine::Rect;
using engine::UiGeometry;
using engine::UiTextAlign;

struct Bounds
{
    // Starts inside out, so the first vertex replaces all four limits; with no vertices the box
    // stays inverted.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

Bounds BoundsOf(const UiGeometry& g, size_t first = 0)
{
    Bounds b;
    for (size_t i = first; i < g.vertices.size(); ++i)
    {
        b.x0 = std::min(b.x0, g.vertices[i].x);
        b.y0 = std::min(b.y0, g.vertices[i].y);
        b.x1 = std::max(b.x1, g.vertices[i].x);
        b.y1 = std::max(b.y1, g.vertices[i].y);
    }
    return b;
}

TEST(UiDrawingTest, RectsHonourTheFillAmountAndSampleTheAtlasWhiteBlock)
{
    UiGeometry g;
    // A fill of 0.25 keeps a quarter of the width, 100 * 0.25 = 25, so the right edge is 10 + 25 =
    // 35 while the bottom stays at 20 + 50 = 70.
    g.AddRect({10, 20, 100, 50}, engine::Color::red, 0.25f);
    ASSERT_EQ(g.vertices.size(), 6u);
    const Bounds b = BoundsOf(g);
    EXPECT_FLOAT_EQ(b.x0, 10);
    EXPECT_FLOAT_EQ(b.x1, 35);
    EXPECT_FLOAT_EQ(b.y1, 70);
    g.AddRect({0, 0, 10, 10}, engine::Color::red, 0.0f);  // empty fill
    g.AddRect({0, 0, 10, 10}, engine::Color::clear);      // invisible
    EXPECT_EQ(g.vertices.size(), 6u);

    ASSERT_TRUE(g.AddText("Hi", {0, 0, 100, 40}, 20, engine::Color::white))
        << "font missing: " << engine::DefaultFontPath();
    g.AddRect({0, 0, 10, 10}, engine::Color::blue);
    // Rectangles and text are one list in drawing order: rect, two glyphs, rect.
    ASSERT_EQ(g.vertices.size(), 6u + 12u + 6u);
    // Vertex 0 opens the first rectangle and vertex 18 the last one, after 6 rectangle and 12
    // glyph vertices.
    for (size_t i : {size_t{0}, size_t{18}})
    {
        EXPECT_FLOAT_EQ(g.vertices[i].u, engine::UI_WHITE_U);
        EXPECT_FLOAT_EQ(g.vertices[i].v, engine::UI_WHITE_V);
    }

    // The white block rectangles sample is white in the atlas, and no glyph reaches into it.
    std::vector<uint8_t> atlas;
    int w = 0, h = 0;
    ASSERT_TRUE(engine::TakeGlyphAtlas(atlas, w, h));
    ASSERT_EQ(w, engine::UI_ATLAS_SIZE);
    ASSERT_EQ(atlas.size(), static_cast<size_t>(w) * static_cast<size_t>(h));
    const int whiteX = static_cast<int>(engine::UI_WHITE_U * static_cast<float>(w));
    const int whiteY = static_cast<int>(engine::UI_WHITE_V * static_cast<float>(h));
    // Covers the four texels that meet at the corner (whiteX, whiteY), not just one.
    for (int y = whiteY - 1; y <= whiteY; ++y)
        for (int x = whiteX - 1; x <= whiteX; ++x)
            EXPECT_EQ(atlas[static_cast<size_t>(y * w + x)], 255) << x << ", " << y;
    // Vertices 6 to 17 are the two glyphs; v times the height gives an atlas row, which must lie
    // above the last UI_WHITE_BLOCK rows.
    for (size_t i = 6; i < 18; ++i)
        EXPECT_LT(g.vertices[i].v * static_cast<float>(h), static_cast<float>(h - engine::UI_WHITE_BLOCK))
            << i;
    // Taken again (a second renderer), the atlas is baked afresh, the same.
    std::vector<uint8_t> again;
    ASSERT_TRUE(engine::TakeGlyphAtlas(again, w, h));
    EXPECT_EQ(again, atlas);
}

TEST(UiDrawingTest, TextScalesWithSizeAndAlignsInItsRect)
{
    UiGeometry small, large;
    ASSERT_TRUE(small.AddText("Guard", {0, 0, 1000, 200}, 20, engine::Color::white));
    ASSERT_TRUE(large.AddText("Guard", {0, 0, 1000, 200}, 40, engine::Color::white));
    const Bounds s = BoundsOf(small), l = BoundsOf(large);
    EXPECT_NEAR((l.x1 - l.x0) / (s.x1 - s.x0), 2.0f, 0.1f);
    EXPECT_GT(s.y1 - s.y0, 10.0f);

    struct Case
    {
        UiTextAlign h, v;
    } cases[] = {{UiTextAlign::Center, UiTextAlign::Center}, {UiTextAlign::End, UiTextAlign::End}};
    for (Case c : cases)
    {
        UiGeometry g;
        ASSERT_TRUE(g.AddText("Guard", {100, 100, 400, 200}, 20, engine::Color::white, c.h, c.v));
        const Bounds b = BoundsOf(g);
        if (c.h == UiTextAlign::Center)
        {
            // The rect's centre is 100 + 400 / 2 = 300 across and 100 + 200 / 2 = 200 down.
            EXPECT_NEAR((b.x0 + b.x1) * 0.5f, 300.0f, 3.0f);
            EXPECT_NEAR((b.y0 + b.y1) * 0.5f, 200.0f, 6.0f);
        }
        else
        {
            // The rect ends at x = 500 and y = 300; the glyphs may stop up to 15 short of the
            // bottom but not pass it.
            EXPECT_NEAR(b.x1, 500.0f, 3.0f);
            EXPECT_LE(b.y1, 300.5f);
            EXPECT_GT(b.y1, 285.0f);
        }
    }

    // A second line starts below the first; unknown characters still take a glyph.
    UiGeometry two;
    ASSERT_TRUE(two.AddText("A\nB\xE2\x80\x94", {0, 0, 400, 400}, 20, engine::Color::white));
    // The three escaped bytes are one UTF-8 character and the newline draws nothing, so three
    // glyphs give 18 vertices; a glyph per byte would give 30.
    ASSERT_EQ(two.vertices.size(), 18u);
    EXPECT_GT(two.vertices[6].y, two.vertices[0].y + 15.0f);
}
}  // namespace
