// Pop-ups: showing one on the framework canvas, the open count and its notifications, closing
// with and without an outro, the back-button rule, the framework's information and
// forced-connection pop-ups, and pop-ups that cannot be shown (no canvas, no template, wrong
// type) leaving nothing behind.
#include "core/ui/pop_up_base.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/services/core_interfaces.h"
#include "core/ui/core_ui.h"
#include "core/ui/pop_up_force_connection.h"
#include "core/ui/pop_up_info.h"
#include "engine/content/resources.h"
#include "engine/ui/graphic.h"
#include "ui_test_support.h"

using namespace VXCore::UI;
using VXCore::CoreEvents;
using VXCore::Nexum;

namespace
{
// Builds a CoreUI from templates but leaves it unregistered, so that a test can also run without a
// framework canvas. The subscriptions collect the open count sent with each notification: showing
// one pop-up gives 1, closing it gives 0.
class PopUpTest : public ui_test::UiWorldTest
{
protected:
    void SetUp() override
    {
        ui_test::UiWorldTest::SetUp();
        auto config = std::make_shared<VXCore::CoreUIInterface>();
        config->m_canvas = engine::Resources::Load("TestUI/FrameworkCanvas");
        config->m_prefabInfoPopUp = engine::Resources::Load("TestUI/PopUpOutro");
        config->m_prefabForceConnectionPopUp = engine::Resources::Load("TestUI/PopUpForce");
        coreUI = std::make_unique<CoreUI>(config);
        UIEvents::PopUpShown.Subscribe(
            engine::Delegate<void(int)>::FromCallable(&shown, [this](int n) { shown.push_back(n); }));
        UIEvents::PopUpClosed.Subscribe(
            engine::Delegate<void(int)>::FromCallable(&closed, [this](int n) { closed.push_back(n); }));
    }
    // The world and its pop-ups go first, while the CoreUI that supplied their canvas still
    // exists.
    void TearDown() override
    {
        ui_test::UiWorldTest::TearDown();
        coreUI.reset();
    }
    // Only the screen layer is passed and the other services stay null, which is enough for
    // pop-ups to find their canvas.
    void RegisterCanvas()
    {
        Nexum::InitialiseCoreNexum(nullptr, nullptr, nullptr, nullptr, coreUI.get(), nullptr, nullptr);
    }
    size_t LivePopUps() const { return world->FindObjectsOfType<PopUpBase>(true).size(); }

    std::unique_ptr<CoreUI> coreUI;
    std::vector<int> shown, closed;
};
}  // namespace

// Tries three failures in turn: no canvas, a template without the requested component, and an
// unknown path. The frame stepped at the end lets any half-made object go before the live objects,
// the open count and the notifications are checked.
TEST_F(PopUpTest, PopUpsThatCannotBeShownLeaveNothingBehind)
{
    // No framework canvas registered.
    EXPECT_EQ(PopUpBase::ShowPopup<PopUpInfo>("TestUI/PopUpPlain"), nullptr);
    EXPECT_TRUE(HasError("TestUI/PopUpPlain"));
    RegisterCanvas();
    // The template has no component of the requested kind.
    EXPECT_EQ(PopUpBase::ShowPopup<PopUpForceConnection>("TestUI/PopUpPlain"), nullptr);
    // No template at the path.
    m_errors->clear();
    EXPECT_EQ(PopUpBase::ShowPopup<PopUpInfo>("TestUI/NoSuchPopUp"), nullptr);
    EXPECT_TRUE(HasError("TestUI/NoSuchPopUp"));
    Step();
    EXPECT_EQ(LivePopUps(), 0u);
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
    EXPECT_TRUE(shown.empty());
}

TEST_F(PopUpTest, ShowAndCloseWithoutOutro)
{
    RegisterCanvas();
    // These events carry the pop-up itself, while the UIEvents lists of the fixture carry the open
    // count. Both must fire once per pop-up.
    std::vector<engine::Component*> shownEvents, closedEvents;
    CoreEvents::PopupShown.Subscribe(engine::Delegate<void(engine::Component*)>::FromCallable(
        &shownEvents, [&](engine::Component* c) { shownEvents.push_back(c); }));
    CoreEvents::PopupClosed.Subscribe(engine::Delegate<void(engine::Component*)>::FromCallable(
        &closedEvents, [&](engine::Component* c) { closedEvents.push_back(c); }));

    const int before = PopUpBase::NumPopupsActive();
    int callbacks = 0;
    PopUpInfo* popUp = PopUpBase::ShowPopup<PopUpInfo>("TestUI/PopUpPlain", [&] { ++callbacks; });
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(PopUpBase::NumPopupsActive(), before + 1);
    EXPECT_TRUE(PopUpBase::IsTherePopupActive());
    EXPECT_EQ(shown, std::vector<int>{1});
    EXPECT_EQ(shownEvents, std::vector<engine::Component*>{popUp});
    // On the framework canvas, drawn last, with its template's local layout.
    engine::GameObject* canvas = coreUI->GetCanvas();
    EXPECT_EQ(popUp->transform().parent(), &canvas->transform());
    // Siblings are drawn in order, so the last index puts the pop-up above everything else on the
    // canvas.
    EXPECT_EQ(popUp->transform().GetSiblingIndex(), canvas->transform().childCount() - 1);
    EXPECT_EQ(popUp->transform().localPosition(), (engine::Vector3{10, 20, 0}));

    popUp->Close();
    EXPECT_EQ(callbacks, 1);  // within the call
    // The object still exists until the next frame, so a second Close is possible, as with a
    // double tap. It must not run the callback or send the closed event again.
    popUp->Close();
    EXPECT_EQ(callbacks, 1);
    Step();
    EXPECT_EQ(LivePopUps(), 0u);
    EXPECT_EQ(PopUpBase::NumPopupsActive(), before);
    EXPECT_EQ(closed, std::vector<int>{0});
    EXPECT_EQ(closedEvents.size(), 1u);
}

