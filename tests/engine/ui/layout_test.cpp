// Layout groups and size fitters, positions worked out by hand inside a 400 x 300 container
// whose lower-left corner is at (100, 200) of the canvas.
#include "engine/ui/layout.h"

#include "ui_test_fixture.h"

namespace engine::test
{
namespace
{
// Runs the layout pass over small trees of boxes and compares where the children end up with sums
// done by hand. Each test adds a group or fitter, most often to the shared container, fills it,
// calls Frame() so that the pass runs, and then reads the rectangles. FromTopLeft turns canvas
// coordinates, which grow upwards, into distances from the top, so expected values follow the
// order in which the groups place things. Later steps change the same tree and call Frame() again
// before the next check.
class LayoutTest : public UiFixture
{
protected:
    LayoutTest()
    {
        m_canvas = MakeCanvas();
        m_container = MakeBox("container", m_canvas, 100, 200, 400, 300);
    }

    // The child's rectangle relative to the container's top-left corner: (left, top, w, h).
    Rect FromTopLeft(GameObject* child)
    {
        const Rect c = Rt(m_container)->CanvasRect();
        const Rect r = Rt(child)->CanvasRect();
        // Canvas y grows upwards, so the distance from the top is the difference of the upper
        // edges. A box 10 high standing 7 above the container's floor has its upper edge at 17,
        // which gives 300 - 17 = 283.
        return {r.x - c.x, c.yMax() - r.yMax(), r.width, r.height};
    }

