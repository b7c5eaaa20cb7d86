/*
 * Computes and applies automatic UI layout to a tree of rectangles in two passes. The first lets
 * fitters resize their own rectangles, taking sizes from ui::GetLayoutSizes, which asks a group
 * for its content's size; a row or column group in turn asks about the children it controls, so
 * measurement recurses down the tree. The second walks from the root: a group places its children,
 * then the walk enters them, because a nested group needs its own final rectangle before it can
 * divide it. Axis 0 is x and axis 1 is y throughout, which lets one routine serve both directions.
 * Groups keep their child list in m_scratch, which a later measurement of the same group
 * overwrites.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine
{
namespace
{
// Treats the anchor's value as a cell in a 3 by 3 table, column by remainder and row by quotient,
// and returns 0, 0.5 or 1 for start, middle or end. Value 5 gives 5 % 3 = 2, so 1.0 on x, and 5 /
// 3 = 1, so 0.5 on y. This depends on the numeric order of TextAnchor.
float AlignmentOnAxis(TextAnchor alignment, int axis)
{
    const int a = static_cast<int>(alignment);
    return static_cast<float>(axis == 0 ? a % 3 : a / 3) * 0.5f;
}

// Both sides together, which is what has to be taken off a rectangle to get its inner space;
// StartPadding gives just the leading side.
float Padding(const RectOffset& p, int axis)
{
    return static_cast<float>(axis == 0 ? p.horizontal() : p.vertical());
}

float StartPadding(const RectOffset& p, int axis)
{
    return static_cast<float>(axis == 0 ? p.left : p.top);
}

int CeilToInt(float v)
{
    return static_cast<int>(std::ceil(v));
}
}  // namespace

void RectOffset::Reflect(TypeBuilder<RectOffset>& b)
{
    // The strings are the registered names and are separate from the C++ identifiers, so renaming
    // a member does not by itself change the name it is registered under.
    b.Field("left", &RectOffset::left)
        .Field("right", &RectOffset::right)
        .Field("top", &RectOffset::top)
        .Field("bottom", &RectOffset::bottom);
}

void LayoutElement::Reflect(TypeBuilder<LayoutElement>& b)
{
    b.Field("m_ignoreLayout", &LayoutElement::m_ignoreLayout)
        .Field("m_minWidth", &LayoutElement::m_minWidth)
        .Field("m_minHeight", &LayoutElement::m_minHeight)
        .Field("m_preferredWidth", &LayoutElement::m_preferredWidth)
        .Field("m_preferredHeight", &LayoutElement::m_preferredHeight)
        .Field("m_flexibleWidth", &LayoutElement::m_flexibleWidth)
        .Field("m_flexibleHeight", &LayoutElement::m_flexibleHeight);
}

// ---- Layout sizes ----

LayoutSizes ui::GetLayoutSizes(const RectTransform& rect)
{
    LayoutSizes s;
    const UiLinks& links = rect.links();
    // An enabled group takes precedence over text on the same object. A disabled group is passed
    // over, so the text can still supply the preferred size. Text supplies no minimum.
    if (const LayoutGroup* group = links.layoutGroup; group && group->enabled())
        s = group->ComputeSizes();
    else if (const Text* text = links.text; text && text->enabled())
        s.preferred = {text->preferredWidth(), text->preferredHeight()};
    // Overrides apply field by field after the content has been measured, so an element can fix
    // the width and leave the height to the content. Zero counts as a set value; just negative
    // numbers leave the measured one in place. Preferred may end up below min here, and ChildSizes
    // corrects that for its group.
    if (const LayoutElement* e = links.layoutElement; e && e->enabled())
    {
        if (e->minWidth() >= 0)
            s.min.x = e->minWidth();
        if (e->minHeight() >= 0)
            s.min.y = e->minHeight();
        if (e->preferredWidth() >= 0)
            s.preferred.x = e->preferredWidth();
        if (e->preferredHeight() >= 0)
            s.preferred.y = e->preferredHeight();
        if (e->flexibleWidth() >= 0)
            s.flexible.x = e->flexibleWidth();
        if (e->flexibleHeight() >= 0)
            s.flexible.y = e->flexibleHeight();
    }
    return s;
}

// ---- LayoutGroup ----

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const
{
    std::vector<RectTransform*> out;
    CollectLayoutChildren(out);
    return out;
}

// Rebuilds the list from the current hierarchy on each call. The pointers are borrowed from the
// transform tree, so the list must not be used after children are removed or destroyed.
void LayoutGroup::CollectLayoutChildren(std::vector<RectTransform*>& out) const
{
    out.clear();
    for (Transform* child : transform().children())
    {
        // Children without a RectTransform have no rectangle to place and take no slot.
        auto* rt = child->As<RectTransform>();
        if (!rt || !child->gameObject().activeInHierarchy())
            continue;
        // The ignore flag counts only while the element is enabled; disabling the element puts the
        // child back into the layout.
        if (const LayoutElement* e = rt->links().layoutElement; e && e->enabled() && e->ignoreLayout())
            continue;
        out.push_back(rt);
    }
}

// Overwrites m_scratch, so a caller must not be iterating over that buffer.
int LayoutGroup::LayoutChildCount() const
{
    CollectLayoutChildren(m_scratch);
    return static_cast<int>(m_scratch.size());
}

// Shares out the space left after content and padding according to the alignment. With a width of
// 200, padding of 10 on each side and content of 100, the surplus is 80, so centred content starts
// at 10 + 80 * 0.5 = 50. Content larger than the space gives a negative surplus, and centred or
// end-aligned content then spills over the start edge.
float LayoutGroup::StartOffset(int axis, float requiredSpace) const
{
    const auto* rt = transform().As<RectTransform>();
    const float available = rt ? rt->rect().size()[axis] : 0.0f;
    const float surplus = available - (requiredSpace + Padding(m_padding, axis));
    return StartPadding(m_padding, axis) + surplus * AlignmentOnAxis(m_childAlignment, axis);
}

// Changes one axis and carries the other component of each vector over unchanged, so a full
// placement takes two calls, one per axis.
void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size)
{
    // Anchored to the top-left corner: x grows right from the left edge, y grows down from
    // the top edge.
    Vector2 anchorMin = child.anchorMin(), anchorMax = child.anchorMax();
    // Anchor y is 1 at the top, hence the different value per axis. Making both anchors equal
    // removes stretching along this axis, so sizeDelta below is the actual size.
    anchorMin[axis] = axis == 0 ? 0.0f : 1.0f;
    anchorMax[axis] = anchorMin[axis];
    Vector2 sizeDelta = child.sizeDelta();
    sizeDelta[axis] = size;
    Vector2 anchored = child.anchoredPosition();
    // The anchored position refers to the pivot, not the corner, so the pivot's distance from the
    // start edge is added. On y the sign flips because positions here are measured downwards: pos
    // 10, size 30 and pivot y 0.5 give -10 - 15 = -25.
    anchored[axis] = axis == 0 ? pos + size * child.pivot().x : -pos - size * (1.0f - child.pivot().y);
    // Each setter is called only when its value differs, so a layout that has settled makes no
    // writes to the child.
    if (!(anchorMin == child.anchorMin()))
        child.SetAnchorMin(anchorMin);
    if (!(anchorMax == child.anchorMax()))
        child.SetAnchorMax(anchorMax);
    if (!(sizeDelta == child.sizeDelta()))
        child.SetSizeDelta(sizeDelta);
    if (!(anchored == child.anchoredPosition()))
        child.SetAnchoredPosition(anchored);
}

void LayoutGroup::Reflect(TypeBuilder<LayoutGroup>& b)
{
    b.Field("m_padding", &LayoutGroup::m_padding).Field("m_childAlignment", &LayoutGroup::m_childAlignment);
}

// ---- Horizontal and vertical groups ----

void HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform& child, int axis, float& outMin,
                                                 float& outPreferred, float& outFlexible) const
{
    const bool control = axis == 0 ? m_childControlWidth : m_childControlHeight;
    const bool expand = axis == 0 ? m_childForceExpandWidth : m_childForceExpandHeight;
    // A child whose size is not controlled reports its current size as both min and preferred, so
    // it cannot be shrunk, and its own layout sizes are not consulted.
    if (!control)
    {
        outMin = child.sizeDelta()[axis];
        outPreferred = outMin;
        outFlexible = 0.0f;
    }
    else
    {
        const LayoutSizes s = ui::GetLayoutSizes(child);
        outMin = s.min[axis];
        // Keeps preferred at or above min, which the interpolation in Arrange relies on.
        outPreferred = std::max(s.preferred[axis], outMin);
        outFlexible = s.flexible[axis];
    }
    // Force expand gives a child at least one share of the spare space, even an uncontrolled one,
    // whose slot then grows while its size stays. A larger flexible value is kept: 0 becomes 1,
    // but 3 stays 3.
    if (expand)
        outFlexible = std::max(outFlexible, 1.0f);
}

LayoutSizes HorizontalOrVerticalLayoutGroup::ComputeSizes() const
{
    LayoutSizes out;
    // A group's own buffer: the children's sizes below never come back to this group.
    CollectLayoutChildren(m_scratch);
    const std::vector<RectTransform*>& children = m_scratch;
    for (int axis = 0; axis < 2; ++axis)
    {
        const float padding = Padding(m_padding, axis);
        // True when this axis runs across the direction of stacking: x for a vertical group, y for
        // a horizontal one. Across, the largest child decides the size; along, the children add
        // up.
        const bool acrossAxis = m_vertical != (axis == 1);
        float totalMin = padding, totalPreferred = padding, totalFlexible = 0.0f;
        for (RectTransform* child : children)
        {
            float mn = 0, pref = 0, flex = 0;
            ChildSizes(*child, axis, mn, pref, flex);
            if (acrossAxis)
            {
                totalMin = std::max(mn + padding, totalMin);
                totalPreferred = std::max(pref + padding, totalPreferred);
                totalFlexible = std::max(flex, totalFlexible);
            }
            else
            {
                totalMin += mn + m_spacing;
                totalPreferred += pref + m_spacing;
                totalFlexible += flex;
            }
        }
        // The loop added a gap after each child, so the last one is taken off. Two children of 50
        // with spacing 10 and total padding 20 give 20 + 60 + 60 - 10 = 130. With no children no
        // gap was added and the padding alone remains.
        if (!acrossAxis && !children.empty())
        {
            totalMin -= m_spacing;
            totalPreferred -= m_spacing;
        }
        out.min[axis] = totalMin;
        out.preferred[axis] = std::max(totalMin, totalPreferred);
        out.flexible[axis] = totalFlexible;
    }
    return out;
}

void HorizontalOrVerticalLayoutGroup::Arrange()
{
    auto* self = transform().As<RectTransform>();
    if (!self)
        return;
    // Has to come before m_scratch is used below, since this call is what fills it.
    const LayoutSizes totals = ComputeSizes();
    // ComputeSizes filled the buffer with the same children; placing them never changes which
    // children take part.
    std::vector<RectTransform*>& children = m_scratch;
    // Reverses the buffer, not the hierarchy. The next collection restores sibling order, so the
    // reversal does not build up between passes.
    if (m_reverseArrangement)
        std::reverse(children.begin(), children.end());
    const Vector2 size = self->rect().size();
    for (int axis = 0; axis < 2; ++axis)
    {
        const bool control = axis == 0 ? m_childControlWidth : m_childControlHeight;
        const float alignment = AlignmentOnAxis(m_childAlignment, axis);
        const bool acrossAxis = m_vertical != (axis == 1);
        if (acrossAxis)
        {
            const float inner = size[axis] - Padding(m_padding, axis);
            for (RectTransform* child : children)
            {
                float mn = 0, pref = 0, flex = 0;
                ChildSizes(*child, axis, mn, pref, flex);
                // The child fills the inner space but not less than its min and, unless it is
                // flexible, not more than its preferred size. With size 100, padding 20, min 0 and
                // preferred 30, it gets 30 when flexible is 0 and 80 when flexible is above 0.
                const float required = Mathf::Clamp(inner, mn, flex > 0.0f ? size[axis] : pref);
                const float start = StartOffset(axis, required);
                if (control)
                    SetChildAlongAxis(*child, axis, start, required);
                else
                {
                    // The child keeps its own size and is aligned inside the slot: a slot of 80, a
                    // size of 30 and centre alignment shift it by 25.
                    const float own = child->sizeDelta()[axis];
                    SetChildAlongAxis(*child, axis, start + (required - own) * alignment, own);
                }
            }
            continue;
        }
        float pos = StartPadding(m_padding, axis);
        float flexMultiplier = 0.0f;
        const float surplus = size[axis] - totals.preferred[axis];
        if (surplus > 0.0f)
        {
            // With nobody to take the surplus, the whole run of children is moved by the
            // alignment. The preferred total already includes padding and StartOffset adds it
            // again, so it is subtracted first.
            if (totals.flexible[axis] == 0.0f)
                pos = StartOffset(axis, totals.preferred[axis] - Padding(m_padding, axis));
            else
                flexMultiplier = surplus / totals.flexible[axis];
        }
        // How far the children may grow from min towards preferred. Totals of 100 and 200 in a
        // size of 150 give 0.5, so each child sits halfway between its two sizes. Equal totals
        // skip the division by zero, and 0 is then right because min and preferred coincide.
        float minMaxLerp = 0.0f;
        if (totals.min[axis] != totals.preferred[axis])
            minMaxLerp =
                Mathf::Clamp01((size[axis] - totals.min[axis]) / (totals.preferred[axis] - totals.min[axis]));
        for (RectTransform* child : children)
        {
            float mn = 0, pref = 0, flex = 0;
            ChildSizes(*child, axis, mn, pref, flex);
            const float childSize = Mathf::Lerp(mn, pref, minMaxLerp) + flex * flexMultiplier;
            if (control)
                SetChildAlongAxis(*child, axis, pos, childSize);
            else
            {
                const float own = child->sizeDelta()[axis];
                SetChildAlongAxis(*child, axis, pos + (childSize - own) * alignment, own);
            }
            // Advances by the slot, not by the child's own size, so uncontrolled children are
            // still spaced by what was allotted to them.
            pos += childSize + m_spacing;
        }
    }
}

void HorizontalOrVerticalLayoutGroup::Reflect(TypeBuilder<HorizontalOrVerticalLayoutGroup>& b)
{
    b.Base<LayoutGroup>()
        .Field("m_spacing", &HorizontalOrVerticalLayoutGroup::m_spacing)
        .Field("m_childControlWidth", &HorizontalOrVerticalLayoutGroup::m_childControlWidth)
        .Field("m_childControlHeight", &HorizontalOrVerticalLayoutGroup::m_childControlHeight)
        .Field("m_childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::m_childForceExpandWidth)
        .Field("m_childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::m_childForceExpandHeight)
        .Field("m_reverseArrangement", &HorizontalOrVerticalLayoutGroup::m_reverseArrangement);
}

void HorizontalLayoutGroup::Reflect(TypeBuilder<HorizontalLayoutGroup>& b)
{
    // Adds no fields of its own. The stacking direction comes from the constructor and is not a
    // registered field.
    b.Base<HorizontalOrVerticalLayoutGroup>();
}

void VerticalLayoutGroup::Reflect(TypeBuilder<VerticalLayoutGroup>& b)
{
    b.Base<HorizontalOrVerticalLayoutGroup>();
}

// ---- Grid ----

void GridLayoutGroup::CellCounts(int count, Vector2 size, int& outColumns, int& outRows) const
{
    outColumns = 1;
    outRows = 1;
    // A fixed count settles one dimension and the other is the child count divided by it, rounded
    // up: 7 children in 3 columns need 3 rows. A count that fits in one line leaves the other
    // dimension at 1.
    if (m_constraint == Constraint::FixedColumnCount)
    {
        outColumns = m_constraintCount;
        if (count > outColumns)
            outRows = count / outColumns + (count % outColumns > 0 ? 1 : 0);
    }
    else if (m_constraint == Constraint::FixedRowCount)
    {
        outRows = m_constraintCount;
        if (count > outRows)
            outColumns = count / outRows + (count % outRows > 0 ? 1 : 0);
    }
    else
    {
        // As many cells as fit; the small epsilon keeps an exact fit from losing a cell.
        const float stepX = m_cellSize.x + m_spacing.x, stepY = m_cellSize.y + m_spacing.y;
        // One spacing is added to the width because n cells have n - 1 gaps. Width 320, cell 100
        // and spacing 10 give 330 / 110 = 3 columns. At least one column results even if the cell
        // is too wide. A step of zero or less means no limit, and INT_MAX stands for that without
        // a division; Arrange later clamps it to the child count.
        outColumns = stepX <= 0.0f
                         ? INT_MAX
                         : std::max(1, static_cast<int>(std::floor(
                                           (size.x - Padding(m_padding, 0) + m_spacing.x + 0.001f) / stepX)));
        outRows = stepY <= 0.0f
                      ? INT_MAX
                      : std::max(1, static_cast<int>(std::floor(
                                        (size.y - Padding(m_padding, 1) + m_spacing.y + 0.001f) / stepY)));
    }
}

LayoutSizes GridLayoutGroup::ComputeSizes() const
{
    const int n = LayoutChildCount();
    const auto nf = static_cast<float>(n);
    const auto cc = static_cast<float>(m_constraintCount);
    int minColumns = 0, preferredColumns = 0;
    if (m_constraint == Constraint::FixedColumnCount)
        minColumns = preferredColumns = m_constraintCount;
    else if (m_constraint == Constraint::FixedRowCount)
        minColumns = preferredColumns = CeilToInt(nf / cc - 0.001f);
    else
    {
        // An unconstrained grid can narrow to a single column and prefers a roughly square shape:
        // 5 children give a square root of about 2.24, so 3 columns.
        minColumns = 1;
        preferredColumns = CeilToInt(std::sqrt(nf));
    }
    int rows = 0;
    if (m_constraint == Constraint::FixedColumnCount)
        rows = CeilToInt(nf / cc - 0.001f);
    else if (m_constraint == Constraint::FixedRowCount)
        rows = m_constraintCount;
    else
    {
        // The row count follows from the rectangle's current width, not from the preferred
        // columns, so the reported height changes when the width does.
        const auto* rt = transform().As<RectTransform>();
        const float width = rt ? rt->rect().width : 0.0f;
        const int columns =
            std::max(1, static_cast<int>(std::floor((width - Padding(m_padding, 0) + m_spacing.x + 0.001f) /
                                                    (m_cellSize.x + m_spacing.x))));
        rows = CeilToInt(nf / static_cast<float>(columns));
    }
    LayoutSizes s;
    // Each cell is counted with a gap and the extra gap is removed at the end: 3 cells of 100 with
    // spacing 10 take 330 - 10 = 320, plus padding.
    s.min.x =
        Padding(m_padding, 0) + (m_cellSize.x + m_spacing.x) * static_cast<float>(minColumns) - m_spacing.x;
    s.preferred.x = Padding(m_padding, 0) +
                    (m_cellSize.x + m_spacing.x) * static_cast<float>(preferredColumns) - m_spacing.x;
    s.min.y = Padding(m_padding, 1) + (m_cellSize.y + m_spacing.y) * static_cast<float>(rows) - m_spacing.y;
    // Height has no range to shrink within, as the row count is already settled.
    s.preferred.y = s.min.y;
    return s;
}

void GridLayoutGroup::Arrange()
{
    auto* self = transform().As<RectTransform>();
    if (!self)
        return;
    CollectLayoutChildren(m_scratch);
    const std::vector<RectTransform*>& children = m_scratch;
    const int n = static_cast<int>(children.size());
    // Besides saving work, this keeps the upper bounds of the clamps below at 1 or more;
    // std::clamp requires that the upper bound is not less than the lower.
    if (n == 0)
        return;
    int columns = 1, rows = 1;
    CellCounts(n, self->rect().size(), columns, rows);
    // Relies on the order of Corner: the remainder is 1 for the right-hand corners and the
    // quotient is 1 for the lower ones.
    const int cornerX = static_cast<int>(m_startCorner) % 2;
    const int cornerY = static_cast<int>(m_startCorner) / 2;
    int cellsPerMainAxis = 0, actualColumns = 0, actualRows = 0;
    if (m_startAxis == Axis::Horizontal)
    {
        cellsPerMainAxis = columns;
        // Counts the columns really occupied, so that alignment works on the visible block: 2
        // children where 5 columns fit make a block 2 wide. cellsPerMainAxis stays unclamped, as
        // it decides where lines wrap.
        actualColumns = std::clamp(columns, 1, n);
        actualRows =
            std::clamp(rows, 1, CeilToInt(static_cast<float>(n) / static_cast<float>(cellsPerMainAxis)));
    }
    else
    {
        cellsPerMainAxis = rows;
        actualRows = std::clamp(rows, 1, n);
        actualColumns =
            std::clamp(columns, 1, CeilToInt(static_cast<float>(n) / static_cast<float>(cellsPerMainAxis)));
    }
    const Vector2 required{
        static_cast<float>(actualColumns) * m_cellSize.x +
            static_cast<float>(actualColumns - 1) * m_spacing.x,
        static_cast<float>(actualRows) * m_cellSize.y + static_cast<float>(actualRows - 1) * m_spacing.y};
    const Vector2 start{StartOffset(0, required.x), StartOffset(1, required.y)};
    for (int i = 0; i < n; ++i)
    {
        int x = 0, y = 0;
        if (m_startAxis == Axis::Horizontal)
        {
            // Index 4 with 3 cells per line lands at x = 1, y = 1. The vertical start axis swaps
            // the two roles and fills columns first.
            x = i % cellsPerMainAxis;
            y = i / cellsPerMainAxis;
        }
        else
        {
            x = i / cellsPerMainAxis;
            y = i % cellsPerMainAxis;
        }
        // Starting from the right or bottom mirrors the index within the occupied block: with 3
        // columns, x = 0 becomes 2.
        if (cornerX == 1)
            x = actualColumns - 1 - x;
        if (cornerY == 1)
            y = actualRows - 1 - y;
        RectTransform& child = *children[static_cast<size_t>(i)];
        SetChildAlongAxis(child, 0, start.x + (m_cellSize.x + m_spacing.x) * static_cast<float>(x),
                          m_cellSize.x);
        SetChildAlongAxis(child, 1, start.y + (m_cellSize.y + m_spacing.y) * static_cast<float>(y),
                          m_cellSize.y);
    }
}

void GridLayoutGroup::Reflect(TypeBuilder<GridLayoutGroup>& b)
{
    b.Base<LayoutGroup>()
        .Field("m_cellSize", &GridLayoutGroup::m_cellSize)
        .Field("m_spacing", &GridLayoutGroup::m_spacing)
        .Field("m_startCorner", &GridLayoutGroup::m_startCorner)
        .Field("m_startAxis", &GridLayoutGroup::m_startAxis)
        .Field("m_constraint", &GridLayoutGroup::m_constraint)
        .Field("m_constraintCount", &GridLayoutGroup::m_constraintCount);
}

// ---- ContentSizeFitter ----

void ContentSizeFitter::Fit()
{
    auto* rt = transform().As<RectTransform>();
    if (!rt || (m_horizontalFit == FitMode::Unconstrained && m_verticalFit == FitMode::Unconstrained))
        return;
    // Measured once, before either axis is applied, so the vertical fit uses the size found before
    // the width was changed.
    const LayoutSizes s = ui::GetLayoutSizes(*rt);
    auto apply = [&](FitMode mode, int axis)
    {
        if (mode == FitMode::Unconstrained)
            return;
        const float size = mode == FitMode::MinSize ? s.min[axis] : s.preferred[axis];
        const auto a = axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical;
        // The tolerance avoids setting the size again for differences that are mere float noise.
        if (std::fabs(rt->rect().size()[axis] - size) > 1e-4f)
            rt->SetSizeWithCurrentAnchors(a, size);
    };
    apply(m_horizontalFit, 0);
    apply(m_verticalFit, 1);
}

void ContentSizeFitter::Reflect(TypeBuilder<ContentSizeFitter>& b)
{
    b.Field("m_horizontalFit", &ContentSizeFitter::m_horizontalFit)
        .Field("m_verticalFit", &ContentSizeFitter::m_verticalFit);
}

// ---- The pass ----

namespace
{
// Whether every object from `t` up to (not including) `root` is active: the condition under
// which a walk down from the root reaches `t`.
bool ReachedFrom(const Transform& root, const Transform* t)
{
    // The root's own state is not tested. Running out of parents without meeting the root also
    // counts as reached.
    for (; t && t != &root; t = t->parent())
        if (!t->gameObject().activeInHierarchy())
            return false;
    return true;
}

// Children before parents, through active rectangles only. The fitters of a sub-tree are
// remembered per hierarchy epoch, so the pass visits them without a walk of the whole tree.
void FitBottomUp(RectTransform& root)
{
    const std::vector<ContentSizeFitter*>& fitters = root.SubtreeFitters();
    for (size_t i = 0; i < fitters.size(); ++i)
    {
        ContentSizeFitter* f = fitters[i];
        // Enabled and active states are tested on each pass, so switching a fitter off takes
        // effect whatever the remembered list holds.
        if (f->enabled() && ReachedFrom(root, &f->transform()))
            f->Fit();
    }
}

// `parentRect` is the parent's rect() as of this point of the pass (nullptr at the root): each
// rectangle is worked out once from its parent's instead of up the chain.
void ArrangeTopDown(RectTransform& rt, const Rect* parentRect)
{
    // The rectangle's transform is synced before its group runs and before the walk goes deeper,
    // so parents are handled ahead of their children.
    if (parentRect)
        rt.SyncTransform(*parentRect);
    else
        rt.SyncTransform();
    if (LayoutGroup* g = rt.links().layoutGroup; g && g->enabled())
        g->Arrange();
    // After Arrange, which places the children but never this rectangle.
    const Rect self = parentRect ? rt.RectWithin(*parentRect) : rt.rect();
    // Visits active child rectangles whether or not the group placed them, so children that ignore
    // layout still have their own contents arranged. Inactive branches are skipped whole. The
    // pointer to self stays valid because the recursion returns before this frame ends.
    for (Transform* child : rt.children())
        if (auto* c = child->As<RectTransform>(); c && child->gameObject().activeInHierarchy())
            ArrangeTopDown(*c, &self);
}
}  // namespace

void ui::RebuildLayout(RectTransform& root)
{
    // Fitters first, children before parents, so that a group sees its children's final sizes;
    // then groups place their children from the top down.
    FitBottomUp(root);
    ArrangeTopDown(root, nullptr);
}

}  // namespace engine
