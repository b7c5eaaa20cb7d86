// The draw list: order across canvases and siblings, group alpha, tints, clipping and the
// text and image details renderers need.
#include "engine/ui/ui_draw_list.h"

#include "engine/ui/scroll_rect.h"
#include "ui_test_fixture.h"

namespace engine::test
{
namespace
{
class DrawListTest : public UiFixture
{
protected:
    // Half-size screen: one reference unit is half a pixel.
    DrawListTest() : UiFixture(540, 960) {}

    static std::vector<std::string> Names(const std::vector<UiDrawItem>& items)
    {
        std::vector<std::string> out;
        for (const auto& i : items)
            out.push_back(i.object->name());
        return out;
    }
};

TEST_F(DrawListTest, OrderAlphaAndKinds)
{
    GameObject* main = MakeCanvas("main", 0, true);
    GameObject* back = MakeCanvas("back", -1, true);
    GameObject* a = MakeImageBox("a", main, 0, 0, 200, 100);
    a->GetComponent<Image>()->SetColor(Color(1, 0, 0, 0.8f));
    GameObject* panel = MakeBox("panel", main, 0, 0, 10, 10);
    panel->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    GameObject* b = MakeBox("b", panel, 0, 0, 400, 100);
    auto* text = b->AddComponent<Text>();
    text->SetText("<color=#00FF00>Score</color> 10");
    text->SetFontSize(40);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetFontStyle(FontStyle::Bold);
    GameObject* c = MakeImageBox("c", main, 100, 100, 50, 50);
    auto* image = c->GetComponent<Image>();
    image->SetSprite(Sprite::Builtin("ring"));
    image->SetType(ImageType::Filled);
    image->SetFillAmount(0.25f);
    image->SetFillMethod(FillMethod::Radial360);
    MakeImageBox("d", back, 0, 0, 10, 10);
    GameObject* hidden = MakeImageBox("hidden", main, 0, 0, 10, 10);
    hidden->GetComponent<Image>()->SetColor(Color(1, 1, 1, 0));

    const auto items = ui::CollectDrawList(world());
    ASSERT_EQ(Names(items), (std::vector<std::string>{"d", "a", "b", "c"}));
    EXPECT_EQ(items[0].sortingOrder, -1);

    const UiDrawItem& ia = items[1];
    EXPECT_EQ(ia.kind, UiDrawKind::SolidRect);
    EXPECT_EQ(ia.rect, Rect(0, 0, 100, 50));
    EXPECT_FLOAT_EQ(ia.color.a, 0.8f);

    const UiDrawItem& ib = items[2];
    EXPECT_EQ(ib.kind, UiDrawKind::Text);
    EXPECT_EQ(ib.text, "Score 10");
    EXPECT_FLOAT_EQ(ib.fontSize, 20.0f);
    EXPECT_EQ(ib.alignment, TextAnchor::MiddleCenter);
    EXPECT_TRUE(ib.bold);
    EXPECT_FLOAT_EQ(ib.color.a, 0.5f);

    const UiDrawItem& ic = items[3];
    EXPECT_EQ(ic.kind, UiDrawKind::Image);
    EXPECT_EQ(ic.sprite, "builtin:ring");
    EXPECT_EQ(ic.imageType, ImageType::Filled);
    EXPECT_EQ(ic.fillMethod, FillMethod::Radial360);
    EXPECT_FLOAT_EQ(ic.fillAmount, 0.25f);
    EXPECT_EQ(ic.rect, Rect(50, 50, 25, 25));
    EXPECT_FALSE(ic.clipped);
}

TEST_F(DrawListTest, MasksClipAndHideTheirGraphic)
{
    GameObject* canvas = MakeCanvas("main", 0, true);
    GameObject* viewport = MakeImageBox("viewport", canvas, 0, 0, 200, 200);
    viewport->AddComponent<Mask>()->SetShowMaskGraphic(false);
    MakeImageBox("inside", viewport, 0, 100, 200, 400);
    MakeImageBox("outside", viewport, 0, 300, 100, 100);
    const auto items = ui::CollectDrawList(world());
    ASSERT_EQ(Names(items), (std::vector<std::string>{"inside"}));
    EXPECT_TRUE(items[0].clipped);
    EXPECT_EQ(items[0].clipRect, Rect(0, 0, 100, 100));
    EXPECT_EQ(items[0].rect, Rect(0, 50, 100, 200));
}

TEST_F(DrawListTest, TintAndToggleFadeMultiplyTheColour)
{
    GameObject* canvas = MakeCanvas("main", 0, true);
    auto* image = MakeImageBox("i", canvas, 0, 0, 10, 10)->GetComponent<Image>();
    image->SetColor(Color(1, 0.5f, 1, 1));
    image->SetCanvasRendererColor(Color(0.5f, 0.5f, 0.5f, 0.5f));
    auto items = ui::CollectDrawList(world());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].color.g, 0.25f);
    EXPECT_FLOAT_EQ(items[0].color.a, 0.5f);
    image->CrossFadeAlpha(0.0f);
    EXPECT_TRUE(ui::CollectDrawList(world()).empty());
}

}  // namespace
}  // namespace engine::test
