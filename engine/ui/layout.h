// Automatic layout: layout elements, horizontal, vertical and grid groups, and size fitters.
//
// The UI system runs the layout pass at the input phase and at the end of each frame (and on
// Canvas::ForceUpdateCanvases): top-down, each fitter sizes its rectangle to its preferred size
// and each group places its children; preferred sizes come from the children bottom-up. A child
// placed by a group is anchored to the group's top-left corner.
#pragma once

#include "engine/content/type_registry.h"
#include "engine/math/vector2.h"
#include "engine/scene/component.h"
#include "engine/ui/fwd.h"
#include "engine/ui/ui_draw_list.h"

namespace engine
{
// Padding inside a layout group, in reference units.
struct RectOffset
{
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    static void Reflect(TypeBuilder<RectOffset>& b);
};

// Sizes a layout group asks of one child. Negative values mean "not set".
class LayoutElement : public Component
{
public:
    bool ignoreLayout() const { return m_ignoreLayout; }
    void SetIgnoreLayout(bool value) { m_ignoreLayout = value; }
    float minWidth() const { return m_minWidth; }
    void SetMinWidth(float v) { m_minWidth = v; }
    float minHeight() const { return m_minHeight; }
    void SetMinHeight(float v) { m_minHeight = v; }
    float preferredWidth() const { return m_preferredWidth; }
    void SetPreferredWidth(float v) { m_preferredWidth = v; }
    float preferredHeight() const { return m_preferredHeight; }
    void SetPreferredHeight(float v) { m_preferredHeight = v; }
    float flexibleWidth() const { return m_flexibleWidth; }
    void SetFlexibleWidth(float v) { m_flexibleWidth = v; }
    float flexibleHeight() const { return m_flexibleHeight; }
    void SetFlexibleHeight(float v) { m_flexibleHeight = v; }
    static void Reflect(TypeBuilder<LayoutElement>& b);

private:
    bool m_ignoreLayout = false;
    float m_minWidth = -1.0f;
    float m_minHeight = -1.0f;
    float m_preferredWidth = -1.0f;
    float m_preferredHeight = -1.0f;
    float m_flexibleWidth = -1.0f;
    float m_flexibleHeight = -1.0f;
};

// Min, preferred and flexible size of a rectangle along both axes, as layout sees it.
struct LayoutSizes
{
    Vector2 min;
    Vector2 preferred;
    Vector2 flexible;
};

// Base of the layout groups (registered so that content may name its fields; on its own it
// places nothing).
class LayoutGroup : public Component
{
public:
    const RectOffset& padding() const { return m_padding; }
    void SetPadding(const RectOffset& padding) { m_padding = padding; }
    TextAnchor childAlignment() const { return m_childAlignment; }
    void SetChildAlignment(TextAnchor alignment) { m_childAlignment = alignment; }

    // The active children that take part (not ignoring layout), in sibling order.
    std::vector<RectTransform*> LayoutChildren() const;
    // Min, preferred and flexible size of this group's content plus padding.
    virtual LayoutSizes ComputeSizes() const { return {}; }
    // Places the children inside this object's current rectangle.
    virtual void Arrange() {}

    static void Reflect(TypeBuilder<LayoutGroup>& b);

protected:
    // Offset from the start edge (left for axis 0, top for axis 1) where content of
    // `requiredSpace` (without padding) begins, per the child alignment.
    float StartOffset(int axis, float requiredSpace) const;
    // Anchors `child` to the top-left corner and places it at `pos` from that corner along
    // `axis` with `size`.
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
    // LayoutChildren into `out` (cleared first), and its count through the group's own buffer.
    void CollectLayoutChildren(std::vector<RectTransform*>& out) const;
    int LayoutChildCount() const;