    GameObject* m_canvas;
    GameObject* m_container;
};

void ExpectRect(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

TEST_F(LayoutTest, VerticalGroupStacksWithPaddingSpacingAndAlignment)
{
    auto* group = m_container->AddComponent<VerticalLayoutGroup>();
    group->SetPadding({10, 0, 20, 0});
    group->SetSpacing(5);
    // With control and expansion off on both axes the boxes keep their own sizes, so only the
    // positions are under test.
    group->SetChildControlWidth(false);
    group->SetChildControlHeight(false);
    group->SetChildForceExpandWidth(false);
    group->SetChildForceExpandHeight(false);
    GameObject* a = MakeBox("a", m_container, 0, 0, 50, 40);
    GameObject* b = MakeBox("b", m_container, 0, 0, 50, 60);
    GameObject* ignored = MakeBox("ignored", m_container, 7, 7, 10, 10);
    ignored->AddComponent<LayoutElement>()->SetIgnoreLayout(true);
    Frame();
    ExpectRect(FromTopLeft(a), Rect(10, 20, 50, 40));
    // 20 of top padding, 40 for a and 5 of spacing put b's top at 65.
    ExpectRect(FromTopLeft(b), Rect(10, 65, 50, 60));
    ExpectRect(FromTopLeft(ignored), Rect(7, 300 - 17, 10, 10));

    // Centred: across, 10 + (400 - 60) / 2; along, 20 + (300 - 125) / 2.
    group->SetChildAlignment(TextAnchor::MiddleCenter);
    Frame();
    // The 125 is the top padding of 20 plus 40 + 5 + 60; the 60 across is the left padding of 10
    // plus a width of 50.
    ExpectRect(FromTopLeft(a), Rect(180, 107.5f, 50, 40));

    // Inactive children take no room.
    a->SetActive(false);
    Frame();
    // Only 20 of padding and b's 60 remain, 80 in all: the spacing goes with the hidden child, and
    // b's top lands at 130.
    ExpectRect(FromTopLeft(b), Rect(180, 20 + (300 - 80) / 2.0f, 50, 60));
}

TEST_F(LayoutTest, VerticalGroupExpandsControlledChildren)
{
    // Control and expansion are not set here, so the expected sizes count on the group starting
    // with them on.
    auto* group = m_container->AddComponent<VerticalLayoutGroup>();
    group->SetPadding({10, 10, 20, 0});
    group->SetSpacing(5);
    GameObject* a = MakeBox("a", m_container, 0, 0, 1, 1);
    GameObject* b = MakeBox("b", m_container, 0, 0, 1, 1);
    b->AddComponent<LayoutElement>()->SetPreferredHeight(100);
    Frame();
    // Preferred heights 0 and 100; the 175 left over is shared equally by flexible weight 1 each.
    ExpectRect(FromTopLeft(a), Rect(10, 20, 380, 87.5f));
    // 300 less 20 of padding and 5 of spacing leaves 275; taking off the preferred 100 leaves the
    // 175. So b gets 100 + 87.5 and starts at 20 + 87.5 + 5 = 112.5.
    ExpectRect(FromTopLeft(b), Rect(10, 112.5f, 380, 187.5f));
}

TEST_F(LayoutTest, GridFillsRowsAndFitterSizesTheContent)
{
    auto* grid = m_container->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({100, 50});
    grid->SetSpacing({10, 5});
    grid->SetPadding({5, 0, 5, 0});
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    grid->SetConstraintCount(3);
    std::vector<GameObject*> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(MakeBox("cell" + std::to_string(i), m_container, 0, 0, 10, 10));
    Frame();
    ExpectRect(FromTopLeft(cells[0]), Rect(5, 5, 100, 50));
    ExpectRect(FromTopLeft(cells[2]), Rect(225, 5, 100, 50));
    // Index 4 is the second row and second column: 5 + 110 across, 5 + 55 down.
    ExpectRect(FromTopLeft(cells[4]), Rect(115, 60, 100, 50));

    grid->SetStartCorner(GridLayoutGroup::Corner::UpperRight);
    Frame();
    // The three columns keep their place against the left padding and are filled from the right,
    // so cell 0 takes the third one at 5 + 2 * 110 = 225.
    ExpectRect(FromTopLeft(cells[0]), Rect(225, 5, 100, 50));

    // Two rows: 5 + 2 * 55 - 5 high.
    auto* fitter = m_container->AddComponent<ContentSizeFitter>();
    fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    Frame();
    EXPECT_NEAR(Rt(m_container)->rect().height, 110.0f, 1e-4f);
    MakeBox("cell5", m_container, 0, 0, 10, 10);
    // The sixth cell only completes the second row; the seventh opens a third, which makes the
    // height 5 + 3 * 55 - 5 = 165.
    MakeBox("cell6", m_container, 0, 0, 10, 10);
    Frame();
    EXPECT_NEAR(Rt(m_container)->rect().height, 165.0f, 1e-4f);
}

TEST_F(LayoutTest, FlexibleGridCountsColumnsFromTheWidth)
{
    auto* grid = m_container->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({100, 100});
    grid->SetSpacing({0, 0});
    // 400 wide: exactly four columns.
    std::vector<GameObject*> cells;
    for (int i = 0; i < 6; ++i)
        cells.push_back(MakeBox("cell" + std::to_string(i), m_container, 0, 0, 10, 10));
    Frame();
    ExpectRect(FromTopLeft(cells[3]), Rect(300, 0, 100, 100));
    // Index 3 still fits with its right edge exactly on the border at 400, so index 4 is the first
    // to wrap.
    ExpectRect(FromTopLeft(cells[4]), Rect(0, 100, 100, 100));
}

// The pass remembers each object's layout components and each text's measures between frames;
// changes made between frames must reach the next pass.
TEST_F(LayoutTest, ChangesBetweenPassesReachTheNextOne)
{
    auto* grid = m_container->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({100, 50});
    grid->SetSpacing({0, 0});
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    grid->SetConstraintCount(4);
    GameObject* first = MakeBox("first", m_container, 0, 0, 10, 10);
    GameObject* second = MakeBox("second", m_container, 0, 0, 10, 10);
    Frame();
    ExpectRect(FromTopLeft(second), Rect(100, 0, 100, 50));

    // Added after a pass has placed both boxes: a component list kept from that pass would leave
    // second at 100.
    first->AddComponent<LayoutElement>()->SetIgnoreLayout(true);
    Frame();
    ExpectRect(FromTopLeft(second), Rect(0, 0, 100, 50));

    // A text sized by a fitter: 0.55 em per character at 20 units.
    GameObject* label = MakeBox("label", m_canvas, 0, 0, 10, 10);
    auto* text = label->AddComponent<Text>();
    text->SetFontSize(20);
    text->SetText("<b>abcd</b>");
    label->AddComponent<ContentSizeFitter>()->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    Frame();
    EXPECT_NEAR(Rt(label)->rect().width, 44.0f, 1e-3f);
    text->SetText("<b>abcdefgh</b>");
    Frame();
    EXPECT_NEAR(Rt(label)->rect().width, 88.0f, 1e-3f);
    text->SetSupportRichText(false);
    Frame();
    // With rich text off the tags are measured too: 3 + 8 + 4 = 15 characters of 11 units.
    EXPECT_NEAR(Rt(label)->rect().width, 15 * 11.0f, 1e-3f);

    // Fitters under an inactive object wait; one added to an existing object joins the pass.
    GameObject* panel = MakeBox("panel", m_canvas, 0, 0, 10, 10);
    Rt(label)->SetParent(Rt(panel), false);
    panel->SetActive(false);
    text->SetText("ab");
    Frame();
    // The new text needs only 22, but the old width stays while the panel above is inactive.
    EXPECT_NEAR(Rt(label)->rect().width, 15 * 11.0f, 1e-3f);
    panel->SetActive(true);
    Frame();
    EXPECT_NEAR(Rt(label)->rect().width, 22.0f, 1e-3f);
    panel->AddComponent<Text>()->SetText("abc");
    panel->AddComponent<ContentSizeFitter>()->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    Frame();
    // No font size is set on this text, so the sum counts on a starting size of 14: 3 * 7.7 =
    // 23.1.
    EXPECT_NEAR(Rt(panel)->rect().width, 3 * 0.55f * 14, 1e-3f);
}

}  // namespace
}  // namespace engine::test
