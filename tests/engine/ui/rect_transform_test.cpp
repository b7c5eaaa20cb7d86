// Rectangles from anchors, pivots and sizes, worked out by hand on a 1080 x 1920 canvas whose
// rectangle is the screen (one unit per pixel).
#include "ui_test_fixture.h"

namespace engine::test
{
namespace
{
class RectTransformTest : public UiFixture
{
};

void ExpectRect(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

TEST_F(RectTransformTest, AnchorsPivotsAndStretch)
{
    GameObject* canvas = MakeCanvas();
    ExpectRect(Rt(canvas)->rect(), Rect(-540, -960, 1080, 1920));

    struct Case
    {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, position, sizeDelta;
        Rect local, screen;
    };
    const Case cases[] = {
        // Centre anchors: the pivot sits at the canvas centre plus the anchored position.
        {"centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {200, 100},
         Rect(-100, -50, 200, 100),
         Rect(540, 960, 200, 100)},
        // Top-left anchor and pivot: placed down and right from the top-left corner.
        {"top-left",
         {0, 1},
         {0, 1},
         {0, 1},
         {10, -10},
         {100, 50},
         Rect(0, -50, 100, 50),
         Rect(10, 1860, 100, 50)},
        // Stretch with insets of 10 left, 30 right, 20 bottom, 40 top (size delta -40, -60,
        // anchored position (-10, -10) for a centred pivot).
        {"stretch",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-10, -10},
         {-40, -60},
         Rect(-520, -930, 1040, 1860),
         Rect(10, 20, 1040, 1860)},
        // Bottom-right anchor with the pivot at the rectangle's right edge.
        {"bottom-right",
         {1, 0},
         {1, 0},
         {1, 0},
         {-5, 5},
         {50, 50},
         Rect(-50, 0, 50, 50),
         Rect(1025, 5, 50, 50)},
        // Horizontal stretch along the top edge, 80 high.
        {"top bar",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 0},
         {0, 80},
         Rect(-540, -80, 1080, 80),
         Rect(0, 1840, 1080, 80)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* go = MakeRect(c.name, canvas, c.anchorMin, c.anchorMax, c.pivot, c.position, c.sizeDelta);
        ExpectRect(Rt(go)->rect(), c.local);
        ExpectRect(Rt(go)->ScreenRect(), c.screen);
    }
}

TEST_F(RectTransformTest, OffsetsRoundTripAndMoveTheRightEdges)
{
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeRect("r", canvas, {0, 0}, {1, 1}, {0.25f, 0.75f}, {0, 0}, {0, 0});
    RectTransform* rt = Rt(go);
    rt->SetOffsetMin({10, 20});
    rt->SetOffsetMax({-30, -40});
    EXPECT_EQ(rt->offsetMin(), Vector2(10, 20));
    EXPECT_EQ(rt->offsetMax(), Vector2(-30, -40));
    ExpectRect(rt->ScreenRect(), Rect(10, 20, 1040, 1860));
}

TEST_F(RectTransformTest, ChildFollowsParentResizeAndTransformSyncs)
{
    GameObject* canvas = MakeCanvas();
    GameObject* parent =
        MakeRect("parent", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {200, 100});
    // Stretched with the pivot at its lower-left: inset only on the right and top.
    GameObject* child = MakeRect("child", parent, {0, 0}, {1, 1}, {0, 0}, {0, 0}, {-20, -20});
    ExpectRect(Rt(child)->ScreenRect(), Rect(540, 960, 180, 80));

    Rt(parent)->SetSizeDelta({400, 200});
    // On demand: no frame needed for the rectangle itself.
    ExpectRect(Rt(child)->ScreenRect(), Rect(440, 910, 380, 180));
    std::array<Vector3, 4> corners;
    Rt(child)->GetWorldCorners(corners);
    EXPECT_EQ(corners[0], Vector3(440, 910, 0));
    EXPECT_EQ(corners[2], Vector3(820, 1090, 0));
    // The plain transform catches up in the UI pass of the next frame.
    Frame();
    EXPECT_EQ(child->transform().position(), Vector3(440, 910, 0));
}

TEST_F(RectTransformTest, WritingLocalPositionMovesTheAnchoredPosition)
{
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeRect("r", canvas, {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {50, 50});
    // Local space of the canvas has its origin at the centre of the screen.
    EXPECT_EQ(go->transform().localPosition(), Vector3(-440, -860, 0));
    go->transform().SetLocalPosition({-400, -800, 0});
    EXPECT_EQ(Rt(go)->anchoredPosition(), Vector2(140, 160));
    // Other transform changes leave the anchored position alone.
    go->transform().SetLocalScale({2, 2, 1});
    EXPECT_EQ(Rt(go)->anchoredPosition(), Vector2(140, 160));
    ExpectRect(Rt(go)->ScreenRect(), Rect(140 - 50, 160 - 50, 100, 100));
}

TEST_F(RectTransformTest, ContainsScreenPointHonoursRotation)
{
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeRect("r", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 20});
    EXPECT_TRUE(Rt(go)->ContainsScreenPoint({540 + 150, 960}));
    go->transform().SetLocalRotation(Quaternion::Euler(0, 0, 90));
    EXPECT_FALSE(Rt(go)->ContainsScreenPoint({540 + 150, 960}));
    EXPECT_TRUE(Rt(go)->ContainsScreenPoint({540, 960 + 150}));
}

}  // namespace
}  // namespace engine::test

