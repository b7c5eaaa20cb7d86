// The debug menu over a minimal start-up: page wrapping, the open button, frame-time smoothing in
// real time, the "Debug Menu" page's switches (open-button visuals, hiding the game's UI, camera
// colours and the HTML colour field) and the "Debugger Settings" page (switches driving the log
// channels, "Disable All" saving once, a restart restoring the switches, an empty or foreign saved
// list, "Reset Settings").
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>  // the JSON codec of the stored lists
#include <string>
#include <vector>

#include "common/world/world_fixture.h"
#include "core/debugging/debugger.h"
#include "core/debugging/debugger_settings.h"
#include "core/save_data/builtin_buckets.h"
#include "core/services/bootstrap.h"
#include "core/services/core_events.h"
#include "core/services/core_types.h"
#include "core/services/nexum.h"
#include "core/ui/register_core_ui.h"
#include "core/ui/screen_manager.h"
#include "debug_menu/menu/debug_pages.h"
#include "debug_menu/menu/register_debug_menu.h"
#include "engine/render/camera.h"
#include "engine/runtime/time.h"
#include "engine/setup/engine_setup.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_draw_list.h"

using namespace VXDebug::DebugMenu;
using VXCore::Debugging::Debugger;
using VXCore::Debugging::DebuggerSetting;

namespace
{
// The key under which the switch list is stored. Saved() reads through it, and the fallback test
// writes hand-made lists to it before a restart.
constexpr const char* KEY = VXCore::SaveData::BucketDebug::DEBUGGER_SETTINGS;

// Each test gets a complete start-up of its own. The three raw pointers at the end point into the
// current world and are assigned by Start, so a pointer taken before Restart must not be used
// after it.
class DebugMenuTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        // Types are registered before the base fixture's SetUp and before Start, which creates the
        // components and instantiates the menu from them.
        engine::RegisterEngineTypes();
        VXCore::RegisterCoreTypes();
        VXCore::UI::RegisterCoreUiTypes();
        RegisterDebugMenuTypes();
        ResetStatics();
        WorldTest::SetUp();
        // An ASSERT inside Start returns from Start alone, but since it runs within SetUp,
        // GoogleTest then skips the test body and no test runs on null pointers.
        Start();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the base fixture is torn down while the statics still stand, and
        // they are cleared afterwards.
        WorldTest::TearDown();
        ResetStatics();
    }
    static void ResetStatics()
    {
        VXCore::Nexum::Reset();
        Debugger::Shutdown();
        // The position in this list is the system number, so {2, false} in Start means ANALYTICS.
        // MAX_SYSTEMS closes the list and gets no switch: the settings page shows three for these
        // four names.
        Debugger::RegisterSystemNames({"CORE", "SAVE_DATA", "ANALYTICS", "MAX_SYSTEMS"});
        VXCore::Bootstrap::Hooks() = {};
        VXCore::CoreEvents::ClearAllForTests();
        // These two page flags are static and outlive the world. Without the reset, a test that
        // presses "Button is visible" would hand a hidden button to the next one.
        DebugMenuDebugPage::s_buttonVisible = true;
        DebugMenuDebugPage::s_allUiHidden = false;
    }
    // Start-up with CORE and SAVE_DATA on, ANALYTICS off by default; then the menu.
    void Start(const std::function<void()>& beforeMenu = {})
    {
        // Pairs of system number and default state. "Reset Settings" returns to these values, and
        // a system without a saved entry takes its value from here.
        auto settings = std::make_shared<VXCore::Debugging::DebuggerSettingsScriptable>(
            std::vector<DebuggerSetting>{{0, true}, {1, true}, {2, false}});
        auto debugging = std::make_shared<VXCore::Debugging::CoreDebuggingInterface>();
        debugging->SetDebuggerSettingsScriptable(settings);
        engine::GameObject* object = world->CreateGameObject("Bootstrap");
        // The object is inactive while Bootstrap is added and configured, so the component already
        // has its debugging interface when SetActive(true) brings it up.
        object->SetActive(false);
        object->AddComponent<VXCore::Bootstrap>()->SetCoreDebuggingInterface(debugging);
        object->SetActive(true);
        // Runs once the core has been activated but before the menu exists. The default argument
        // is an empty function, which must be tested first because calling it would throw.
        if (beforeMenu)
            beforeMenu();
        engine::GameObject* cam = world->CreateGameObject("Main Camera");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<engine::Camera>();
        engine::GameObject* go = AddDebugMenu(*world);
        ASSERT_NE(go, nullptr);
        menu = go->GetComponent<VorlixDebugMenu>();
        ASSERT_NE(menu, nullptr);
        // Two frames pass before the pages are inspected, so that what the menu sets up in its
        // first frames is in place.
        Step(2);
        ASSERT_EQ(menu->PageCount(), 4);
        // The cast gives null if another kind of page stands at index 3, so a changed page order
        // fails here and not later through a bad pointer.
        settingsPage = dynamic_cast<DebuggerSettingsDebugPage*>(menu->Page(3));
        ASSERT_NE(settingsPage, nullptr);
    }
    // Saves the buckets, then a new world over the same data folder with the same start-up.
    void Restart(const std::function<void()>& beforeMenu = {})
    {
        // Saving has to come first, because the world and the core are dropped next. What Start
        // finds afterwards can only come from the data folder, as ResetStatics has also cleared
        // the in-memory state.
        VXCore::Nexum::Core()->SaveBucketData();
        world.reset();
        ResetStatics();
        Reset();
        Start(beforeMenu);
    }
    // Presses the pointer in the middle of a UI object, as a player would.
    void Tap(const engine::GameObject& target)
    {
        // Brings the layout up to date before the rectangle is read. A button just created or just
        // shown could otherwise still report an old position, and the tap would miss it.
        engine::Canvas::ForceUpdateCanvases();
        auto* rect = dynamic_cast<engine::RectTransform*>(&target.transform());
        ASSERT_NE(rect, nullptr);
        const engine::Rect r = rect->ScreenRect();
        const engine::Vector2 p{r.x + r.width / 2, r.y + r.height / 2};
        world->input().QueuePointer(engine::PointerAction::Down, p);
        // Press and release go into separate frames, so the UI sees the pointer held down in one
        // frame and let go in the next.
        Step();
        world->input().QueuePointer(engine::PointerAction::Up, p);
        Step();
    }
    std::vector<bool> Switches() const
    {
        // Reads the switches as the page shows them, in system order. This is separate from
        // Saved(), which reads the stored list, and from Debugger, which holds the live log state.
        std::vector<bool> out;
        for (VorlixDebugToggle* t : settingsPage->Toggles())
            out.push_back(t->IsOn());
        return out;
    }
    std::vector<DebuggerSetting> Saved() const
    {
        return VXCore::Nexum::Core()->GetList<DebuggerSetting>(KEY);
    }

    VorlixDebugMenu* menu = nullptr;
    DebuggerSettingsDebugPage* settingsPage = nullptr;
    engine::Camera* camera = nullptr;
};