    RectOffset m_padding;
    TextAnchor m_childAlignment = TextAnchor::UpperLeft;
    // Reused by the layout pass for the children list (no allocation per frame).
    mutable std::vector<RectTransform*> m_scratch;
};

// Common part of horizontal and vertical groups (a default-constructed one is horizontal).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup
{
public:
    HorizontalOrVerticalLayoutGroup() : m_vertical(false) {}
    float spacing() const { return m_spacing; }
    void SetSpacing(float spacing) { m_spacing = spacing; }
    bool childControlWidth() const { return m_childControlWidth; }
    void SetChildControlWidth(bool v) { m_childControlWidth = v; }
    bool childControlHeight() const { return m_childControlHeight; }
    void SetChildControlHeight(bool v) { m_childControlHeight = v; }
    bool childForceExpandWidth() const { return m_childForceExpandWidth; }
    void SetChildForceExpandWidth(bool v) { m_childForceExpandWidth = v; }
    bool childForceExpandHeight() const { return m_childForceExpandHeight; }
    void SetChildForceExpandHeight(bool v) { m_childForceExpandHeight = v; }
    bool reverseArrangement() const { return m_reverseArrangement; }
    void SetReverseArrangement(bool v) { m_reverseArrangement = v; }

    LayoutSizes ComputeSizes() const override;
    void Arrange() override;
    static void Reflect(TypeBuilder<HorizontalOrVerticalLayoutGroup>& b);

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : m_vertical(vertical) {}
    // One child's sizes along `axis`, with this group's control and expand flags applied.
    void ChildSizes(RectTransform& child, int axis, float& outMin, float& outPreferred,
                    float& outFlexible) const;

    float m_spacing = 0.0f;
    bool m_childControlWidth = true;
    bool m_childControlHeight = true;
    bool m_childForceExpandWidth = true;
    bool m_childForceExpandHeight = true;
    bool m_reverseArrangement = false;
    bool m_vertical;
};

// Places children in a row, left to right.
class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup
{
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
    static void Reflect(TypeBuilder<HorizontalLayoutGroup>& b);
};

// Places children in a column, top to bottom.
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup
{
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
    static void Reflect(TypeBuilder<VerticalLayoutGroup>& b);
};

// Places children in cells of a fixed size, row by row (or column by column).
class GridLayoutGroup : public LayoutGroup
{
public:
    enum class Corner
    {
        UpperLeft,
        UpperRight,
        LowerLeft,
        LowerRight
    };
    enum class Axis
    {
        Horizontal,
        Vertical
    };
    enum class Constraint
    {
        Flexible,
        FixedColumnCount,
        FixedRowCount
    };

    Vector2 cellSize() const { return m_cellSize; }
    void SetCellSize(Vector2 size) { m_cellSize = size; }
    Vector2 spacing() const { return m_spacing; }
    void SetSpacing(Vector2 spacing) { m_spacing = spacing; }
    Corner startCorner() const { return m_startCorner; }
    void SetStartCorner(Corner corner) { m_startCorner = corner; }
    Axis startAxis() const { return m_startAxis; }
    void SetStartAxis(Axis axis) { m_startAxis = axis; }
    Constraint constraint() const { return m_constraint; }
    void SetConstraint(Constraint constraint) { m_constraint = constraint; }
    int constraintCount() const { return m_constraintCount; }
    void SetConstraintCount(int count) { m_constraintCount = count < 1 ? 1 : count; }

    LayoutSizes ComputeSizes() const override;
    void Arrange() override;
    static void Reflect(TypeBuilder<GridLayoutGroup>& b);

private:
    // Columns and rows for `count` children in a rectangle of `size`.
    void CellCounts(int count, Vector2 size, int& outColumns, int& outRows) const;

    Vector2 m_cellSize{100.0f, 100.0f};
    Vector2 m_spacing{0.0f, 0.0f};
    Corner m_startCorner = Corner::UpperLeft;
    Axis m_startAxis = Axis::Horizontal;
    Constraint m_constraint = Constraint::Flexible;
    int m_constraintCount = 2;
};

// Sizes its own rectangle to the min or preferred size of its content (a layout group or text
// on the same object).
class ContentSizeFitter : public Component
{
public:
    enum class FitMode
    {
        Unconstrained,
        MinSize,
        PreferredSize
    };
    FitMode horizontalFit() const { return m_horizontalFit; }
    void SetHorizontalFit(FitMode mode) { m_horizontalFit = mode; }
    FitMode verticalFit() const { return m_verticalFit; }
    void SetVerticalFit(FitMode mode) { m_verticalFit = mode; }
    // Applies the fit now.
    void Fit();
    static void Reflect(TypeBuilder<ContentSizeFitter>& b);

private:
    FitMode m_horizontalFit = FitMode::Unconstrained;
    FitMode m_verticalFit = FitMode::Unconstrained;
};

namespace ui
{
// Min, preferred and flexible sizes of a rectangle for layout: a layout group's content, else a
// text's estimated extent, overridden by a LayoutElement's set values.
LayoutSizes GetLayoutSizes(const RectTransform& rect);
// Runs fitters and groups in the sub-tree under `root`, top-down.
void RebuildLayout(RectTransform& root);
}  // namespace ui

}  // namespace engine
