/*
 * Answers how a piece of UI is scaled, sorted and faded by looking up the object hierarchy. A
 * canvas remembers the canvases above it until the hierarchy epoch moves, and its scale and
 * sorting queries go through those links. A nested canvas takes its scale from its root, which
 * asks its enabled scaler; the scaler keeps its last answer and recomputes when an input differs.
 * Group queries keep no cache and walk the parents on each call. Enabling a canvas puts it on the
 * UI system's list, from which layout and hit tests start.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/input/input.h"
#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace engine
{
namespace
{
// Null for a root object, which is what ends the upward loops below.
const GameObject* Parent(const GameObject& go)
{
    const Transform* p = go.transform().parent();
    return p ? &p->gameObject() : nullptr;
}

// The first canvas group on an object (from the rectangle's links on UI objects).
const CanvasGroup* GroupOn(const GameObject& go)
{
    // For a RectTransform its link is the final answer even when null; the component search is for
    // objects with a plain transform.
    if (const auto* rt = go.transform().As<RectTransform>())
        return rt->links().canvasGroup;
    return go.GetComponent<CanvasGroup>();
}
}  // namespace

// ---- Canvas ----

void Canvas::RefreshLinks() const
{
    // Which canvases sit above depends only on parent links and attached components, both of
    // which move the hierarchy epoch.
    m_parentCanvas = nullptr;
    // With no canvas above, this value stays and the canvas is its own root.
    m_rootCanvas = const_cast<Canvas*>(this);
    for (const GameObject* go = Parent(gameObject()); go; go = Parent(*go))
        if (Canvas* c = go->GetComponent<Canvas>())
        {
            // The walk goes upward, so the first canvas met is the nearest and the last one
            // written is the outermost. With canvases A > B > C, C gets parent B and root A.
            if (!m_parentCanvas)
                m_parentCanvas = c;
            m_rootCanvas = c;
        }
    m_scaler = GetComponent<CanvasScaler>();
    // Stamping the epoch makes later queries reuse these links until a parent or component change
    // moves it.
    m_linksEpoch = Transform::hierarchyEpoch();
}

const Canvas* Canvas::ParentCanvas() const
{
    if (m_linksEpoch != Transform::hierarchyEpoch())
        RefreshLinks();
    return m_parentCanvas;
}

bool Canvas::isRootCanvas() const
{
    return ParentCanvas() == nullptr;
}

Canvas* Canvas::rootCanvas() const
{
    if (m_linksEpoch != Transform::hierarchyEpoch())
        RefreshLinks();
    return m_rootCanvas;
}

float Canvas::scaleFactor() const
{
    const Canvas* root = rootCanvas();
    // A root is its own root, so this forwards once at most.
    if (root != this)
        return root->scaleFactor();
    // The enabled state is read on each call because the cached link only follows components being
    // added or released.
    if (const auto* scaler = m_scaler; scaler && scaler->enabled())
        return scaler->CurrentScaleFactor();
    return m_scaleFactor;
}

int Canvas::effectiveSortingOrder() const
{
    if (m_overrideSorting)
        return m_sortingOrder;
    const Canvas* above = ParentCanvas();
    // A nested canvas with order 9 under a root with order 5 sorts at 5, or at 9 once it overrides
    // sorting.
    return above ? above->effectiveSortingOrder() : m_sortingOrder;
}

void Canvas::ForceUpdateCanvases()
{
    // Without a current world this does nothing.
    if (World* w = World::Current())
        w->GetSystem<UiSystem>().UpdateLayout();
}

void Canvas::OnEnable()
{
    GetWorld().GetSystem<UiSystem>().RegisterCanvas(this);
}

void Canvas::OnDisable()
{
    // Looked up with a null check, so a canvas can also be disabled in a world that has no UI
    // system.
    if (UiSystem* ui = GetWorld().FindSystem<UiSystem>())
        ui->UnregisterCanvas(this);
}

void Canvas::Reflect(TypeBuilder<Canvas>& b)
{
    // The cached links are left out, since they are derived from the hierarchy.
    b.Field("m_renderMode", &Canvas::m_renderMode)
        .Field("m_sortingOrder", &Canvas::m_sortingOrder)
        .Field("m_overrideSorting", &Canvas::m_overrideSorting)
        .Field("m_pixelPerfect", &Canvas::m_pixelPerfect)
        .Field("m_scaleFactor", &Canvas::m_scaleFactor);
}

// ---- CanvasScaler ----

float CanvasScaler::ComputeScaleFactor(int screenWidth, int screenHeight) const
{
    ScaleMemo& m = m_memo;
    // The settings are compared along with the screen size, so the setters need not invalidate
    // anything. A new input to the formula must be added to this test and to the memo, or stale
    // factors are returned.
    if (m.valid && m.width == screenWidth && m.height == screenHeight && m.mode == m_uiScaleMode &&
        m.reference == m_referenceResolution && m.match == m_screenMatchMode &&
        m.matchWidthOrHeight == m_matchWidthOrHeight && m.scaleFactor == m_scaleFactor)
        return m.result;
    const float result = ComputeScaleFactorUncached(screenWidth, screenHeight);
    m = ScaleMemo{true,
                  screenWidth,
                  screenHeight,
                  m_uiScaleMode,
                  m_referenceResolution,
                  m_screenMatchMode,
                  m_matchWidthOrHeight,
                  m_scaleFactor,
                  result};
    return result;
}

float CanvasScaler::ComputeScaleFactorUncached(int screenWidth, int screenHeight) const
{
    // Both constant modes ignore the screen size; a factor of zero or below counts as 1.
    if (m_uiScaleMode != ScaleMode::ScaleWithScreenSize)
        return m_scaleFactor > 0.0f ? m_scaleFactor : 1.0f;
    // Replacing non-positive sizes by 1 avoids a division by zero and keeps both ratios positive
    // for the logarithms below.
    const float refW = m_referenceResolution.x > 0.0f ? m_referenceResolution.x : 1.0f;
    const float refH = m_referenceResolution.y > 0.0f ? m_referenceResolution.y : 1.0f;
    const float w = static_cast<float>(screenWidth > 0 ? screenWidth : 1) / refW;
    const float h = static_cast<float>(screenHeight > 0 ? screenHeight : 1) / refH;
    switch (m_screenMatchMode)
    {
        case ScreenMatchMode::Expand:
            // The smaller ratio keeps the whole reference area on screen. A 540 x 1920 screen
            // against 1080 x 1920 gives ratios 0.5 and 1, so the factor is 0.5 and the canvas
            // measures 1080 x 3840 units.
            return std::fmin(w, h);
        case ScreenMatchMode::Shrink:
            // The larger ratio keeps the canvas within the reference area: the same screen gives
            // 1, so 540 x 1920 units.
            return std::fmax(w, h);
        case ScreenMatchMode::MatchWidthOrHeight:
        default:
        {
            // Blending in log space makes a match of 0.5 treat halving the width and doubling
            // the height alike.
            const float match = Mathf::Clamp01(m_matchWidthOrHeight);
            // Ratios 0.5 and 2 at a match of 0.5 become -1 and 1, which average to 0 and give a
            // factor of 1; a linear blend would give 1.25.
            const float logBlend = Mathf::LerpUnclamped(std::log2(w), std::log2(h), match);
            return std::exp2(logBlend);
        }
    }
}

float CanvasScaler::CurrentScaleFactor() const
{
    return ComputeScaleFactor(Screen::width(), Screen::height());
}

void CanvasScaler::Reflect(TypeBuilder<CanvasScaler>& b)
{
    b.Field("m_uiScaleMode", &CanvasScaler::m_uiScaleMode)
        .Field("m_referenceResolution", &CanvasScaler::m_referenceResolution)
        .Field("m_screenMatchMode", &CanvasScaler::m_screenMatchMode)
        .Field("m_matchWidthOrHeight", &CanvasScaler::m_matchWidthOrHeight)
        .Field("m_scaleFactor", &CanvasScaler::m_scaleFactor)
        .Field("m_referencePixelsPerUnit", &CanvasScaler::m_referencePixelsPerUnit);
}

// ---- CanvasGroup ----

void CanvasGroup::SetAlpha(float alpha)
{
    m_alpha = Mathf::Clamp01(alpha);
}

float CanvasGroup::EffectiveAlpha(const GameObject& object)
{
    float alpha = 1.0f;
    for (const GameObject* go = &object; go; go = Parent(*go))
    {
        const CanvasGroup* g = GroupOn(*go);
        // A disabled group is skipped whole, so its ignore flag does not stop the walk either.
        if (!g || !g->enabled())
            continue;
        alpha *= g->m_alpha;
        // Tested after the multiplication, so the group's own alpha still counts: 0.5 with the
        // flag set under a parent of 0.2 gives 0.5.
        if (g->m_ignoreParentGroups)
            break;
    }
    return alpha;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const GameObject& object)
{
    for (const GameObject* go = &object; go; go = Parent(*go))
    {
        const CanvasGroup* g = GroupOn(*go);
        if (!g || !g->enabled())
            continue;
        // One refusing group decides the answer, so the walk can stop here. The flag is tested
        // before the ignore flag, as a group that ignores its parents still applies its own
        // setting.
        if (!g->m_blocksRaycasts)
            return false;
        if (g->m_ignoreParentGroups)
            break;
    }
    return true;
}

bool CanvasGroup::EffectiveInteractable(const GameObject& object)
{
    for (const GameObject* go = &object; go; go = Parent(*go))
    {
        const CanvasGroup* g = GroupOn(*go);
        if (!g || !g->enabled())
            continue;
        // Same walk and order as for raycasts; an object without enabled groups counts as
        // interactable.
        if (!g->m_interactable)
            return false;
        if (g->m_ignoreParentGroups)
            break;
    }
    return true;
}

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& b)
{
    b.Field("m_alpha", &CanvasGroup::m_alpha)
        .Field("m_interactable", &CanvasGroup::m_interactable)
        .Field("m_blocksRaycasts", &CanvasGroup::m_blocksRaycasts)
        .Field("m_ignoreParentGroups", &CanvasGroup::m_ignoreParentGroups);
}

}  // namespace engine