namespace engine::test
{
namespace
{
// The root canvas is remembered between calls: reparenting, a canvas added on the way and a
// canvas destroyed must each show at once.
TEST_F(RectTransformTest, RootCanvasFollowsReparentingAndCanvasChanges)
{
    GameObject* first = MakeCanvas("First");
    GameObject* second = MakeCanvas("Second");
    GameObject* panel = MakeBox("Panel", first, 0, 0, 100, 100);
    GameObject* leaf = MakeBox("Leaf", panel, 0, 0, 10, 10);
    EXPECT_EQ(Rt(leaf)->rootCanvas(), first->GetComponent<Canvas>());

    Rt(panel)->SetParent(Rt(second), false);
    EXPECT_EQ(Rt(leaf)->rootCanvas(), second->GetComponent<Canvas>());

    // A canvas on a new top: the topmost canvas is the root.
    GameObject* top = MakeCanvas("Top");
    Rt(second)->SetParent(Rt(top), false);
    EXPECT_EQ(Rt(leaf)->rootCanvas(), top->GetComponent<Canvas>());

    DestroyImmediate(top->GetComponent<Canvas>());
    EXPECT_EQ(Rt(leaf)->rootCanvas(), second->GetComponent<Canvas>());

    Rt(panel)->SetParent(nullptr, false);
    EXPECT_EQ(Rt(leaf)->rootCanvas(), nullptr);
    panel->AddComponent<Canvas>();
    EXPECT_EQ(Rt(leaf)->rootCanvas(), panel->GetComponent<Canvas>());
}

// The parent rectangle is remembered per hierarchy state: a stretched child must follow each
// reparenting, to a rectangle, to a plain transform and to no parent.
TEST_F(RectTransformTest, StretchedChildFollowsReparenting)
{
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* small = MakeBox("Small", canvas, 0, 0, 100, 50);
    GameObject* large = MakeBox("Large", canvas, 200, 300, 400, 200);
    GameObject* child = MakeRect("Child", small, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-10, -10});
    EXPECT_EQ(Rt(child)->rect().size(), Vector2(90, 40));

    Rt(child)->SetParent(Rt(large), false);
    EXPECT_EQ(Rt(child)->rect().size(), Vector2(390, 190));
    EXPECT_EQ(Rt(child)->CanvasRect(), Rect(205, 305, 390, 190));

    GameObject* plain = world().CreateGameObject("Plain");
    Rt(child)->SetParent(&plain->transform(), false);
    EXPECT_EQ(Rt(child)->rect().size(), Vector2(-10, -10));
    Rt(child)->SetParent(Rt(small), false);
    EXPECT_EQ(Rt(child)->rect().size(), Vector2(90, 40));
    Rt(child)->SetParent(nullptr, false);
    EXPECT_EQ(Rt(child)->rect().size(), Vector2(-10, -10));
}
}  // namespace
}  // namespace engine::test
