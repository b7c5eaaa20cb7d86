#include "engine/ui/detail/ui_walk.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace engine::ui::detail
{
namespace
{
struct WalkState
{
    Canvas* layer = nullptr;
    int sortingOrder = 0;
    int depth = 0;
    const std::function<void(const GraphicVisit&)>* visit = nullptr;
};

Rect Intersect(const Rect& a, const Rect& b)
{
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

// Geometry of the parent handed down the walk (valid when `known`).
struct ParentGeometry
{
    bool known = false;
    Rect rect;
    Matrix4x4 localToWorld;
};

void Walk(GameObject& go, bool isLayerRoot, bool clipped, const Rect& clip, float alpha, bool blocks,
          const ParentGeometry& parent, WalkState& state)
{
    if (!go.activeInHierarchy())
        return;
    auto* rt = go.transform().As<RectTransform>();
    // UI objects answer from their rectangle's links; anything else looks its components up.
    const UiLinks* links = rt ? &rt->links() : nullptr;
    if (!isLayerRoot)
    {
        // A nested canvas that overrides sorting is a layer of its own; a disabled one hides
        // what it holds.
        if (const Canvas* c = links ? links->canvas : go.GetComponent<Canvas>())
            if (!c->enabled() || c->overrideSorting())
                return;
    }
    if (const CanvasGroup* g = links ? links->canvasGroup : go.GetComponent<CanvasGroup>(); g && g->enabled())
    {
        alpha = (g->ignoreParentGroups() ? 1.0f : alpha) * g->alpha();
        blocks = (g->ignoreParentGroups() ? true : blocks) && g->blocksRaycasts();
    }
    const Mask* mask = links ? links->mask : nullptr;
    const RectMask2D* rectMask = links ? links->rectMask : nullptr;
    const bool masks = rt && ((mask && mask->enabled()) || (rectMask && rectMask->enabled()));
    Rect screenRect;
    ParentGeometry self;
    if (rt)
    {
        // The walk goes top-down, so a child reuses its parent's rectangle and matrix instead
        // of recomputing the chain above it.
        self.known = true;
        if (parent.known && !isLayerRoot)
            rt->ComputeGeometry(parent.rect, parent.localToWorld, self.rect, self.localToWorld);
        else
        {
            self.rect = rt->rect();
            self.localToWorld = rt->UiLocalToWorld();
        }
        screenRect = RectTransform::BoundsOf(self.rect, self.localToWorld);
    }
    if (rt)
    {
        // By index: the list belongs to the rectangle and is refreshed in place if a visitor
        // ever changed the hierarchy.
        for (size_t i = 0; i < links->graphicCount; ++i)
        {
            Graphic* graphic = links->graphic(i);
            if (!graphic->enabled())
                continue;
            GraphicVisit v;
            v.graphic = graphic;
            v.rect = rt;
            v.layer = state.layer;
            v.sortingOrder = state.sortingOrder;
            v.depth = state.depth++;
            v.screenRect = screenRect;
            v.localRect = self.rect;
            v.localToWorld = self.localToWorld;
            v.clipped = clipped;
            v.clipRect = clip;
            v.groupAlpha = alpha;
            v.blocksRaycasts = blocks;
            v.drawn = !(mask && mask->enabled() && !mask->showMaskGraphic());
            (*state.visit)(v);
        }
    }
    Rect childClip = clip;
    bool childClipped = clipped;
    if (masks)
    {
        childClip = clipped ? Intersect(clip, screenRect) : screenRect;
        childClipped = true;
    }
    // Children may be added by handlers in other passes, never during this walk; reading the
    // list by index keeps the walk safe anyway.
    const std::vector<Transform*>& children = go.transform().children();
    for (size_t i = 0; i < children.size(); ++i)
        Walk(children[i]->gameObject(), false, childClipped, childClip, alpha, blocks, self, state);
}
}  // namespace

void WalkGraphics(UiSystem& system, const std::function<void(const GraphicVisit&)>& visit)
{
    for (Canvas* canvas : system.SortedCanvases())
    {
        WalkState state;
        state.layer = canvas;
        state.sortingOrder = canvas->effectiveSortingOrder();
        state.visit = &visit;
        GameObject& root = canvas->gameObject();
        // Groups above a nested layer still apply to it.
        float alpha = 1.0f;
        bool blocks = true;
        if (const Transform* p = root.transform().parent())
        {
            alpha = CanvasGroup::EffectiveAlpha(p->gameObject());
            blocks = CanvasGroup::EffectiveBlocksRaycasts(p->gameObject());
        }
        Walk(root, true, false, Rect::zero, alpha, blocks, ParentGeometry{}, state);
    }
}

}  // namespace engine::ui::detail
