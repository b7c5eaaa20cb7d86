// Per-frame UI costs on a debug-menu-sized hierarchy: layout, draw list, hit test.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/runtime/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_draw_list.h"

namespace
{
using namespace engine;

// Creates an object whose transform is a RectTransform. The replacement comes before parenting, so
// the link to the parent is made on the transform that stays. A null parent leaves the object at
// the root.
GameObject* RectObject(World& world, const char* name, GameObject* parent)
{
    GameObject* go = world.CreateGameObject(name);
    go->ReplaceTransform(std::make_unique<RectTransform>());
    if (parent)
        go->transform().SetParent(&parent->transform(), false);
    return go;
}

// A canvas holding a masked viewport with a 4-column grid of `cells` buttons, each with a label.
void BuildMenu(World& world, int cells)
{
    // The nesting is Canvas, Viewport, Content, then one Button per cell with its Label inside.
    // Only the number of cells varies between runs, so differences in time come from the grid's
    // contents.
    GameObject* canvas = RectObject(world, "Canvas", nullptr);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    GameObject* viewport = RectObject(world, "Viewport", canvas);
    // The cast succeeds because RectObject has just given the viewport a RectTransform; an object
    // made with plain CreateGameObject would not do here.
    auto* vrt = dynamic_cast<RectTransform*>(&viewport->transform());
    vrt->SetAnchorMin({0, 0});
    vrt->SetAnchorMax({1, 1});
    vrt->SetSizeDelta({-100, -400});
    viewport->AddComponent<Image>();
    viewport->AddComponent<RectMask2D>();
    GameObject* content = RectObject(world, "Content", viewport);
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({240, 120});
    grid->SetSpacing({10, 10});
    // With four columns, 200 cells make 50 rows, which need 50 * 120 + 49 * 10 = 6,490 units of
    // height before any padding. The fitter below takes the content's height from that preferred
    // size.
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    grid->SetConstraintCount(4);
    content->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    for (int i = 0; i < cells; ++i)
    {
        GameObject* cell = RectObject(world, "Button", content);
        cell->AddComponent<Image>();
        cell->AddComponent<Button>();
        GameObject* label = RectObject(world, "Label", cell);
        auto* text = label->AddComponent<Text>();
        text->SetText("<b>Item</b> " + std::to_string(i));
        // Keeps the labels out of the hit test, leaving the button's Image as the target in each
        // cell.
        text->SetRaycastTarget(false);
    }
    GameObject* es = world.CreateGameObject("EventSystem");
    es->AddComponent<EventSystem>();
}

void BM_LayoutPass(benchmark::State& state)
{
    RegisterUiTypes();
    World world;
    BuildMenu(world, static_cast<int>(state.range(0)));
    UiSystem& ui = world.GetSystem<UiSystem>();
    // Nothing changes between iterations, so after the first one this times a layout pass over a
    // menu that is already laid out.
    for (auto _ : state)
        ui.UpdateLayout();
}
BENCHMARK(BM_LayoutPass)->Arg(200)->Arg(800)->Arg(1600);

void BM_CollectDrawList(benchmark::State& state)
{
    RegisterUiTypes();
    World world;
    BuildMenu(world, static_cast<int>(state.range(0)));
    // Kept from frame to frame, as the hosts keep theirs.
    std::vector<UiDrawItem> items;
    for (auto _ : state)
    {
        ui::CollectDrawList(world, items);
        benchmark::DoNotOptimize(items.data());
    }
}
BENCHMARK(BM_CollectDrawList)->Arg(200)->Arg(800)->Arg(1600);

void BM_RaycastAll(benchmark::State& state)
{
    RegisterUiTypes();
    World world;
    BuildMenu(world, static_cast<int>(state.range(0)));
    UiSystem& ui = world.GetSystem<UiSystem>();
    // The loop below never runs layout itself, so the rectangles are placed once here, outside the
    // timing, before they are tested.
    ui.UpdateLayout();
    // Declared outside the loop so that its storage can be reused from one query to the next.
    std::vector<RaycastResult> hits;
    for (auto _ : state)
    {
        ui.RaycastAll({540, 1200}, hits);
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_RaycastAll)->Arg(200)->Arg(800)->Arg(1600);

// A whole headless frame with a tap in progress (layout twice, pointer delivery, updates).
void BM_FrameWithPointer(benchmark::State& state)
{
    RegisterUiTypes();
    World world;
    BuildMenu(world, static_cast<int>(state.range(0)));
    // Press and release alternate, beginning with a press: the first iteration queues Down, the
    // second Up. One tap therefore spans two frames, and the reported time averages both kinds.
    bool down = false;
    for (auto _ : state)
    {
        world.input().QueuePointer(down ? PointerAction::Up : PointerAction::Down, {540, 1200});
        down = !down;
        // The fixed step makes simulated time advance equally per iteration, however fast the
        // machine runs the frame.
        world.RunFrame(1.0 / 60.0);
    }
}
BENCHMARK(BM_FrameWithPointer)->Arg(200)->Arg(800)->Arg(1600);

// The same frame as a window host runs it: the draw list collected after the frame.
void BM_FrameWithPointerAndDrawList(benchmark::State& state)
{
    RegisterUiTypes();
    World world;
    BuildMenu(world, static_cast<int>(state.range(0)));
    std::vector<UiDrawItem> items;
    // Uses the same alternation and tap position as BM_FrameWithPointer, so the difference between
    // the two results is the cost of collecting the draw list.
    bool down = false;
    for (auto _ : state)
    {
        world.input().QueuePointer(down ? PointerAction::Up : PointerAction::Down, {540, 1200});
        down = !down;
        world.RunFrame(1.0 / 60.0);
        ui::CollectDrawList(world, items);
        benchmark::DoNotOptimize(items.data());
    }
}
BENCHMARK(BM_FrameWithPointerAndDrawList)->Arg(200)->Arg(800)->Arg(1600);

}  // namespace
