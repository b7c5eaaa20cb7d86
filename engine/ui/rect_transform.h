// UI rectangles: a transform placed by anchors in its parent's rectangle.
//
// The anchors (normalised points of the parent rectangle), the pivot, the anchored position and
// the size delta are the stored values; the rectangle and the placement are derived from them
// on demand, so a change of a parent's size moves and resizes its children at once. Under a
// screen-space canvas, world space is screen pixels (origin bottom-left): the root canvas sits
// at the screen and scales reference units to pixels. The plain Transform local position is kept
// equal to the placement the anchors give (writing it moves the anchored position), so code that
// reads or animates transforms sees consistent values. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/content/type_registry.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/scene/transform.h"
#include "engine/ui/fwd.h"

namespace engine
{
class ContentSizeFitter;
class LayoutElement;
class Mask;
class RectMask2D;
class RectTransform;

// The components of one UI object that the layout, draw and hit-test passes read every frame,
// found once per hierarchy epoch (the epoch changes with every parent link and every component
// added or released, which is all these lookups depend on). Enabled states are not part of it:
// readers check them live.
struct UiLinks
{
    uint64_t epoch = 0;
    RectTransform* parentRect = nullptr;  // the parent, when it is a rectangle
    Canvas* canvas = nullptr;             // first canvas on the object
    bool isRootCanvas = false;            // that canvas has no canvas above it
    CanvasGroup* canvasGroup = nullptr;
    Mask* mask = nullptr;
    RectMask2D* rectMask = nullptr;
    LayoutGroup* layoutGroup = nullptr;
    ContentSizeFitter* fitter = nullptr;
    LayoutElement* layoutElement = nullptr;
    Text* text = nullptr;
    // Every graphic on the object, in component order: the first ones held in place (an object
    // rarely has more), so a walk reads no further memory for them.
    static constexpr size_t INLINE_GRAPHICS = 2;
    size_t graphicCount = 0;
    Graphic* firstGraphics[INLINE_GRAPHICS] = {};
    std::vector<Graphic*> moreGraphics;
    Graphic* graphic(size_t i) const
    {
        return i < INLINE_GRAPHICS ? firstGraphics[i] : moreGraphics[i - INLINE_GRAPHICS];
    }
    void AddGraphic(Graphic* g)
    {
        if (graphicCount < INLINE_GRAPHICS)
            firstGraphics[graphicCount] = g;
        else
            moreGraphics.push_back(g);
        ++graphicCount;
    }
};

class RectTransform : public Transform
{
public:
    // Axis for SetSizeWithCurrentAnchors.
    enum class Axis
    {
        Horizontal,
        Vertical
    };

    RectTransform() = default;
    ~RectTransform() override;

