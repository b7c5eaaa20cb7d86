// Text markup stripping, best fit, images and sprites.
#include "engine/animation/animated_property.h"
#include "ui_test_fixture.h"

namespace engine::test
{
namespace
{
// Checks how markup is stripped from text, how best fit picks a font size, how an image limits its
// fill, and how animated properties found by name reach a component. The markup and sprite tests
// call static functions and need no world, while the others build their objects on a canvas from
// the UI fixture.
TEST(TextTest, RichTextTagsAreMarkup)
{
    // An opening tag is removed even when it is never closed. A loose angle bracket, an unknown
    // tag and a colour tag without a value stay in the text as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"<b>Hi</b>", "Hi"},
        {"<color=#FF0000>red</color> x", "red x"},
        {"<color=red>named</color>", "named"},
        {"<size=20>big</size>", "big"},
        {"<i><b>t</b></i>", "t"},
        {"a < b and c > d", "a < b and c > d"},
        {"<unknown>x</unknown>", "<unknown>x</unknown>"},
        {"<b>unclosed", "unclosed"},
        {"<color=>empty", "<color=>empty"},
        {"Level <b>12</b>\nnext", "Level 12\nnext"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Text::StripRichText(in), out) << in;
}

class GraphicTest : public UiFixture
{
};

TEST_F(GraphicTest, PlainTextFollowsTheRichTextFlagAndBestFitShrinks)
{
    GameObject* canvas = MakeCanvas();
    auto* text = MakeBox("t", canvas, 0, 0, 221, 100)->AddComponent<Text>();
    text->SetText("<b>abcdefghij</b>");
    EXPECT_EQ(text->PlainText(), "abcdefghij");
    text->SetSupportRichText(false);
    EXPECT_EQ(text->PlainText(), "<b>abcdefghij</b>");
    // Turned back on before the fit, so that the tags do not count as characters.
    text->SetSupportRichText(true);
    // Ten characters at 0.55 em must fit 221 wide: 40 is the largest size that does.
    text->SetResizeTextForBestFit(true);
    text->SetResizeTextMinSize(10);
    text->SetResizeTextMaxSize(60);
    // Size 40 needs 10 x 0.55 x 40 = 220 and size 41 would need 225.5. The spare unit in 221 keeps
    // rounding from deciding the result.
    EXPECT_EQ(text->fittedFontSize(), 40);
    // Size 40 would still fit, but the maximum caps the result.
    text->SetResizeTextMaxSize(30);
    EXPECT_EQ(text->fittedFontSize(), 30);
}

TEST_F(GraphicTest, ImageFillIsClampedAndAnimatedPropertiesReachGraphics)
{
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeImageBox("i", canvas, 0, 0, 10, 10);
    auto* image = go->GetComponent<Image>();
    // Values outside 0 to 1 are pulled to the nearer end and not refused.
    image->SetFillAmount(1.5f);
    EXPECT_EQ(image->fillAmount(), 1.0f);
    image->SetFillAmount(-1.0f);
    EXPECT_EQ(image->fillAmount(), 0.0f);

    const AnimatedPropertyBinder* alpha = AnimatedProperties::Find("Graphic.color.a");
    ASSERT_NE(alpha, nullptr);
    // The property is named after Graphic, yet it must resolve to the Image on this object. The
    // check comes before Set, which dereferences the result.
    Component* target = alpha->Resolve(*go);
    ASSERT_EQ(target, image);
    alpha->Set(*target, 0.25f);
    // 0.25 is exact in binary floating point, so a plain equality check is enough.
    EXPECT_EQ(image->color().a, 0.25f);
    ASSERT_NE(AnimatedProperties::Find("Image.color.r"), nullptr);

    auto* group = go->AddComponent<CanvasGroup>();
    const AnimatedPropertyBinder* groupAlpha = AnimatedProperties::Find("CanvasGroup.alpha");
    ASSERT_NE(groupAlpha, nullptr);
    groupAlpha->Set(*groupAlpha->Resolve(*go), 0.5f);
    EXPECT_EQ(group->alpha(), 0.5f);
}

TEST(SpriteTest, BuiltinsAreSharedAndNamed)
{
    auto ring = Sprite::Builtin("ring");
    // Asking twice must give back the same sprite, not a second one with equal contents.
    EXPECT_EQ(ring, Sprite::Builtin("ring"));
    EXPECT_EQ(ring->name(), "builtin:ring");
    EXPECT_EQ(ring->builtinShape(), "ring");
}

}  // namespace
}  // namespace engine::test
