// Read-only view of the UI for renderers: every visible graphic of every canvas as a flat list
// of rectangles in screen pixels, in draw order (first item drawn first, later items on top).
//
// Coordinates are screen pixels with the origin at the bottom-left, y up (the same convention
// as pointer positions); a renderer with a top-left origin flips y as `screenHeight - y - h`.
// Rotation of rectangles is ignored (each rectangle is the axis-aligned box of its corners).
#pragma once

#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/runtime/fwd.h"
#include "engine/scene/fwd.h"
#include "engine/scene/handle.h"

namespace engine
{
// Placement of text inside its rectangle (nine anchors, as in the commercial engine).
enum class TextAnchor
{
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// How an image covers its rectangle.
enum class ImageType
{
    Simple,  // the whole rectangle
    Filled   // only fillAmount of it, along fillMethod
};

// Direction in which a filled image grows as fillAmount goes from 0 to 1.
enum class FillMethod
{
    Horizontal,  // from the left edge (fillOrigin 1: from the right)
    Vertical,    // from the bottom edge (fillOrigin 1: from the top)
    Radial360    // a pie sweep around the centre, starting at the top
};

// What a draw item shows.
enum class UiDrawKind
{
    SolidRect,  // a plain coloured rectangle (an image without a sprite)
    Image,      // a sprite (see `sprite`) tinted by `color`
    Text        // one block of text laid out inside `rect`
};

// One thing to draw. Plain value; strings are copies, so a list outlives the frame it came from.
struct UiDrawItem
{
    UiDrawKind kind = UiDrawKind::SolidRect;
    Rect rect;                   // pixels, origin bottom-left
    Color color = Color::white;  // the graphic's colour times the alpha of its canvas groups
    bool clipped = false;        // true when a mask clips this item to clipRect
    Rect clipRect;               // pixels, origin bottom-left; meaningful when clipped

    // ---- Images and solid rectangles ----
    std::string sprite;  // sprite name: a resource path or "builtin:circle" / "builtin:ring" /
                         // "builtin:square"; empty for SolidRect
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1.0f;  // 0..1; 1 for simple images
    int fillOrigin = 0;       // see FillMethod
    bool fillClockwise = true;
    bool preserveAspect = false;

    // ---- Text ----
    std::string text;       // plain text (rich-text tags already removed); '\n' breaks lines
    float fontSize = 0.0f;  // pixels (the declared size times the canvas scale factor)
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;  // the whole text is bold / italic (from the font style)
    bool italic = false;

    // ---- Provenance ----
    int sortingOrder = 0;       // of the item's canvas
    Handle<GameObject> object;  // the scene object the graphic sits on
};

namespace ui
{
// Every visible graphic under every enabled canvas, canvases in ascending sorting order (ties in
// creation order), each canvas's graphics in hierarchy order (parents before children, earlier
// siblings before later ones). Skips inactive or disabled graphics, items whose alpha is zero and
// items entirely outside their mask. Cost: one walk of the canvas hierarchies; allocates the list.
std::vector<UiDrawItem> CollectDrawList(World& world);
// The same list written into `out` (replacing what it held). A renderer that keeps `out` from
// frame to frame reuses its storage and the items' string buffers: no allocation per frame once
// the list has reached its size.
void CollectDrawList(World& world, std::vector<UiDrawItem>& out);
}  // namespace ui

}  // namespace engine