TEST_F(PopUpTest, OutroRunsBeforeTheCallbackAndDestruction)
{
    RegisterCanvas();
    int callbacks = 0;
    PopUpInfo* popUp = PopUpBase::ShowPopup<PopUpInfo>("TestUI/PopUpOutro", [&] { ++callbacks; });
    ASSERT_NE(popUp, nullptr);
    // The handle can be asked whether the pop-up is alive after its destruction, when the raw
    // pointer may no longer be used.
    engine::Handle<PopUpInfo> handle(popUp);
    Step(20);  // let the intro finish
    popUp->Close();
    Step(5);
    popUp->Close();  // restarts the outro; the callback still runs once
    EXPECT_EQ(callbacks, 0);
    Step(8);
    // 13 frames have passed since the first Close and 8 since the second, and the outro still has
    // to be running, with the callback held back and the object alive.
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(handle.IsAlive());
    Step(12);
    // Now 20 frames after the second Close the outro is over: the callback ran once in spite of
    // two Close calls, and the object is gone.
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(handle.IsAlive());
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
}

// The back press is ignored while two pop-ups are open. Once the first is closed the count is 1,
// and the same press closes the second.
TEST_F(PopUpTest, BackButtonClosesOnlyASinglePopUp)
{
    RegisterCanvas();
    int firstClosed = 0, secondClosed = 0;
    PopUpInfo* first = PopUpBase::ShowPopup<PopUpInfo>("TestUI/PopUpPlain", [&] { ++firstClosed; });
    PopUpInfo* second = PopUpBase::ShowPopup<PopUpInfo>("TestUI/PopUpPlain", [&] { ++secondClosed; });
    ASSERT_TRUE(first && second);
    CoreEvents::SendSystemBackPressedEvent();
    Step();
    // The sum covers both pop-ups, so neither the older nor the newer one may have reacted.
    EXPECT_EQ(firstClosed + secondClosed, 0);
    first->Close();
    Step();
    CoreEvents::SendSystemBackPressedEvent();
    Step();
    EXPECT_EQ(secondClosed, 1);
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);

    // The forced-connection pop-up refuses the back button.
    PopUpForceConnection* force = PopUpBase::ShowPopup<PopUpForceConnection>("TestUI/PopUpForce");
    ASSERT_NE(force, nullptr);
    // Turned off so that a connection check cannot close the pop-up; only the back press could
    // change the count here.
    force->m_autoCloseWhenConnection = false;
    CoreEvents::SendSystemBackPressedEvent();
    Step();
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 1);
}

TEST_F(PopUpTest, ForcedConnectionPopUpClosesOnceOnline)
{
    RegisterCanvas();
    int closedCalls = 0;
    // Uses the overload that takes the template itself, here the one given to CoreUI in SetUp,
    // instead of a resource path.
    PopUpForceConnection* force =
        PopUpBase::ShowPopup<PopUpForceConnection>(coreUI->GetForceConnectionPopUp(), [&] { ++closedCalls; });
    ASSERT_NE(force, nullptr);
    // The two steps bracket the first check: after 50 frames it has not come yet, and after 65 in
    // all it has closed the pop-up.
    Step(50);
    EXPECT_EQ(closedCalls, 0);
    Step(15);  // the first check comes after 1 s; without network settings the device is online
    EXPECT_EQ(closedCalls, 1);
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
}

TEST_F(PopUpTest, InformationPopUpThroughTheFacade)
{
    RegisterCanvas();
    int callbacks = 0;
    Nexum::Core()->ShowPopUpInfo([&] { ++callbacks; }, "Server unreachable");
    // The facade call returns nothing, so the pop-up has to be looked up in the world. Exactly one
    // may exist at this point.
    std::vector<PopUpInfo*> popUps = world->FindObjectsOfType<PopUpInfo>();
    ASSERT_EQ(popUps.size(), 1u);
    EXPECT_EQ(popUps[0]->GetBodyText()->text(), "Server unreachable");
    PopUpInfo* plain = coreUI->ShowInfoPopUp(nullptr, "");
    ASSERT_NE(plain, nullptr);
    // An empty body text does not blank the pop-up; the text of the template stays.
    EXPECT_EQ(plain->GetBodyText()->text(), "Default body");
    // One framework canvas serves every pop-up.
    EXPECT_EQ(popUps[0]->transform().parent(), plain->transform().parent());

    // Without a delegate nothing is shown.
    CoreUI bare(nullptr);
    // A CoreUI built without its configuration has neither templates nor a canvas, so both calls
    // answer null instead of failing.
    EXPECT_EQ(bare.ShowInfoPopUp(nullptr, "x"), nullptr);
    EXPECT_EQ(bare.GetCanvas(), nullptr);
}
