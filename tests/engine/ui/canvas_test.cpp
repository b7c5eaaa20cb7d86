// Canvas scaling to the screen and canvas-group combination.
#include <cmath>

#include "ui_test_fixture.h"

namespace engine::test
{
namespace
{
// Checks the factor that fits the UI to the screen, and how nested canvas groups combine their
// alpha and flags. The first test runs a table of modes and screen sizes through one scaler in a
// world of its own. The others use a fixture with a 540 by 960 screen, half the reference size, so
// one canvas unit covers half a pixel.
TEST(CanvasScalerTest, ScaleFactorPerModeAndMatch)
{
    // A plain TEST has no fixture, so the types are registered here, before the world is made.
    RegisterUiTypes();
    World world(UiSettings());
    GameObject* go = world.CreateGameObject("c");
    auto* scaler = go->AddComponent<CanvasScaler>();
    struct Case
    {
        CanvasScaler::ScaleMode mode;
        CanvasScaler::ScreenMatchMode match;
        float matchValue;
        int w, h;
        float expected;
    };
    using M = CanvasScaler::ScaleMode;
    using S = CanvasScaler::ScreenMatchMode;
    // The 2160x1920 screen tells the modes apart: against 1080x1920 its width ratio is 2 and its
    // height ratio 1. Match 0 takes the width, match 1 the height, Expand the smaller and Shrink
    // the larger.
    const Case cases[] = {
        {M::ScaleWithScreenSize, S::MatchWidthOrHeight, 0.0f, 1080, 1920, 1.0f},
        {M::ScaleWithScreenSize, S::MatchWidthOrHeight, 0.0f, 540, 960, 0.5f},
        {M::ScaleWithScreenSize, S::MatchWidthOrHeight, 0.0f, 2160, 1920, 2.0f},
        {M::ScaleWithScreenSize, S::MatchWidthOrHeight, 1.0f, 2160, 1920, 1.0f},
        // Halfway in log space between 2 and 1.
        {M::ScaleWithScreenSize, S::MatchWidthOrHeight, 0.5f, 2160, 1920, std::sqrt(2.0f)},
        {M::ScaleWithScreenSize, S::Expand, 0.0f, 2160, 1920, 1.0f},
        {M::ScaleWithScreenSize, S::Shrink, 0.0f, 2160, 1920, 2.0f},
        {M::ConstantPixelSize, S::MatchWidthOrHeight, 0.0f, 2160, 1920, 3.0f},
    };
    for (const Case& c : cases)
    {
        scaler->SetUiScaleMode(c.mode);
        scaler->SetScreenMatchMode(c.match);
        scaler->SetMatchWidthOrHeight(c.matchValue);
        // Set for every case, but only the ConstantPixelSize row expects 3, so the other rows also
        // show that scaling with the screen ignores it.
        scaler->SetScaleFactor(3.0f);
        EXPECT_NEAR(scaler->ComputeScaleFactor(c.w, c.h), c.expected, 1e-5f) << c.w << "x" << c.h;
    }
}

class HalfScreenCanvasTest : public UiFixture
{
protected:
    HalfScreenCanvasTest() : UiFixture(540, 960) {}
};

TEST_F(HalfScreenCanvasTest, CanvasRectIsTheScreenInReferenceUnits)
{
    GameObject* canvas = MakeCanvas("Canvas", 0, true);
    EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), 0.5f);
    // 540 / 0.5 = 1080 and 960 / 0.5 = 1920.
    EXPECT_EQ(Rt(canvas)->rect().size(), Vector2(1080, 1920));
    GameObject* go = MakeRect("r", canvas, {0, 1}, {0, 1}, {0, 1}, {10, -10}, {100, 50});
    const Rect screen = Rt(go)->ScreenRect();
    // Positions name the lower left corner, with y growing upwards. The box hangs from the
    // canvas's top left: its top is at 1920 - 10 = 1910 and its bottom at 1860, which is 930 in
    // pixels.
    EXPECT_EQ(screen.position(), Vector2(5, 930));
    EXPECT_EQ(screen.size(), Vector2(50, 25));
    const Rect canvasRect = Rt(go)->CanvasRect();
    EXPECT_EQ(canvasRect.position(), Vector2(10, 1860));
    EXPECT_EQ(canvasRect.size(), Vector2(100, 50));
}

TEST_F(HalfScreenCanvasTest, NestedGroupsMultiplyAlphaAndCombineFlags)
{
    GameObject* canvas = MakeCanvas();
    GameObject* outer = MakeBox("outer", canvas, 0, 0, 10, 10);
    GameObject* inner = MakeBox("inner", outer, 0, 0, 10, 10);
    auto* a = outer->AddComponent<CanvasGroup>();
    auto* b = inner->AddComponent<CanvasGroup>();
    a->SetAlpha(0.5f);
    b->SetAlpha(0.4f);
    // 0.5 x 0.4 = 0.2.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*inner), 0.2f);
    a->SetInteractable(false);
    // One group that is not interactable is enough to switch off what lies below it, while the
    // raycast flag is combined separately and stays on.
    EXPECT_FALSE(CanvasGroup::EffectiveInteractable(*inner));
    EXPECT_TRUE(CanvasGroup::EffectiveBlocksRaycasts(*inner));
    // Cuts off the groups above, so only inner's own alpha of 0.4 counts and outer's flag no
    // longer applies.
    b->SetIgnoreParentGroups(true);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*inner), 0.4f);
    EXPECT_TRUE(CanvasGroup::EffectiveInteractable(*inner));
    // A disabled group drops out of the product: with parents counted again, the alpha stays 0.4
    // and does not fall to 0.2.
    a->SetEnabled(false);
    b->SetIgnoreParentGroups(false);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*inner), 0.4f);
}

}  // namespace
}  // namespace engine::test
