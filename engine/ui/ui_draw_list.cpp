#include "engine/ui/ui_draw_list.h"

#include <algorithm>

#include "engine/runtime/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/detail/ui_walk.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace engine::ui
{
namespace
{
// Back to a default item, keeping the strings' buffers.
void ResetKeepingBuffers(UiDrawItem& item)
{
    std::string sprite = std::move(item.sprite);
    std::string text = std::move(item.text);
    item = UiDrawItem{};
    sprite.clear();
    text.clear();
    item.sprite = std::move(sprite);
    item.text = std::move(text);
}
}  // namespace

std::vector<UiDrawItem> CollectDrawList(World& world)
{
    std::vector<UiDrawItem> items;
    CollectDrawList(world, items);
    return items;
}

void CollectDrawList(World& world, std::vector<UiDrawItem>& items)
{
    UiSystem* system = world.FindSystem<UiSystem>();
    if (!system)
    {
        items.clear();
        return;
    }
    // Items below `count` are this frame's; the ones past it are spare storage until the end.
    size_t count = 0;
    // Layout first so that the list shows this frame's state, whatever ran since the last pass.
    system->UpdateLayout();
    detail::WalkGraphics(*system,
                         [&](const detail::GraphicVisit& v)
                         {
                             if (!v.drawn)
                                 return;
                             const Color c = v.graphic->color();
                             const Color tint = v.graphic->canvasRendererColor();
                             if (count == items.size())
                                 items.emplace_back();
                             UiDrawItem& item = items[count];
                             ResetKeepingBuffers(item);
                             item.color =
                                 Color(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a * v.groupAlpha);
                             if (item.color.a <= 0.0f)
                                 return;
                             item.rect = v.screenRect;
                             // A graphic scaled to nothing (a control popped down by its animation) shows
                             // nothing; without this its text, which keeps its font size, would still be
                             // drawn.
                             if (item.rect.width < 0.5f || item.rect.height < 0.5f)
                                 return;
                             item.clipped = v.clipped;
                             item.clipRect = v.clipRect;
                             if (v.clipped)
                             {
                                 const float x0 = std::max(item.rect.xMin(), v.clipRect.xMin());
                                 const float x1 = std::min(item.rect.xMax(), v.clipRect.xMax());
                                 const float y0 = std::max(item.rect.yMin(), v.clipRect.yMin());
                                 const float y1 = std::min(item.rect.yMax(), v.clipRect.yMax());
                                 if (x1 <= x0 || y1 <= y0)
                                     return;
                             }
                             item.sortingOrder = v.sortingOrder;
                             item.object = Handle<GameObject>(&v.graphic->gameObject());
                             if (!v.graphic->FillDrawItem(item, v.layer->scaleFactor()))
                                 return;
                             ++count;
                         });
    items.resize(count);
}

}  // namespace engine::ui