TEST_F(DebugMenuTest, FourPagesInOrderWrappingAtBothEnds)
{
    const char* names[] = {"Core", "Ostrel", "Debug Menu", "Debugger Settings"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(menu->Page(i)->gameObject().name(), names[i]);
    ASSERT_EQ(menu->Page(0)->Texts().size(), 2u);
    EXPECT_EQ(menu->Page(0)->Texts()[0]->TextComponent()->text(), "Version:0.0.1.0");
    EXPECT_EQ(menu->Page(0)->Texts()[1]->TextComponent()->text(), "Editor Version: 0.0.1.0");
    EXPECT_EQ(menu->CurrentPage(), 0);
    menu->OnPrevPagePressed();
    EXPECT_EQ(menu->CurrentPage(), 3) << "previous from 0 wraps to the last page";
    menu->OnNextPagePressed();
    EXPECT_EQ(menu->CurrentPage(), 0) << "next from the last page wraps to 0";
    // One more step from page 0 makes page 1 current, which is the index the loop expects to be
    // active.
    menu->OnNextPagePressed();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(menu->Page(i)->gameObject().activeSelf(), i == 1) << "only the current page is active";
}

TEST_F(DebugMenuTest, OpenButtonOpensThePanelAndItsButtonsAnswerThePointer)
{
    engine::GameObject* open = world->Find("DebugMenu(Clone)/OpenButton");
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(menu->IsOpen());
    Tap(*open);
    EXPECT_TRUE(menu->IsOpen());
    // The wrap from page 0 to page 3 also prepares the next tap: page 3 is the settings page, so
    // its "Disable All" button is now on screen.
    Tap(*world->Find("DebugMenu(Clone)/MenuContainer/PreviousButton"));
    EXPECT_EQ(menu->CurrentPage(), 3);
    // The grid's buttons answer the pointer too.
    Tap(settingsPage->FindButton("Disable All")->gameObject());
    // The defaults are on, on, off, so three switches off can only be the result of the tap.
    EXPECT_EQ(Switches(), (std::vector<bool>{false, false, false}));
    Tap(*open);
    EXPECT_FALSE(menu->IsOpen());
}

TEST_F(DebugMenuTest, FrameTimeIsSmoothedByATenthPerFrameInRealTime)
{
    engine::Time::SetTimeScale(0.0f);  // game time stopped: the measurement uses real time
    const float before = menu->SmoothedDeltaTime();
    world->RunFrame(0.05);
    // A frame moves the average a tenth of the way to the new measurement. From 0.02, a frame of
    // 0.05 s would give 0.02 + 0.03 * 0.1 = 0.023.
    EXPECT_NEAR(menu->SmoothedDeltaTime(), before + (0.05f - before) * 0.1f, 1e-6f);
    // The remaining error shrinks by a factor of 0.9 per frame. After 200 frames it is below a
    // billionth of its starting size, so the average has settled at 0.02 s, shown as 20.0 ms and 1
    // / 0.02 = 50 fps.
    for (int i = 0; i < 200; ++i)
        world->RunFrame(0.02);
    EXPECT_NEAR(menu->SmoothedDeltaTime(), 0.02f, 1e-5f);
    EXPECT_EQ(menu->FpsText()->text(), "20.0 ms (50 fps)");
}

TEST_F(DebugMenuTest, DebugMenuPageSwitchesTheButtonTheUiAndTheCameraColour)
{
    VorlixDebugPage* page = menu->Page(2);
    EXPECT_TRUE(page->Texts().empty()) << "the version lines are the Core page's";
    EXPECT_EQ(page->Buttons().size(), 5u);
    // The pointer is kept for the later steps, because after the first press the label no longer
    // reads "Button is visible".
    VorlixDebugButton* visible = page->FindButton("Button is visible");
    ASSERT_NE(visible, nullptr);
    visible->Press();
    EXPECT_FALSE(DebugMenuDebugPage::s_buttonVisible);
    EXPECT_EQ(visible->Label()->text(), "Button is invisible");
    menu->OnTogglePressed();
    EXPECT_FALSE(menu->MenuButtonVisual()->activeSelf()) << "applied when the panel is toggled";
    visible->Press();
    EXPECT_EQ(visible->Label()->text(), "Button is visible");

    page->FindButton("Camera Back Green")->Press();
    EXPECT_EQ(camera->backgroundColor(), engine::Color::green);
    ASSERT_EQ(page->InputFields().size(), 1u);
    engine::InputField* field = page->InputFields()[0]->InputField();
    EXPECT_EQ(field->text(), "Camera Custom Colour");
    struct Case
    {
        const char* text;
        engine::Color expected;
    };
    // The cases share one camera and depend on their order. The first sets red 0xFF = 255, green
    // 0x80 = 128 and blue 0, and the two unreadable texts expect exactly that colour to remain.
    const Case cases[] = {
        {"#FF8000", engine::Color(engine::Color32{255, 128, 0, 255})},
        {"not a colour", engine::Color(engine::Color32{255, 128, 0, 255})},  // unchanged
        {"#12", engine::Color(engine::Color32{255, 128, 0, 255})},           // unchanged
        {"blue", engine::Color::blue},
    };
    for (const Case& c : cases)
    {
        field->SetText(c.text);
        // Setting the text does not stand for finishing the edit here, so the test raises the
        // end-edit event itself, with the same string as its argument.
        field->onEndEdit().Invoke(engine::BindingArg{std::string(c.text)});
        EXPECT_EQ(camera->backgroundColor(), c.expected) << c.text;
    }
}

// A root canvas holding one full-screen image.
engine::GameObject* FullScreenCanvas(engine::World& world, const char* name, int sortingOrder)
{
    engine::GameObject* canvas = world.CreateGameObject(name);
    canvas->ReplaceTransform(std::make_unique<engine::RectTransform>());
    canvas->AddComponent<engine::Canvas>()->SetSortingOrder(sortingOrder);
    engine::GameObject* image = world.CreateGameObject(std::string(name) + "Image");
    // The transform is replaced before the image is parented and before the static_cast below,
    // which is valid only because the object now has a RectTransform.
    image->ReplaceTransform(std::make_unique<engine::RectTransform>());
    image->transform().SetParent(&canvas->transform(), false);
    auto* rect = static_cast<engine::RectTransform*>(&image->transform());
    // Anchors at opposite corners with a size delta of zero stretch the image over its whole
    // parent, whatever the screen size.
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetSizeDelta({0, 0});
    image->AddComponent<engine::Image>()->SetColor(engine::Color(0.2f, 0.4f, 0.2f, 1));
    return canvas;
}

float GroupAlpha(const engine::GameObject* canvas)
{
    // A canvas without a group counts as fully visible, so 0 can only come from a group that was
    // really set to transparent.
    const auto* group = canvas->GetComponent<engine::CanvasGroup>();
    return group ? group->alpha() : 1.0f;
}

bool UnderMenu(const engine::GameObject* object, const VorlixDebugMenu& menu)
{
    // Climbs from the object itself to the root, so the menu's own object counts as under the
    // menu. A null object skips the loop and gives false.
    for (const engine::Transform* t = object ? &object->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &menu.gameObject())
            return true;
    return false;
}

TEST_F(DebugMenuTest, ToggleAllUiHidesEveryGameCanvasAndShowsThemAgainUnderThePanel)
{
    // The screens' canvas and an effects canvas drawn above it.
    engine::GameObject* screens = FullScreenCanvas(*world, "GameCanvas", 0);
    // The manager knows the first canvas only. The effects canvas is a separate root, so hiding it
    // shows that the switch reaches beyond the screen manager's canvas.
    world->CreateGameObject("ScreenManager")
        ->AddComponent<VXUserInterface::ScreenManager>()
        ->SetRootCanvas(screens->GetComponent<engine::Canvas>());
    engine::GameObject* effects = FullScreenCanvas(*world, "EffectsCanvas", 40);
    // The panel opens on page 0 and two steps lead to page 2. The page must be active in the
    // hierarchy, or the tap below would find nothing to hit.
    menu->OnTogglePressed();
    menu->OnNextPagePressed();
    menu->OnNextPagePressed();
    VorlixDebugPage* page = menu->Page(2);
    ASSERT_TRUE(page->gameObject().activeInHierarchy());
    Tap(page->FindButton("Toggle All UI")->gameObject());
    EXPECT_EQ(GroupAlpha(screens), 0.0f);
    EXPECT_EQ(GroupAlpha(effects), 0.0f);
    EXPECT_EQ(GroupAlpha(&menu->gameObject()), 1.0f) << "the menu itself stays";
    // A canvas that opens while the UI is hidden (a pop-up, the next screen) is hidden too.
    engine::GameObject* later = FullScreenCanvas(*world, "PopUpCanvas", 100);
    // The new canvas is hidden by a later frame and not by its creation, so one frame has to run
    // before the check.
    Step();
    EXPECT_EQ(GroupAlpha(later), 0.0f);

    Tap(page->FindButton("Toggle All UI")->gameObject());
    for (const engine::GameObject* canvas : {screens, effects, later})
        EXPECT_EQ(GroupAlpha(canvas), 1.0f) << canvas->name();
    // The panel is still drawn over the game and still takes the pointer.
    const std::vector<engine::UiDrawItem> items = engine::ui::CollectDrawList(*world);
    // The list is in drawing order, later items on top. Its size serves as "not found": the
    // asserts below require game graphics before the first menu item and at least one menu item.
    // From there on nothing but menu items may follow, even with the pop-up canvas at order 100.
    size_t firstOfMenu = items.size();
    for (size_t i = 0; i < items.size(); ++i)
        if (UnderMenu(items[i].object.Get(), *menu))
        {
            firstOfMenu = i;
            break;
        }
    ASSERT_GT(firstOfMenu, 0u) << "the game's canvases are drawn";
    ASSERT_LT(firstOfMenu, items.size()) << "the menu is drawn";
    for (size_t i = firstOfMenu; i < items.size(); ++i)
        EXPECT_TRUE(UnderMenu(items[i].object.Get(), *menu)) << "a game graphic drawn over the panel";
    // Full-screen images lie under this point too, so the camera turning red shows that the panel
    // received the pointer.
    Tap(page->FindButton("Camera Back Red")->gameObject());
    EXPECT_EQ(camera->backgroundColor(), engine::Color::red);
}

TEST_F(DebugMenuTest, SwitchesFollowTheDefaultsAndDriveTheLogChannels)
{
    ASSERT_EQ(settingsPage->Toggles().size(), 3u);
    EXPECT_EQ(settingsPage->Toggles()[0]->Description(), "CORE");
    EXPECT_EQ(Switches(), (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(Debugger::IsLoggingEnabled(0));
    EXPECT_FALSE(Debugger::IsLoggingEnabled(2));
    EXPECT_EQ(settingsPage->Toggles()[2]->ToggleImage()->color(), engine::Color::red);

    settingsPage->Toggles()[2]->OnClicked();
    EXPECT_TRUE(Debugger::IsLoggingEnabled(2));
    EXPECT_EQ(settingsPage->Toggles()[2]->ToggleImage()->color(), engine::Color::green);
    // A count of 1 after the first click also means that building the page from the defaults saved
    // nothing.
    EXPECT_EQ(settingsPage->SaveCount(), 1) << "a click saves";
    ASSERT_EQ(Saved().size(), 3u);
    EXPECT_TRUE(Saved()[2].IsEnabled());
}

TEST_F(DebugMenuTest, DisableAllSavesOnceAndARestartRestoresTheSwitches)
{
    settingsPage->FindButton("Disable All")->Press();
    // Two switches change here, CORE and SAVE_DATA, so saving per switch would raise the count
    // above 1.
    EXPECT_EQ(settingsPage->SaveCount(), 1) << "one save for the whole list";
    EXPECT_EQ(Switches(), (std::vector<bool>{false, false, false}));
    for (int system = 0; system < 3; ++system)
        EXPECT_FALSE(Debugger::IsLoggingEnabled(system));
    for (const DebuggerSetting& s : Saved())
        EXPECT_FALSE(s.IsEnabled());

    Restart();
    EXPECT_EQ(Switches(), (std::vector<bool>{false, false, false}))
        << "the saved list wins over the defaults";
    EXPECT_FALSE(Debugger::IsLoggingEnabled(0));

    settingsPage->FindButton("Enable All")->Press();
    EXPECT_EQ(Switches(), (std::vector<bool>{true, true, true}));
    settingsPage->FindButton("Reset Settings")->Press();
    EXPECT_EQ(Switches(), (std::vector<bool>{true, true, false}));
    // The page was created anew by the restart and its count began again at 0: "Enable All" makes
    // it 1 and "Reset Settings" 2. The "Disable All" before the restart is not included.
    EXPECT_EQ(settingsPage->SaveCount(), 2);
    EXPECT_FALSE(Saved()[2].IsEnabled());
}

TEST_F(DebugMenuTest, EmptyOrForeignSavedListsFallBackToTheDefaults)
{
    struct Case
    {
        std::vector<DebuggerSetting> saved;
        std::vector<bool> expected;
    };
    const Case cases[] = {
        {{}, {true, true, false}},                                   // empty counts as missing
        {{{2, true}, {99, true}, {-4, false}}, {true, true, true}},  // unknown systems dropped, rest default
        {{{1, false}}, {true, false, false}},
    };
    for (const Case& c : cases)
    {
        // SetList replaces what the previous case left behind. Restart then writes it to the data
        // folder and reads it back, so the list takes the same way as one saved by the page.
        VXCore::Nexum::Core()->SetList(KEY, c.saved);
        Restart();
        EXPECT_EQ(Switches(), c.expected) << c.saved.size() << " saved";
        // The page's own list has one entry per known system in each case: dropped entries do not
        // lengthen it and missing ones do not shorten it.
        EXPECT_EQ(settingsPage->Settings().size(), 3u);
    }
}
TEST_F(DebugMenuTest, PageTemplateWithoutToggleSupportSaysSoInsteadOfSwitches)
{
    auto prefab = engine::Resources::Load("Prefabs/Debug/DebugPage");
    ASSERT_NE(prefab, nullptr);
    engine::GameObject* pageObject = prefab->Instantiate();
    ASSERT_NE(pageObject, nullptr);
    // An old page template: no toggle template under it.
    for (auto* toggle : pageObject->GetComponentsInChildren<VorlixDebugToggle>(true))
        world->DestroyImmediate(&toggle->gameObject());
    // The page is added and configured by hand, without the menu, so that it works on the stripped
    // template.
    auto* page = pageObject->AddComponent<DebuggerSettingsDebugPage>();
    page->Config("Debugger Settings");
    EXPECT_TRUE(page->Toggles().empty());
    ASSERT_EQ(page->Texts().size(), 1u);
    EXPECT_NE(page->Texts()[0]->TextComponent()->text().find("toggle support"), std::string::npos);
    EXPECT_EQ(page->Texts()[0]->TextComponent()->fontSize(), 40);
    EXPECT_EQ(page->Grid()->cellSize(), engine::Vector2(1000, 120));
    EXPECT_EQ(page->Buttons().size(), 3u) << "the three buttons are still there";
}
}  // namespace
