// The screen stack: push, replace, replace at a stack level, pop, the swap's deactivation and
// destruction, drawing order with push-behind, the canvas queries, and bad input (missing
// templates, templates without a Screen, replacing on an empty stack).
#include "core/ui/screen_manager.h"

#include <gtest/gtest.h>

#include "core/ui/screen.h"
#include "engine/content/resources.h"
#include "engine/ui/canvas.h"
#include "ui_test_support.h"

using VXUserInterface::Screen;
using VXUserInterface::ScreenManager;

namespace
{
// Runs the screen manager against a canvas made from the test content. The manager is a singleton,
// and the base fixture resets it around each test, so every test begins with an empty stack.
class ScreenStackTest : public ui_test::UiWorldTest
{
protected:
    void SetUp() override
    {
        ui_test::UiWorldTest::SetUp();
        auto canvasTemplate = engine::Resources::Load("TestUI/FrameworkCanvas");
        // A failure here ends SetUp and skips the test body, so no test runs with a null canvas.
        ASSERT_NE(canvasTemplate, nullptr);
        canvasObject = canvasTemplate->Instantiate();
        manager = ScreenManager::Instance();
        // Has to come before the first push, because screens are placed under this canvas.
        manager->SetRootCanvas(canvasObject->GetComponent<engine::Canvas>());
    }
    // The names of the stack, bottom first.
    std::vector<std::string> Names() const
    {
        // Instances carry the template's name plus "(Clone)", which is why the expected lists are
        // spelled that way.
        std::vector<std::string> names;
        for (Screen* s : manager->GetScreenStack())
            names.push_back(s->name());
        return names;
    }
    static std::string Path(const char* name) { return std::string("TestUI/") + name; }

    engine::GameObject* canvasObject = nullptr;
    ScreenManager* manager = nullptr;
};
}  // namespace

TEST_F(ScreenStackTest, PushKeepsTheCoveredScreenInactiveOnTheStack)
{
    Screen* a = manager->PushScreen(Path("ScreenA"), false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(&a->transform().parent()->gameObject(), canvasObject);
    // Being covered must not destroy the screen. The handle proves that it survived the step
    // before the raw pointer is used again.
    engine::Handle<Screen> aHandle(a);
    Screen* b = manager->PushScreen(Path("ScreenB"), false);
    Step();
    ASSERT_TRUE(aHandle.IsAlive());
    EXPECT_FALSE(a->gameObject().activeSelf());
    EXPECT_TRUE(b->gameObject().activeInHierarchy());
    EXPECT_EQ(manager->GetCurrentScreen(), b);
    EXPECT_EQ(manager->GetScreenStackCount(), 2);
    // Drawn above the covered screen unless pushed behind it.
    EXPECT_GT(b->transform().GetSiblingIndex(), a->transform().GetSiblingIndex());
    Screen* c = manager->PushScreen(Path("ScreenC"), true);
    // Siblings with a lower index are drawn first, so a screen pushed behind needs a smaller index
    // than the one it covers, although it was added later.
    EXPECT_LT(c->transform().GetSiblingIndex(), b->transform().GetSiblingIndex());
}

TEST_F(ScreenStackTest, ReplaceDestroysTheOldTop)
{
    // Kept as a handle because the old screen is destroyed during the test; it may still be
    // dereferenced until the step below.
    engine::Handle<Screen> a(manager->PushScreen(Path("ScreenA"), false));
    Screen* b = manager->ReplaceScreen(Path("ScreenB"), false);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(a->gameObject().activeSelf());  // deactivated at once, destroyed at the frame's end
    Step();
    EXPECT_FALSE(a.IsAlive());
    EXPECT_EQ(Names(), std::vector<std::string>{"ScreenB(Clone)"});
    EXPECT_TRUE(b->gameObject().activeInHierarchy());
}

// The level is the number of screens kept from the bottom. With A, B and C on the stack, level 1
// keeps A and puts D in place of B and C; level 3 equals the stack's size, so nothing is removed
// and D lands on top. Level 0 goes through ReplaceAllScreens.
TEST_F(ScreenStackTest, ReplaceAtStackLevel)
{
    struct Case
    {
        int level;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, {"ScreenD(Clone)"}},
        {1, {"ScreenA(Clone)", "ScreenD(Clone)"}},
        {3, {"ScreenA(Clone)", "ScreenB(Clone)", "ScreenC(Clone)", "ScreenD(Clone)"}},
    };
    for (const Case& c : cases)
    {
        while (manager->GetScreenStackCount() > 0)
            manager->PopScreen();
        // Popped screens are only gone after the frame ends. Without this step, leftovers from the
        // previous case would still be under the canvas.
        Step();
        manager->PushScreen(Path("ScreenA"), false);
        manager->PushScreen(Path("ScreenB"), false);
        manager->PushScreen(Path("ScreenC"), false);
        Screen* d = c.level == 0 ? manager->ReplaceAllScreens(Path("ScreenD"))
                                 : manager->ReplaceScreenAtStackLevel(Path("ScreenD"), c.level);
        Step();
        EXPECT_EQ(Names(), c.expected) << c.level;
        EXPECT_EQ(manager->GetCurrentScreen(), d);
        // Only the screens on the stack are left under the canvas.
        EXPECT_EQ(canvasObject->transform().childCount(), static_cast<int>(c.expected.size())) << c.level;
    }
}

