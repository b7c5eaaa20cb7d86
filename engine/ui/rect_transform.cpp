/*
 * Turns stored anchors, pivot, anchored position and size delta into a rectangle, a local-to-world
 * matrix and the plain Transform local position. The setters share one path: settle offsets still
 * waiting from loading, change the stored value, then let WriteLocalPosition mirror the placement
 * into the Transform. OnTransformChanged goes the opposite way, turning a local position written
 * from outside into an anchored position; m_writing and m_writtenLocalPosition tell the two apart.
 * An object with its own root canvas takes its rectangle and placement from the screen instead.
 * Component links, root canvas and fitter list are cached per hierarchy epoch.
 */
#include "engine/ui/rect_transform.h"

#include "engine/input/input.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"

namespace engine
{
namespace
{
Vector2 ScreenSize()
{
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}
}  // namespace

RectTransform::~RectTransform() = default;

void RectTransform::SetAnchorMin(Vector2 v)
{
    ResolvePending();
    m_anchorMin = v;
    WriteLocalPosition();
}

void RectTransform::SetAnchorMax(Vector2 v)
{
    ResolvePending();
    m_anchorMax = v;
    WriteLocalPosition();
}

void RectTransform::SetPivot(Vector2 v)
{
    // Waiting offsets must be turned into position and size with the loaded pivot; applied after
    // the change they would use the new one and give a different rectangle.
    ResolvePending();
    // Position and size delta stay as they are, so the rectangle itself moves: 100 wide between
    // point anchors, a pivot going from 0.5 to 0 shifts it right by 50.
    m_pivot = v;
    WriteLocalPosition();
}

void RectTransform::SetAnchoredPosition(Vector2 v)
{
    // Without this, offsets still waiting from loading would be applied later, on top of the value
    // set here.
    ResolvePending();
    m_anchoredPosition = v;
    WriteLocalPosition();
}

void RectTransform::SetSizeDelta(Vector2 v)
{
    ResolvePending();
    m_sizeDelta = v;
    WriteLocalPosition();
}

Vector2 RectTransform::offsetMin() const
{
    ResolvePending();
    // With position 10, size delta 100 and pivot 0.5 this gives 10 - 50 = -40, and offsetMax gives
    // 10 + 50 = 60.
    return m_anchoredPosition - Vector2::Scale(m_sizeDelta, m_pivot);
}

Vector2 RectTransform::offsetMax() const
{
    ResolvePending();
    return m_anchoredPosition + Vector2::Scale(m_sizeDelta, Vector2{1.0f, 1.0f} - m_pivot);
}

void RectTransform::SetOffsetMin(Vector2 v)
{
    // Moving the lower-left corner changes the size and shifts the pivot by the share of the
    // change that lies on the far side of it.
    const Vector2 offset = v - offsetMin();
    // The opposite corner stays put. From position 10, size 100, pivot 0.5, moving the minimum
    // from -40 to -20 gives size 80 and position 20, so the maximum is still 20 + 40 = 60. The
    // offsetMin call above has already settled waiting offsets.
    m_sizeDelta -= offset;
    m_anchoredPosition += Vector2::Scale(offset, Vector2{1.0f, 1.0f} - m_pivot);
    WriteLocalPosition();
}

void RectTransform::SetOffsetMax(Vector2 v)
{
    const Vector2 offset = v - offsetMax();
    m_sizeDelta += offset;
    m_anchoredPosition += Vector2::Scale(offset, m_pivot);
    WriteLocalPosition();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    ResolvePending();
    const int i = axis == Axis::Horizontal ? 0 : 1;
    const Vector2 parentSize = ParentRect().size();
    // Takes off the part the anchors already supply. For a size of 300 in a parent 800 wide with
    // anchors 0.25 and 0.75, the delta is 300 - 400 = -100, and RectIn adds the 400 back.
    m_sizeDelta[i] = size - parentSize[i] * (m_anchorMax[i] - m_anchorMin[i]);
    WriteLocalPosition();
}

Rect RectTransform::ParentRect() const
{
    if (const RectTransform* p = links().parentRect)
        return p->rect();
    // With a zero parent size the anchor span contributes nothing, so the size delta alone becomes
    // the size.
    return Rect::zero;
}

void RectTransform::RefreshLinks() const
{
    UiLinks& l = m_links;
    const GameObject& go = gameObject();
    l.parentRect = parent() ? const_cast<Transform*>(parent())->As<RectTransform>() : nullptr;
    l.canvas = go.GetComponent<Canvas>();
    l.isRootCanvas = l.canvas && l.canvas->isRootCanvas();
    l.canvasGroup = go.GetComponent<CanvasGroup>();
    l.mask = go.GetComponent<Mask>();
    l.rectMask = go.GetComponent<RectMask2D>();
    l.layoutGroup = go.GetComponent<LayoutGroup>();
    l.fitter = go.GetComponent<ContentSizeFitter>();
    l.layoutElement = go.GetComponent<LayoutElement>();
    l.text = go.GetComponent<Text>();
    // Resetting the count leaves old pointers in firstGraphics, so readers must stop at
    // graphicCount and not look for a null slot.
    l.graphicCount = 0;
    l.moreGraphics.clear();
    for (const auto& c : go.components())
        if (auto* g = c->As<Graphic>(); g && !c->IsDestroyed())
            l.AddGraphic(g);
    // Read last: the lookups above never move the epoch, but a stale stamp is the safe side.
    l.epoch = Transform::hierarchyEpoch();
}

Rect RectTransform::RectIn(const Rect& parentRect) const
{
    ResolvePending();
    // A parent of 800 by 600, anchors 0 to 1 and a delta of -20 on both axes give 780 by 580,
    // starting at (-390, -290) for a centred pivot. Nothing clamps the result: a delta more
    // negative than the anchor span gives a negative size.
    const Vector2 size = Vector2::Scale(parentRect.size(), m_anchorMax - m_anchorMin) + m_sizeDelta;
    return Rect(-Vector2::Scale(m_pivot, size), size);
}

Rect RectTransform::rect() const
{
    if (const Canvas* c = OwnRootCanvas())
    {
        // Anchors and size delta play no part here. A screen 1920 pixels wide at scale factor 1.5
        // gives a width of 1280 units, and children resolve against that.
        const Vector2 size = ScreenSize() / c->scaleFactor();
        return Rect(-Vector2::Scale(m_pivot, size), size);
    }
    return RectIn(ParentRect());
}

Vector2 RectTransform::AnchorReference(const Rect& parentRect) const
{
    // The pivot picks the point between the two anchors. With anchors 0 and 1, pivot 0.25 and a
    // parent running from -400 to 400, the reference is -400 + 800 * 0.25 = -200, measured from
    // the parent's own pivot.
    const Vector2 anchor{Mathf::LerpUnclamped(m_anchorMin.x, m_anchorMax.x, m_pivot.x),
                         Mathf::LerpUnclamped(m_anchorMin.y, m_anchorMax.y, m_pivot.y)};
    return parentRect.min() + Vector2::Scale(parentRect.size(), anchor);
}

Matrix4x4 RectTransform::UiLocalToWorld() const
{
    ResolvePending();
    if (const Canvas* c = OwnRootCanvas())
    {
        // An overlay canvas covers the screen whatever its transform says: world is pixels.
        const float sf = c->scaleFactor();
        const Vector2 pos = Vector2::Scale(m_pivot, ScreenSize());
        return Matrix4x4::TRS(Vector3(pos, 0.0f), Quaternion::identity, Vector3(sf, sf, sf));
    }
    const RectTransform* p = links().parentRect;
    // Each level asks for the parent's rect(), itself a walk upwards, so the cost grows faster
    // than the depth; ComputeGeometry serves walks over many objects.
    const Vector2 local = p ? AnchorReference(p->rect()) + m_anchoredPosition : m_anchoredPosition;
    const Matrix4x4 parentMatrix =
        p ? p->UiLocalToWorld() : (parent() ? parent()->localToWorldMatrix() : Matrix4x4::identity);
    // Anchors decide x and y only; depth, rotation and scale still come from the Transform.
    return parentMatrix * Matrix4x4::TRS(Vector3(local, localPosition().z), localRotation(), localScale());
}

void RectTransform::ComputeGeometry(const Rect& parentRect, const Matrix4x4& parentToWorld, Rect& outRect,
                                    Matrix4x4& outLocalToWorld) const
{
    // This comes first because RectIn settles waiting offsets before m_anchoredPosition is read
    // below. It also means outRect must not be the same object as parentRect, which is read again
    // by AnchorReference.
    outRect = RectIn(parentRect);
    const Vector2 local = AnchorReference(parentRect) + m_anchoredPosition;
    const Vector3 p(local, localPosition().z);
    const Quaternion q = localRotation();
    const Vector3 s = localScale();
    if (q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f && s.x == 1.0f && s.y == 1.0f && s.z == 1.0f)
    {
        // Most UI objects are neither turned nor scaled: their matrix is the parent's moved by
        // the local position. Column 3 is the general product's own sum, term for term.
        outLocalToWorld = parentToWorld;
        const float* a = parentToWorld.m;
        for (int row = 0; row < 4; ++row)
            outLocalToWorld.m[12 + row] =
                a[row] * p.x + a[4 + row] * p.y + a[8 + row] * p.z + a[12 + row] * 1.0f;
        return;
    }
    outLocalToWorld = parentToWorld * Matrix4x4::TRS(p, q, s);
}

Rect RectTransform::BoundsOf(const Rect& local, const Matrix4x4& localToWorld)
{
    const float* m = localToWorld.m;
    // These two entries carry x into y and y into x. A quarter turn has them non-zero and so takes
    // the four-corner path.
    if (m[1] == 0.0f && m[4] == 0.0f)
    {
        // No turn in the plane: x depends on x alone and y on y alone, so two corners give the
        // box (the terms dropped from the general transform are zeros).
        const float x0 = m[0] * local.xMin() + m[12], x1 = m[0] * local.xMax() + m[12];
        const float y0 = m[5] * local.yMin() + m[13], y1 = m[5] * local.yMax() + m[13];
        // A negative scale swaps the corners: with m[0] = -1, m[12] = 200 and x from -50 to 50, x0
        // is 250 and x1 is 150, hence the sorting.
        return Rect::MinMaxRect(Mathf::Min(x0, x1), Mathf::Min(y0, y1), Mathf::Max(x0, x1),
                                Mathf::Max(y0, y1));
    }
    const Vector3 corners[4] = {{local.xMin(), local.yMin(), 0.0f},
                                {local.xMin(), local.yMax(), 0.0f},
                                {local.xMax(), local.yMax(), 0.0f},
                                {local.xMax(), local.yMin(), 0.0f}};
    // Starting from a real corner keeps the origin out of the box; starting from zero would
    // stretch it there.
    Vector2 lo(localToWorld.MultiplyPoint3x4(corners[0])), hi = lo;
    for (const Vector3& c : corners)
    {
        const Vector2 p(localToWorld.MultiplyPoint3x4(c));
        lo = Vector2::Min(lo, p);
        hi = Vector2::Max(hi, p);
    }
    return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

void RectTransform::GetLocalCorners(std::array<Vector3, 4>& outCorners) const
{
    const Rect r = rect();
    outCorners[0] = {r.xMin(), r.yMin(), 0.0f};
    outCorners[1] = {r.xMin(), r.yMax(), 0.0f};
    outCorners[2] = {r.xMax(), r.yMax(), 0.0f};
    outCorners[3] = {r.xMax(), r.yMin(), 0.0f};
}

void RectTransform::GetWorldCorners(std::array<Vector3, 4>& outCorners) const
{
    GetLocalCorners(outCorners);
    const Matrix4x4 m = UiLocalToWorld();
    for (Vector3& c : outCorners)
        c = m.MultiplyPoint3x4(c);
}

Rect RectTransform::ScreenRect() const
{
    std::array<Vector3, 4> corners;
    GetWorldCorners(corners);
    Vector2 lo(corners[0]), hi(corners[0]);
    for (const Vector3& c : corners)
    {
        lo = Vector2::Min(lo, Vector2(c));
        hi = Vector2::Max(hi, Vector2(c));
    }
    return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

Rect RectTransform::CanvasRect() const
{
    const Canvas* root = rootCanvas();
    // Without a canvas the factor is 1 and the result stays in pixels. At 1.5, a box at x 300 with
    // width 150 becomes x 200 with width 100.
    const float sf = root ? root->scaleFactor() : 1.0f;
    const Rect r = ScreenRect();
    return {r.x / sf, r.y / sf, r.width / sf, r.height / sf};
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const
{
    // Bringing the point into local space lets a turned rectangle be tested against its own edges,
    // where the box from ScreenRect would also accept points beside it.
    const Vector3 local = UiLocalToWorld().inverse().MultiplyPoint3x4(Vector3(screenPoint, 0.0f));
    const Rect r = rect();
    // Inclusive edges: a press exactly on the border of a button still counts as on it.
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

Canvas* RectTransform::rootCanvas() const
{
    // The walk's answer only changes with the parent links or the components on the way.
    const uint64_t epoch = Transform::hierarchyEpoch();
    // The epoch is compared, not the pointer, so a result of nullptr is cached as well.
    if (m_rootCanvasEpoch == epoch)
        return m_rootCanvas;
    Canvas* found = nullptr;
    // There is no early exit: a canvas further up replaces one found lower down, so the topmost
    // wins. Plain transforms on the way are searched too.
    for (const Transform* t = this; t; t = t->parent())
        if (Canvas* c = t->gameObject().GetComponent<Canvas>())
            found = c;
    m_rootCanvas = found;
    m_rootCanvasEpoch = epoch;
    return found;
}

void RectTransform::WriteLocalPosition(const Rect* parentRect)
{
    ResolvePending();
    Vector3 target;
    if (const Canvas* c = OwnRootCanvas())
    {
        const float sf = c->scaleFactor();
        target = Vector3(Vector2::Scale(m_pivot, ScreenSize()), 0.0f);
        if (!(localScale() == Vector3(sf, sf, sf)))
        {
            // The flag makes OnTransformChanged return at once if this write triggers it.
            m_writing = true;
            SetLocalScale(Vector3(sf, sf, sf));
            m_writing = false;
        }
    }
    else
    {
        const RectTransform* p = links().parentRect;
        const Vector2 local = p ? AnchorReference(parentRect ? *parentRect : p->rect()) + m_anchoredPosition
                                : m_anchoredPosition;
        target = Vector3(local, localPosition().z);
    }
    // Recorded before the early return as well as before the write, so OnTransformChanged compares
    // later changes with the current placement and not an older one.
    m_writtenLocalPosition = target;
    if (localPosition() == target)
        return;
    m_writing = true;
    SetLocalPosition(target);
    m_writing = false;
}

void RectTransform::SyncTransform()
{
    WriteLocalPosition();
}

namespace
{
void CollectFitters(const RectTransform& rt, std::vector<ContentSizeFitter*>& out)
{
    // A child that is a plain transform ends the descent there, even if rectangles lie below it.
    for (Transform* child : rt.children())
        if (const auto* c = child->As<RectTransform>())
            CollectFitters(*c, out);
    if (ContentSizeFitter* f = rt.links().fitter)
        out.push_back(f);
}
}  // namespace

const std::vector<ContentSizeFitter*>& RectTransform::SubtreeFitters() const
{
    const uint64_t epoch = Transform::hierarchyEpoch();
    if (m_subtreeFittersEpoch != epoch)
    {
        m_subtreeFitters.clear();
        CollectFitters(*this, m_subtreeFitters);
        m_subtreeFittersEpoch = epoch;
    }
    // The caller gets the cached vector itself. A later call after a hierarchy change clears and
    // refills it, so don't hold the reference or its iterators across one.
    return m_subtreeFitters;
}

Rect RectTransform::RectWithin(const Rect& parentRect) const
{
    // The passed rectangle has no meaning for a root canvas or an object without a rectangle
    // parent; rect() handles both.
    if (OwnRootCanvas() || !links().parentRect)
        return rect();
    return RectIn(parentRect);
}

void RectTransform::SyncTransform(const Rect& parentRect)
{
    WriteLocalPosition(links().parentRect ? &parentRect : nullptr);
}

void RectTransform::OnTransformChanged()
{
    if (m_writing)
        return;
    // Only a write of the local position by someone else (an animation, a script) moves the
    // anchored position; other changes (rotation, reparenting, sibling order) leave it alone,
    // even when the stored local position is stale after a parent was resized.
    const Vector3 lp = localPosition();
    if (lp == m_writtenLocalPosition)
        return;
    m_writtenLocalPosition = lp;
    // A root canvas is placed by the screen, so an outside move is not stored as an anchored
    // position, and the next WriteLocalPosition overrides it.
    if (OwnRootCanvas())
        return;
    const RectTransform* p = links().parentRect;
    // The inverse of the sum in WriteLocalPosition: with the reference at -200, a local x of -150
    // becomes an anchored x of 50.
    m_anchoredPosition = p ? Vector2(lp) - AnchorReference(p->rect()) : Vector2(lp);
}

void RectTransform::ApplyLoadedOffsets()
{
    // Cleared first: the setters below read the offsets back through ResolvePending.
    const std::optional<Vector2> lo = m_loadOffsetMin, hi = m_loadOffsetMax;
    m_loadOffsetMin.reset();
    m_loadOffsetMax.reset();
    // Each setter holds the opposite corner, so applying both in turn meets both values. From the
    // defaults (-50 and 50), a minimum of 10 gives size 40 at position 30, then a maximum of 90
    // gives size 80 at position 50: corners 10 and 90.
    if (lo)
        SetOffsetMin(*lo);
    if (hi)
        SetOffsetMax(*hi);
}

void RectTransform::Awake()
{
    ApplyLoadedOffsets();
    // Needed even when no offsets were loaded, since the local position has to follow the loaded
    // anchors and pivot.
    WriteLocalPosition();
}

void RectTransform::Reflect(TypeBuilder<RectTransform>& b)
{
    b.Base<Transform>()
        .Field("m_anchorMin", &RectTransform::m_anchorMin)
        .Field("m_anchorMax", &RectTransform::m_anchorMax)
        .Field("m_pivot", &RectTransform::m_pivot)
        .Field("m_anchoredPosition", &RectTransform::m_anchoredPosition)
        .Field("m_sizeDelta", &RectTransform::m_sizeDelta);
    // Offsets depend on the pivot and the anchors, which may come later in the file's field
    // order; they are kept and applied on Awake.
    auto offsetField = [](std::optional<Vector2> RectTransform::*member)
    {
        return [member](void* instance, const Json& value, LoadContext& ctx)
        {
            Vector2 v;
            // On a failed read the optional stays untouched, so a bad value is not applied as a
            // zero offset.
            if (!FieldCodec<Vector2>::Read(value, v, ctx))
                return false;
            static_cast<RectTransform*>(instance)->*member = v;
            return true;
        };
    };
    b.info().fields.push_back({"m_offsetMin", offsetField(&RectTransform::m_loadOffsetMin)});
    b.info().fields.push_back({"m_offsetMax", offsetField(&RectTransform::m_loadOffsetMax)});
}

}  // namespace engine
