#pragma once

// Axis-aligned 2D rectangle given by its minimum corner and size (y up, as in screen space with
// the origin bottom-left). Contains treats the maximum edges as outside.

#include <iosfwd>

#include "engine/math/mathf.h"
#include "engine/math/vector2.h"

namespace engine
{

// A rectangle (x, y, width, height); plain value type. Width and height may be negative
// ("inverted"); the min/max getters then follow x + width, not the smaller value.
struct Rect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    // From the minimum corner and size.
    constexpr Rect(float inX, float inY, float inWidth, float inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight)
    {
    }
    // From position (minimum corner) and size.
    constexpr Rect(Vector2 position, Vector2 size)
        : x(position.x), y(position.y), width(size.x), height(size.y)
    {
    }

    // The rectangle spanning [xmin, xmax] x [ymin, ymax].
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax)
    {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }
    // (0, 0, 0, 0).
    static const Rect zero;

    // Left edge (x).
    constexpr float xMin() const { return x; }
    // Bottom edge (y).
    constexpr float yMin() const { return y; }
    // Right edge (x + width).
    constexpr float xMax() const { return x + width; }
    // Top edge (y + height).
    constexpr float yMax() const { return y + height; }
    // Centre point.
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // (width, height).
    constexpr Vector2 size() const { return {width, height}; }
    // Minimum corner (x, y).
    constexpr Vector2 position() const { return {x, y}; }
    // Minimum corner (x, y).
    constexpr Vector2 min() const { return {x, y}; }
    // Maximum corner (xMax, yMax).
    constexpr Vector2 max() const { return {xMax(), yMax()}; }

    // Moves the left edge, keeping the right edge where it is.
    constexpr void SetXMin(float v)
    {
        const float oldMax = xMax();
        x = v;
        width = oldMax - x;
    }
    // Moves the bottom edge, keeping the top edge where it is.
    constexpr void SetYMin(float v)
    {
        const float oldMax = yMax();
        y = v;
        height = oldMax - y;
    }
    // Moves the right edge, keeping the left edge.
    constexpr void SetXMax(float v) { width = v - x; }
    // Moves the top edge, keeping the bottom edge.
    constexpr void SetYMax(float v) { height = v - y; }
    // Moves the rectangle so that its centre is c, keeping the size.
    constexpr void SetCenter(Vector2 c)
    {
        x = c.x - width * 0.5f;
        y = c.y - height * 0.5f;
    }
    // Changes the size, keeping the minimum corner.
    constexpr void SetSize(Vector2 s)
    {
        width = s.x;
        height = s.y;
    }
    // Moves the minimum corner, keeping the size.
    constexpr void SetPosition(Vector2 p)
    {
        x = p.x;
        y = p.y;
    }

    // True when xMin <= p.x < xMax and yMin <= p.y < yMax (for a non-inverted rectangle).
    constexpr bool Contains(Vector2 p) const
    {
        return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
    }
    // True when the interiors intersect (touching edges do not overlap).
    constexpr bool Overlaps(Rect other) const
    {
        return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() &&
               other.yMin() < yMax();
    }
    // Overlaps that first turns inverted (negative-size) rectangles the right way round when
    // allowInverse is set.
    constexpr bool Overlaps(Rect other, bool allowInverse) const
    {
        if (!allowInverse)
        {
            return Overlaps(other);
        }
        return OrderMinMax(*this).Overlaps(OrderMinMax(other));
    }
    // Point for normalised coordinates (0, 0) = minimum corner, (1, 1) = maximum corner; the
    // coordinates are clamped to [0, 1].
    constexpr Vector2 NormalizedToPoint(Vector2 n) const
    {
        return {Mathf::Lerp(x, xMax(), n.x), Mathf::Lerp(y, yMax(), n.y)};
    }
    // Normalised coordinates of p (clamped to [0, 1]).
    constexpr Vector2 PointToNormalized(Vector2 p) const
    {
        return {Mathf::InverseLerp(x, xMax(), p.x), Mathf::InverseLerp(y, yMax(), p.y)};
    }

private:
    static constexpr Rect OrderMinMax(Rect r)
    {
        if (r.width < 0.0f)
        {
            r.x += r.width;
            r.width = -r.width;
        }
        if (r.height < 0.0f)
        {
            r.y += r.height;
            r.height = -r.height;
        }
        return r;
    }
};

inline constexpr Rect Rect::zero{0.0f, 0.0f, 0.0f, 0.0f};

// Exact comparison of all four fields.
constexpr bool operator==(Rect a, Rect b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
constexpr bool operator!=(Rect a, Rect b)
{
    return !(a == b);
}

// Writes "(x:.., y:.., width:.., height:..)" for logs and test failure messages.
std::ostream& operator<<(std::ostream& os, Rect r);

}  // namespace engine
