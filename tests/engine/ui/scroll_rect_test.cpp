// Dragging a scroll view: content follows the pointer on enabled axes, stays clamped to the
// viewport, and the normalised position reports where it is.
#include "engine/ui/scroll_rect.h"

#include "engine/ui/selectable.h"
#include "ui_test_fixture.h"

namespace engine::test
{
namespace
{
class ScrollRectTest : public UiFixture
{
protected:
    ScrollRectTest()
    {
        MakeEventSystem();
        GameObject* canvas = MakeCanvas();
        m_view = MakeImageBox("view", canvas, 100, 100, 200, 200);
        m_view->AddComponent<RectMask2D>();
        // 600 high, its top edge on the viewport's top edge.
        m_content = MakeRect("content", m_view, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 600});
        m_scroll = m_view->AddComponent<ScrollRect>();
        m_scroll->SetContent(Rt(m_content));
        m_scroll->SetHorizontal(false);
        m_scroll->SetMovementType(ScrollRect::MovementType::Clamped);
        m_scroll->SetInertia(false);
        m_button = MakeImageBox("item", m_content, 0, 500, 200, 100)->AddComponent<Button>();
    }

    void Drag(Vector2 from, Vector2 to)
    {
        Down(from);
        Frame();
        Move(to);
        Frame();
        Up(to);
        Frame();
    }

    GameObject* m_view;
    GameObject* m_content;
    ScrollRect* m_scroll;
    Button* m_button;
};

TEST_F(ScrollRectTest, DragMovesClampsAndCancelsTheButtonClick)
{
    int clicks = 0;
    m_button->onClick().AddListener([&] { ++clicks; });
    EXPECT_FLOAT_EQ(m_scroll->verticalNormalizedPosition(), 1.0f);

    Drag({200, 250}, {230, 350});  // starts on the button
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(Rt(m_content)->anchoredPosition(), Vector2(0, 100));
    EXPECT_NEAR(m_scroll->verticalNormalizedPosition(), 0.75f, 1e-5f);

    // Far past the end: clamped so the content's bottom stays on the viewport's bottom.
    Drag({200, 150}, {200, 1150});
    EXPECT_EQ(Rt(m_content)->anchoredPosition(), Vector2(0, 400));
    EXPECT_NEAR(m_scroll->verticalNormalizedPosition(), 0.0f, 1e-5f);

    m_scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(Rt(m_content)->anchoredPosition().y, 200.0f, 1e-4f);

    // A tap on the button still clicks it.
    m_scroll->SetVerticalNormalizedPosition(1.0f);
    Tap({200, 250});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace engine::test
