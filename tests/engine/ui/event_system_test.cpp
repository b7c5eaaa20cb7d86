// Hit tests (topmost target, raycast flags, groups, masks) and pointer event delivery.
#include "engine/ui/scroll_rect.h"
#include "ui_test_fixture.h"

namespace engine::test
{
namespace
{
// Records the pointer events its object receives.
class EventRecorder : public Component,
                      public IPointerDownHandler,
                      public IPointerUpHandler,
                      public IPointerClickHandler,
                      public IBeginDragHandler,
                      public IDragHandler,
                      public IEndDragHandler
{
public:
    // Names in the order of arrival. Tests clear the list between gestures to compare one gesture
    // at a time.
    std::vector<std::string> events;
    // Holds the latest drag's delta alone; each drag overwrites the one before.
    Vector2 lastDelta;
    void OnPointerDown(PointerEventData&) override { events.push_back("down"); }
    void OnPointerUp(PointerEventData&) override { events.push_back("up"); }
    void OnPointerClick(PointerEventData&) override { events.push_back("click"); }
    void OnBeginDrag(PointerEventData&) override { events.push_back("begin"); }
    void OnDrag(PointerEventData& e) override
    {
        events.push_back("drag");
        lastDelta = e.delta;
    }
    void OnEndDrag(PointerEventData&) override { events.push_back("end"); }
};

using Names = std::vector<std::string>;

class EventSystemTest : public UiFixture
{
};

TEST_F(EventSystemTest, TopmostBySiblingOrderAndRaycastTarget)
{
    GameObject* canvas = MakeCanvas();
    GameObject* back = MakeImageBox("back", canvas, 100, 100, 300, 300);
    GameObject* front = MakeImageBox("front", canvas, 200, 200, 300, 300);
    GameObject* child = MakeImageBox("child", back, 0, 0, 50, 50);  // canvas (0..50) of back's space
    (void)child;
    // On both axes back covers 100 to 400 and front 200 to 500, so the point lies in both. Names
    // are listed topmost first.
    EXPECT_EQ(HitNames({250, 250}), (Names{"front", "back"}));
    EXPECT_EQ(HitNames({160, 160}), (Names{"back"}));
    // The child covers 100 to 150 on the canvas, so 160 missed it and 120 hits it. A child lies
    // above its parent.
    EXPECT_EQ(HitNames({120, 120}), (Names{"child", "back"}));
    EXPECT_EQ(HitNames({10, 10}), Names{});
    // Later siblings are on top: moving "back" last puts it (and its children) over "front".
    back->transform().SetAsLastSibling();
    EXPECT_EQ(HitNames({250, 250}), (Names{"back", "front"}));
    // The image stays active but no longer takes part in hit tests, so front is the only one left.
    back->GetComponent<Image>()->SetRaycastTarget(false);
    EXPECT_EQ(HitNames({250, 250}), (Names{"front"}));
    front->SetActive(false);
    EXPECT_EQ(HitNames({250, 250}), Names{});
}

TEST_F(EventSystemTest, HigherSortingOrderWinsWhateverTheCreationOrder)
{
    // The canvas with the higher order is created first, so neither order of creation nor its
    // reverse can explain both results in this test.
    GameObject* top = MakeCanvas("top", 5);
    GameObject* bottom = MakeCanvas("bottom", 0);
    MakeImageBox("onTop", top, 0, 0, 100, 100);
    MakeImageBox("below", bottom, 0, 0, 100, 100);
    EXPECT_EQ(HitNames({50, 50}), (Names{"onTop", "below"}));
    // The order can change after creation: -1 now sorts below the other canvas's 0, and the list
    // turns round.
    top->GetComponent<Canvas>()->SetSortingOrder(-1);
    EXPECT_EQ(HitNames({50, 50}), (Names{"below", "onTop"}));
    bottom->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(HitNames({50, 50}), (Names{"onTop"}));
}

TEST_F(EventSystemTest, CanvasGroupsBlockRaycastsButAlphaDoesNot)
{
    GameObject* canvas = MakeCanvas();
    MakeImageBox("under", canvas, 0, 0, 100, 100);
    GameObject* panel = MakeBox("panel", canvas, 0, 0, 100, 100);
    MakeImageBox("over", panel, 0, 0, 100, 100);
    auto* group = panel->AddComponent<CanvasGroup>();
    // At alpha 0 the image cannot be seen, yet it still takes hits. Only the raycast flag below
    // lets the pointer through to "under".
    group->SetAlpha(0.0f);
    EXPECT_EQ(HitNames({50, 50}), (Names{"over", "under"}));
    group->SetBlocksRaycasts(false);
    EXPECT_EQ(HitNames({50, 50}), (Names{"under"}));
}

TEST_F(EventSystemTest, MasksClipHitsToTheViewport)
{
    GameObject* canvas = MakeCanvas();
    for (bool rectMask : {true, false})
    {
        SCOPED_TRACE(rectMask ? "RectMask2D" : "Mask");
        GameObject* viewport = MakeBox("viewport", canvas, 0, 0, 100, 100);
        if (rectMask)
            viewport->AddComponent<RectMask2D>();
        else
            viewport->AddComponent<Mask>();
        MakeImageBox("item", viewport, 0, 50, 100, 200);  // sticks out above the viewport
        // The item covers y from 50 to 250 and the viewport 0 to 100. Height 75 is inside both,
        // while 200 is inside the item but outside the mask.
        EXPECT_EQ(HitNames({50, 75}), (Names{"item"}));
        EXPECT_EQ(HitNames({50, 200}), Names{});
        // Removed at once, without waiting for a frame, so the second pass does not hit the first
        // pass's item.
        DestroyImmediate(viewport);
    }
}

TEST_F(EventSystemTest, ClickNeedsDownAndUpOnTheSameObject)
{
    MakeEventSystem();
    GameObject* canvas = MakeCanvas();
    auto* a = MakeImageBox("a", canvas, 0, 0, 100, 100)->AddComponent<EventRecorder>();
    auto* b = MakeImageBox("b", canvas, 200, 0, 100, 100)->AddComponent<EventRecorder>();

    Tap({50, 50});
    EXPECT_EQ(a->events, (Names{"down", "up", "click"}));

    // Down and up within one frame still clicks.
    a->events.clear();
    // No Frame runs between the two calls, so the press must be noticed although the pointer is
    // already up again when the frame starts.
    Down({50, 50});
    Up({50, 50});
    Frame();
    EXPECT_EQ(a->events, (Names{"down", "up", "click"}));

    // Moving off before release cancels the click; the pressed object still gets its up.
    a->events.clear();
    Down({50, 50});
    Frame();
    // A move of 200 pixels also passes the drag threshold, so a drag begins on a and stays with it
    // while the pointer is over b.
    Move({250, 50});
    Frame();
    Up({250, 50});
    Frame();
    EXPECT_EQ(a->events, (Names{"down", "begin", "drag", "up", "end"}));
    // The press did not start on b, so the release over it brings no event at all.
    EXPECT_EQ(b->events, Names{});
}

TEST_F(EventSystemTest, HandlersAreFoundOnParentsAndDragsPassDeltas)
{
    MakeEventSystem();
    GameObject* canvas = MakeCanvas();
    GameObject* parent = MakeBox("parent", canvas, 0, 0, 400, 400);
    auto* rec = parent->AddComponent<EventRecorder>();
    // The leaf is what the pointer hits, but it has no handlers, so events go up to the parent.
    // The parent has no image of its own to be hit.
    MakeImageBox("leaf", parent, 0, 0, 400, 400);

    Down({100, 100});
    Frame();
    Move({105, 100});  // under the 10 pixel threshold
    Frame();
    EXPECT_EQ(rec->events, (Names{"down"}));
    Move({130, 120});
    Frame();
    EXPECT_EQ(rec->events, (Names{"down", "begin", "drag"}));
    // Measured from the last position, (105, 100), and not from the press at (100, 100), which
    // would give (30, 20).
    EXPECT_EQ(rec->lastDelta, Vector2(25, 20));
    Up({130, 120});
    Frame();
    // The drag target is the pressed object too, so the release over it still clicks.
    EXPECT_EQ(rec->events, (Names{"down", "begin", "drag", "up", "click", "end"}));
}

TEST_F(EventSystemTest, NoEventSystemNoEventsAndRawPointerStaysVisible)
{
    GameObject* canvas = MakeCanvas();
    auto* rec = MakeImageBox("a", canvas, 0, 0, 100, 100)->AddComponent<EventRecorder>();
    // The box and its recorder are ready, but without an event system the tap goes nowhere. The
    // same press is delivered once one has been made.
    Tap({50, 50});
    EXPECT_TRUE(rec->events.empty());

    MakeEventSystem();
    Down({50, 50});
    Frame();
    EXPECT_EQ(rec->events, (Names{"down"}));
    // The UI does not swallow the pointer.
    EXPECT_TRUE(Input::GetMouseButtonDown());
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_TRUE(EventSystem::current()->IsPointerOverGameObject());
    Up({50, 50});
    Frame();
    // The box ends at 100 on both axes, so at (500, 500) there is nothing under the pointer.
    Move({500, 500});
    Frame();
    EXPECT_FALSE(EventSystem::current()->IsPointerOverGameObject());
}

TEST_F(EventSystemTest, SecondFingerGetsItsOwnPress)
{
    MakeEventSystem();
    GameObject* canvas = MakeCanvas();
    auto* a = MakeImageBox("a", canvas, 0, 0, 100, 100)->AddComponent<EventRecorder>();
    auto* b = MakeImageBox("b", canvas, 200, 0, 100, 100)->AddComponent<EventRecorder>();
    // The second argument tells the fingers apart. Finger 1 taps b while finger 0 stays down on a,
    // so the two presses must be kept separately.
    Down({50, 50}, 0);
    Down({250, 50}, 1);
    Frame();
    Up({250, 50}, 1);
    Frame();
    // Finger 0 is never lifted, so the other finger's release must not give a an up or a click.
    EXPECT_EQ(a->events, (Names{"down"}));
    EXPECT_EQ(b->events, (Names{"down", "up", "click"}));
    // Asks about finger 0 alone, which still rests on a.
    EXPECT_TRUE(world().GetSystem<UiSystem>().IsPointerOverGameObject(0));
}

}  // namespace
}  // namespace engine::test