TEST_F(ScreenStackTest, PopDestroysTheTopAndLeavesTheOneBelowAsItWas)
{
    Screen* a = manager->PushScreen(Path("ScreenA"), false);
    engine::Handle<Screen> b(manager->PushScreen(Path("ScreenB"), false));
    // Goes through the screen's own handler instead of calling PopScreen, so the route used by
    // back buttons is covered.
    b->OnBackPressed();  // bound to back buttons: pops the top screen
    Step();
    EXPECT_FALSE(b.IsAlive());
    EXPECT_EQ(manager->GetCurrentScreen(), a);
    // A was deactivated when B covered it, and popping does not switch it on again. Code that
    // wants it visible has to activate it itself.
    EXPECT_FALSE(a->gameObject().activeSelf());
    manager->PopScreen();
    manager->PopScreen();  // empty: nothing happens
    Step();
    EXPECT_EQ(manager->GetCurrentScreen(), nullptr);
}

TEST_F(ScreenStackTest, BadInputIsReportedAndChangesNothing)
{
    // Replacing needs a screen to replace. On an empty stack the call returns null and logs an
    // error, and the child count below shows that no instance was created.
    EXPECT_EQ(manager->ReplaceScreen(Path("ScreenA"), false), nullptr);
    EXPECT_TRUE(HasError("stack is empty"));
    EXPECT_EQ(manager->ReplaceScreenAtStackLevel(Path("ScreenA"), 0), nullptr);
    EXPECT_EQ(canvasObject->transform().childCount(), 0);

    Screen* a = manager->PushScreen(Path("ScreenA"), false);
    // Drops the errors of the empty-stack calls, so the checks below only see those from the bad
    // templates.
    m_errors->clear();
    EXPECT_EQ(manager->PushScreen(Path("NoSuchScreen"), false), nullptr);
    EXPECT_TRUE(HasError("TestUI/NoSuchScreen"));
    // This template loads but has no Screen on it. The call must fail without leaving its instance
    // behind and without touching the current top, A.
    EXPECT_EQ(manager->ReplaceScreen(Path("NotAScreen"), false), nullptr);
    EXPECT_TRUE(HasError("TestUI/NotAScreen"));
    Step();
    EXPECT_EQ(manager->GetCurrentScreen(), a);
    EXPECT_TRUE(a->gameObject().activeSelf());
    EXPECT_EQ(canvasObject->transform().childCount(), 1);
}

TEST_F(ScreenStackTest, CanvasQueries)
{
    // The reference resolution is a fixed setting and is compared exactly; the actual resolution
    // only has to be positive.
    EXPECT_EQ(manager->GetCanvasRefResolution(), (engine::Vector2{1080, 1920}));
    const engine::Vector2 size = manager->GetCanvasResolution();
    EXPECT_GT(size.x, 0.0f);
    EXPECT_GT(size.y, 0.0f);
}
