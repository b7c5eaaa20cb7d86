// The draw list: order across canvases and siblings, group alpha, tints, clipping and the
// text and image details renderers need.
#include "engine/ui/ui_draw_list.h"

#include "engine/ui/scroll_rect.h"
#include "ui_test_fixture.h"

namespace engine::test
{
namespace
{
// Builds small canvases, asks ui::CollectDrawList for the items and checks their order, pixel
// rectangles, colours and text. Names turns a list into object names, so that one comparison
// covers both the order and what was left out. The first tests look at a single state of a tree;
// the later ones change the tree between two collections in the same world. No test runs a frame,
// so collecting must itself bring layout, scale and links up to date.
class DrawListTest : public UiFixture
{
protected:
    // Half-size screen: one reference unit is half a pixel.
    DrawListTest() : UiFixture(540, 960) {}

    static std::vector<std::string> Names(const std::vector<UiDrawItem>& items)
    {
        std::vector<std::string> out;
        // An object without a visible graphic yields no name, so hidden objects show as gaps in
        // the expected lists.
        for (const auto& i : items)
            out.push_back(i.object->name());
        return out;
    }
};

TEST_F(DrawListTest, OrderAlphaAndKinds)
{
    GameObject* main = MakeCanvas("main", 0, true);
    // Created after main but with the lower sorting order, so its item must come first.
    GameObject* back = MakeCanvas("back", -1, true);
    GameObject* a = MakeImageBox("a", main, 0, 0, 200, 100);
    a->GetComponent<Image>()->SetColor(Color(1, 0, 0, 0.8f));
    // The panel has no graphic: it adds no item of its own and only passes its alpha on to b.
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
    // Alpha 0 keeps the image out of the list altogether.
    hidden->GetComponent<Image>()->SetColor(Color(1, 1, 1, 0));

    const auto items = ui::CollectDrawList(world());
    // Fatal, because the items are then read by index.
    ASSERT_EQ(Names(items), (std::vector<std::string>{"d", "a", "b", "c"}));
    EXPECT_EQ(items[0].sortingOrder, -1);

    const UiDrawItem& ia = items[1];
    EXPECT_EQ(ia.kind, UiDrawKind::SolidRect);
    // 200 x 100 units come out as 100 x 50 pixels. With no sprite set the kind is SolidRect.
    EXPECT_EQ(ia.rect, Rect(0, 0, 100, 50));
    EXPECT_FLOAT_EQ(ia.color.a, 0.8f);

    const UiDrawItem& ib = items[2];
    EXPECT_EQ(ib.kind, UiDrawKind::Text);
    // The tags are stripped from the text, and the font size is scaled like a rectangle, from 40
    // to 20.
    EXPECT_EQ(ib.text, "Score 10");
    EXPECT_FLOAT_EQ(ib.fontSize, 20.0f);
    EXPECT_EQ(ib.alignment, TextAnchor::MiddleCenter);
    EXPECT_TRUE(ib.bold);
    // The text's own alpha of 1 times the group's 0.5.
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
    // This box spans 100 to 500 upwards and the viewport ends at 200, so it is only partly
    // visible. The next one starts at 300, wholly above the viewport, and is dropped.
    MakeImageBox("inside", viewport, 0, 100, 200, 400);
    MakeImageBox("outside", viewport, 0, 300, 100, 100);
    const auto items = ui::CollectDrawList(world());
    ASSERT_EQ(Names(items), (std::vector<std::string>{"inside"}));
    EXPECT_TRUE(items[0].clipped);
    EXPECT_EQ(items[0].clipRect, Rect(0, 0, 100, 100));
    // The rectangle keeps its full height of 200 pixels; cutting it down to clipRect is left to
    // the renderer.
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
    // Channels multiply: green 0.5 * 0.5 = 0.25, alpha 1 * 0.5 = 0.5.
    EXPECT_FLOAT_EQ(items[0].color.g, 0.25f);
    EXPECT_FLOAT_EQ(items[0].color.a, 0.5f);
    // The fade to zero counts in the very next list, with no frame in between.
    image->CrossFadeAlpha(0.0f);
    EXPECT_TRUE(ui::CollectDrawList(world()).empty());
}

// Each list is collected after a change made once an earlier list had been collected: what the
// passes remember between lists (component links, canvas links, the scale factor, plain text)
// must never show an old state.
TEST_F(DrawListTest, GeometryChangesShowInTheNextList)
{
    GameObject* canvas = MakeCanvas("main", 0, true);
    GameObject* left = MakeBox("left", canvas, 0, 0, 200, 200);
    GameObject* right = MakeBox("right", canvas, 400, 0, 400, 400);
    // Anchored to all four corners with no size of its own, so its rectangle is that of its parent
    // and shows each change above it.
    GameObject* fill = MakeRect("fill", left, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    fill->AddComponent<Image>();
    auto rectOf = [&]
    {
        const auto items = ui::CollectDrawList(world());
        // A list of any other length gives a rectangle that matches none of the expected ones, so
        // the check fails without indexing an empty list.
        return items.size() == 1 ? items[0].rect : Rect(-1, -1, -1, -1);
    };
    EXPECT_EQ(rectOf(), Rect(0, 0, 100, 100));

    Rt(left)->SetSizeDelta({100, 200});
    // The lower-left corner stays at the origin and only the width halves, from 100 to 50 pixels.
    EXPECT_EQ(rectOf(), Rect(0, 0, 50, 100));

    // Reparented: the stretched child takes its new parent's rectangle.
    Rt(fill)->SetParent(Rt(right), false);
    // The right box starts at 400 and is 400 wide, at half scale 200 and 200.
    EXPECT_EQ(rectOf(), Rect(200, 0, 200, 200));

    // The scaler's factor and then the screen size change between lists.
    canvas->GetComponent<CanvasScaler>()->SetReferenceResolution({540, 960});
    // The reference now equals the 540 x 960 screen, so the factor rises from 0.5 to 1. Doubling
    // the screen makes it 2, and without the scaler it falls back to 1.
    EXPECT_EQ(rectOf(), Rect(400, 0, 400, 400));
    world().input().SetScreenSize(1080, 1920);
    EXPECT_EQ(rectOf(), Rect(800, 0, 800, 800));
    canvas->GetComponent<CanvasScaler>()->SetEnabled(false);
    EXPECT_EQ(rectOf(), Rect(400, 0, 400, 400));
}

TEST_F(DrawListTest, ComponentAndTextChangesShowInTheNextList)
{
    GameObject* canvas = MakeCanvas("main", 0, true);
    GameObject* panel = MakeBox("panel", canvas, 0, 0, 200, 200);
    GameObject* label = MakeBox("label", panel, 0, 0, 200, 50);
    auto* text = label->AddComponent<Text>();
    text->SetText("<b>One</b>");
    auto items = ui::CollectDrawList(world());
    // The panel has no graphic yet, so only its child is listed.
    ASSERT_EQ(Names(items), (std::vector<std::string>{"label"}));
    EXPECT_EQ(items[0].text, "One");

    panel->AddComponent<Image>();
    text->SetText("<b>Two</b>");
    items = ui::CollectDrawList(world());
    // The new image belongs to the parent and is drawn before the child, which moves the label to
    // index 1.
    ASSERT_EQ(Names(items), (std::vector<std::string>{"panel", "label"}));
    EXPECT_EQ(items[1].text, "Two");

    text->SetSupportRichText(false);
    EXPECT_EQ(ui::CollectDrawList(world())[1].text, "<b>Two</b>");

    panel->AddComponent<CanvasGroup>()->SetAlpha(0.0f);
    EXPECT_TRUE(ui::CollectDrawList(world()).empty());
    // Both removals must be noticed: a remembered group would keep the list empty, and a
    // remembered image would still list the panel.
    DestroyImmediate(panel->GetComponent<CanvasGroup>());
    DestroyImmediate(panel->GetComponent<Image>());
    EXPECT_EQ(Names(ui::CollectDrawList(world())), (std::vector<std::string>{"label"}));

    // Under a new outer canvas the canvas is a nested one, drawn in the outer one's order.
    GameObject* outer = MakeCanvas("outer", 5, true);
    Rt(canvas)->SetParent(Rt(outer), false);
    items = ui::CollectDrawList(world());
    ASSERT_EQ(Names(items), (std::vector<std::string>{"label"}));
    // The inner canvas was made with order 0, so 5 can only come from the outer one.
    EXPECT_EQ(items[0].sortingOrder, 5);
}

// A list kept by the caller is rewritten in full: fewer items, other kinds, no leftovers.
TEST_F(DrawListTest, ReusedListMatchesAFreshOne)
{
    GameObject* canvas = MakeCanvas("main", 0, true);
    GameObject* a = MakeBox("a", canvas, 0, 0, 100, 100);
    // Being the first sibling, a fills slot 0 with a text item, the slot that b's image takes over
    // in the second list.
    a->AddComponent<Text>()->SetText("long enough to leave the small-string buffer");
    GameObject* b = MakeImageBox("b", canvas, 0, 0, 100, 100);
    b->GetComponent<Image>()->SetSprite(Sprite::Builtin("circle"));
    std::vector<UiDrawItem> kept;
    ui::CollectDrawList(world(), kept);
    ASSERT_EQ(kept.size(), 2u);

    DestroyImmediate(a->GetComponent<Text>());
    b->GetComponent<Image>()->SetSprite(nullptr);
    ui::CollectDrawList(world(), kept);
    // The vector has to shrink as well; a stale second item would still describe b with its old
    // sprite.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].kind, UiDrawKind::SolidRect);
    // Slot 0 held a's long text and slot 1 the circle sprite, so a field that is not overwritten
    // would show here.
    EXPECT_EQ(kept[0].sprite, "");
    EXPECT_EQ(kept[0].text, "");
    EXPECT_EQ(kept[0].object->name(), "b");
}

}  // namespace
}  // namespace engine::test