    // Normalised corner of the parent rectangle the lower-left corner is anchored to.
    Vector2 anchorMin() const { return m_anchorMin; }
    void SetAnchorMin(Vector2 v);
    // Normalised corner of the parent rectangle the upper-right corner is anchored to.
    Vector2 anchorMax() const { return m_anchorMax; }
    void SetAnchorMax(Vector2 v);
    // Normalised point of this rectangle that its position refers to (and rotation turns about).
    Vector2 pivot() const { return m_pivot; }
    void SetPivot(Vector2 v);
    // Position of the pivot relative to the anchor reference point, in parent units.
    Vector2 anchoredPosition() const
    {
        ResolvePending();
        return m_anchoredPosition;
    }
    void SetAnchoredPosition(Vector2 v);
    // Size minus the distance between the anchors (the size itself for point anchors).
    Vector2 sizeDelta() const
    {
        ResolvePending();
        return m_sizeDelta;
    }
    void SetSizeDelta(Vector2 v);
    // Lower-left corner relative to the lower-left anchor.
    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 v);
    // Upper-right corner relative to the upper-right anchor.
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 v);
    // Sets the size along one axis, keeping the anchors (and the pivot in place).
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle in local space (origin at the pivot). Cost: a walk up the rectangle chain.
    Rect rect() const;
    // Local-to-world matrix from the anchors (independent of stale transform values). World is
    // screen pixels under a screen-space canvas.
    Matrix4x4 UiLocalToWorld() const;
    // The four corners in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(std::array<Vector3, 4>& outCorners) const;
    // The four corners in local space, same order.
    void GetLocalCorners(std::array<Vector3, 4>& outCorners) const;
    // Axis-aligned box of the world corners: screen pixels, origin bottom-left (rotation ignored).
    Rect ScreenRect() const;
    // ScreenRect in the canvas's reference units (origin at the canvas's lower-left corner);
    // what hit tests and layout tools compare.
    Rect CanvasRect() const;
    // Whether a screen point (pixels) lies inside the rectangle (exact under rotation and scale).
    bool ContainsScreenPoint(Vector2 screenPoint) const;

    // Rectangle and local-to-world matrix of this (non-root) rectangle from its parent's, for
    // walks that go top-down and so avoid recomputing the parent chain per object.
    void ComputeGeometry(const Rect& parentRect, const Matrix4x4& parentToWorld, Rect& outRect,
                         Matrix4x4& outLocalToWorld) const;
    // Axis-aligned box of a local rectangle under a local-to-world matrix.
    static Rect BoundsOf(const Rect& local, const Matrix4x4& localToWorld);

    // The root canvas above (or on) this object, or nullptr.
    Canvas* rootCanvas() const;
    // The size fitters on this object and below it, reached through rectangles only, children
    // before parents (the order the layout pass applies them in); found once per hierarchy
    // epoch, so enabled and active states are for the caller to check.
    const std::vector<ContentSizeFitter*>& SubtreeFitters() const;
    // The object's UI components, refreshed when the hierarchy epoch moved on.
    const UiLinks& links() const
    {
        if (m_links.epoch != Transform::hierarchyEpoch())
            RefreshLinks();
        return m_links;
    }
    // Writes the transform's local position from the anchors (UI passes call it once a frame
    // so that plain transform readers see the layout after parent size changes).
    void SyncTransform();
    // The same two for a walk that goes top-down and so already holds the parent's rect():
    // no walk up the rectangle chain.
    Rect RectWithin(const Rect& parentRect) const;
    void SyncTransform(const Rect& parentRect);

    static void Reflect(TypeBuilder<RectTransform>& b);

    void Awake() override;

protected:
    void OnTransformChanged() override;

private:
    // Where the pivot sits in the parent's local space for a given parent rectangle.
    Vector2 AnchorReference(const Rect& parentRect) const;
    Rect ParentRect() const;
    // The root canvas on this very object, if the object is one.
    const Canvas* OwnRootCanvas() const
    {
        const UiLinks& l = links();
        return l.isRootCanvas ? l.canvas : nullptr;
    }
    void RefreshLinks() const;
    Rect RectIn(const Rect& parentRect) const;
    // `parentRect`: the parent's rect() when the caller knows it, else nullptr.
    void WriteLocalPosition(const Rect* parentRect = nullptr);
    void ApplyLoadedOffsets();
    // Offsets read from content are applied on first use, once every field of the file is in.
    void ResolvePending() const
    {
        if (m_loadOffsetMin || m_loadOffsetMax)
            const_cast<RectTransform*>(this)->ApplyLoadedOffsets();
    }

    mutable UiLinks m_links;
    mutable std::vector<ContentSizeFitter*> m_subtreeFitters;
    mutable uint64_t m_subtreeFittersEpoch = 0;
    mutable Canvas* m_rootCanvas = nullptr;  // rootCanvas() as of m_rootCanvasEpoch
    mutable uint64_t m_rootCanvasEpoch = 0;
    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector2 m_pivot{0.5f, 0.5f};
    Vector2 m_anchoredPosition{0.0f, 0.0f};
    Vector2 m_sizeDelta{100.0f, 100.0f};
    // Offsets given by a content file, applied once the other fields are known.
    std::optional<Vector2> m_loadOffsetMin;
    std::optional<Vector2> m_loadOffsetMax;
    Vector3 m_writtenLocalPosition{0.0f, 0.0f, 0.0f};
    bool m_writing = false;
};

}  // namespace engine
