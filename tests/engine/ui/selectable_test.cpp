// Buttons (content bindings and code listeners), interactability, selection, toggles and input
// fields.
#include "engine/ui/selectable.h"

#include "engine/content/resources.h"
#include "ui_test_fixture.h"

namespace engine::test
{
namespace
{
// The target of the button bindings in assets/test_ui/resources/UiTest/ButtonPanel.json.
class UiTestReceiver : public Component
{
public:
    // A count and not a flag, so that a handler called twice by one click shows up as 2.
    int continues = 0;
    int amount = 0;
    void OnContinuePressed() { ++continues; }
    // Sums its arguments, so 5 after a single tap shows that the argument arrived and was added
    // once.
    void AddAmount(int n) { amount += n; }
    static void Reflect(TypeBuilder<UiTestReceiver>& b)
    {
        // Content finds the handlers by these strings, so changing one means changing the JSON
        // too. The pair covers a handler without an argument and one that takes an int.
        b.Binding("OnContinuePressed", &UiTestReceiver::OnContinuePressed)
            .Binding("AddAmount", &UiTestReceiver::AddAmount);
    }
};

class SelectableTest : public UiFixture
{
protected:
    // The panel holds a component of this type, so the type must be registered before the template
    // is loaded; the constructor runs ahead of each test body.
    SelectableTest() { TypeRegistry::Instance().RegisterComponent<UiTestReceiver>("UiTestReceiver"); }

    // x and y give the lower-left corner, so the tests aim at (x + 50, y + 50), the middle of the
    // box.
    Button* MakeButton(const std::string& name, GameObject* parent, float x, float y)
    {
        GameObject* go = MakeImageBox(name, parent, x, y, 100, 100);
        return go->AddComponent<Button>();
    }
};

// The test makes no canvas of its own, so the tap relies on what the template and the fixture
// bring.
TEST_F(SelectableTest, TemplateButtonCallsNamedBindingsOnAnotherObject)
{
    auto panel = Resources::Load("UiTest/ButtonPanel");
    ASSERT_TRUE(panel);
    GameObject* root = panel->Instantiate();
    ASSERT_TRUE(root);
    auto* receiver = root->transform().Find("Receiver")->GetComponent<UiTestReceiver>();
    auto* button = root->transform().Find("ContinueButton")->GetComponent<Button>();
    // A fatal check, because the lines below dereference both pointers.
    ASSERT_TRUE(receiver && button);
    int listened = 0;
    button->onClick().AddListener([&] { ++listened; });

    Tap({540, 960});  // the button is 400 x 200 at the centre
    // One tap must run both content bindings and the code listener, once each.
    EXPECT_EQ(receiver->continues, 1);
    EXPECT_EQ(receiver->amount, 5);
    EXPECT_EQ(listened, 1);

    // The label's offsets were applied and its rich text reads plainly.
    auto* label = root->transform().Find("ContinueButton/Label")->GetComponent<Text>();
    EXPECT_EQ(label->PlainText(), "Continue");
    // The button's 400 x 200 less insets that add up to 20 on each axis.
    EXPECT_EQ(dynamic_cast<RectTransform&>(label->transform()).rect().size(), Vector2(380, 180));

    // Outside the button: nothing.
    Tap({100, 100});
    EXPECT_EQ(receiver->continues, 1);
}

TEST_F(SelectableTest, NonInteractableButtonsDoNotClick)
{
    MakeEventSystem();
    GameObject* canvas = MakeCanvas();
    Button* button = MakeButton("b", canvas, 0, 0);
    int clicks = 0;
    button->onClick().AddListener([&] { ++clicks; });
    Tap({50, 50});
    EXPECT_EQ(clicks, 1);

    button->SetInteractable(false);
    Tap({50, 50});
    // Press() needs no pointer, so this shows that the button itself refuses the click and not
    // just the hit test.
    button->Press();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Disabled);

    // The button's own flag is restored first, so that only the group on the canvas can stop the
    // next tap.
    button->SetInteractable(true);
    auto* group = canvas->AddComponent<CanvasGroup>();
    group->SetInteractable(false);
    Tap({50, 50});
    EXPECT_EQ(clicks, 1);
    group->SetInteractable(true);
    Tap({50, 50});
    EXPECT_EQ(clicks, 2);
}

// Along y = 50 the boxes cover 0 to 100, 200 to 300 and 400 to 500, so each tap hits exactly one
// of them.
TEST_F(SelectableTest, SelectionIsTheLastPressedInteractableControl)
{
    MakeEventSystem();
    GameObject* canvas = MakeCanvas();
    Button* a = MakeButton("a", canvas, 0, 0);
    Button* b = MakeButton("b", canvas, 200, 0);
    MakeImageBox("plain", canvas, 400, 0, 100, 100);
    UiSystem& ui = world().GetSystem<UiSystem>();

    Tap({50, 50});
    EXPECT_EQ(ui.currentSelectedGameObject(), &a->gameObject());
    EXPECT_EQ(a->currentSelectionState(), Selectable::SelectionState::Selected);
    Tap({250, 50});
    EXPECT_EQ(ui.currentSelectedGameObject(), &b->gameObject());
    EXPECT_EQ(a->currentSelectionState(), Selectable::SelectionState::Normal);
    // Pressing something that is not a control clears the selection.
    Tap({450, 50});
    EXPECT_EQ(ui.currentSelectedGameObject(), nullptr);
    // The selection is already empty at this point, so the last check shows that a disabled
    // control cannot take it.
    b->SetInteractable(false);
    Tap({250, 50});
    EXPECT_EQ(ui.currentSelectedGameObject(), nullptr);
}

TEST_F(SelectableTest, ButtonTintsItsTargetWithoutTouchingTheAuthoredColour)
{
    MakeEventSystem();
    GameObject* canvas = MakeCanvas();
    Button* button = MakeButton("b", canvas, 0, 0);
    auto* image = button->GetComponent<Image>();
    image->SetColor(Color::red);
    // The pointer stays down while the state is read; a full Tap would already have released the
    // button.
    Down({50, 50});
    Frame();
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Pressed);
    // The tint goes into the renderer colour and is expected in full after one frame, while
    // color() keeps the authored 1.0. The draw list multiplies the two.
    EXPECT_NEAR(image->canvasRendererColor().r, 0.78f, 1e-6f);
    EXPECT_EQ(image->color().r, 1.0f);
    Up({50, 50});
    Frame();
}

TEST_F(SelectableTest, ToggleFlipsNotifiesAndFollowsItsGroup)
{
    MakeEventSystem();
    GameObject* canvas = MakeCanvas();
    auto* group = canvas->AddComponent<ToggleGroup>();
    auto makeToggle = [&](const std::string& name, float x)
    {
        GameObject* go = MakeImageBox(name, canvas, x, 0, 100, 100);
        GameObject* check = MakeImageBox(name + "Check", go, 0, 0, 100, 100);
        // The check mark covers the whole box, so it is taken out of raycasts and the taps land on
        // the toggle's own image.
        check->GetComponent<Image>()->SetRaycastTarget(false);
        auto* t = go->AddComponent<Toggle>();
        // Both toggles start off, whatever a new Toggle holds, so the first tap turns one on.
        t->SetIsOnWithoutNotify(false);
        t->SetGraphic(check->GetComponent<Image>());
        return t;
    };
    Toggle* a = makeToggle("a", 0);
    Toggle* b = makeToggle("b", 200);
    std::vector<bool> aChanges;
    // std::get throws if the event carries anything but a bool, so the argument's type is tested
    // along with its value.
    a->onValueChanged().AddListener([&](const BindingArg& arg) { aChanges.push_back(std::get<bool>(arg)); });

    Tap({50, 50});
    EXPECT_TRUE(a->isOn());
    // The mark is shown and hidden by its renderer alpha, 1 for on and 0 for off.
    EXPECT_EQ(a->graphic()->canvasRendererColor().a, 1.0f);
    Tap({50, 50});
    EXPECT_FALSE(a->isOn());
    EXPECT_EQ(a->graphic()->canvasRendererColor().a, 0.0f);
    EXPECT_EQ(aChanges, (std::vector<bool>{true, false}));

    // The toggles join the group only now, because the second tap above had to turn a off with no
    // other toggle on.
    a->SetGroup(group);
    b->SetGroup(group);
    a->SetIsOn(true);
    Tap({250, 50});
    EXPECT_TRUE(b->isOn());
    EXPECT_FALSE(a->isOn());
    // The only toggle on in a group that may not be all off stays on.
    Tap({250, 50});
    EXPECT_TRUE(b->isOn());
    group->SetAllowSwitchOff(true);
    Tap({250, 50});
    EXPECT_FALSE(b->isOn());
}

TEST(InputFieldValidation, PerContentType)
{
    using CT = InputField::ContentType;
    struct Case
    {
        CT type;
        const char* typed;
        const char* expected;
    };
    // Filtering drops single characters and keeps the rest. A minus counts only in front, so
    // "12-3a4" gives 1234, and only the first decimal point stays, so "-1.2.3,4" gives -1.234.
    // Names lose leading and doubled spaces and get a capital at each word start but not after an
    // apostrophe. In addresses a second @ and a repeated dot go.
    const Case cases[] = {
        {CT::Standard, "Hi there!", "Hi there!"},
        {CT::IntegerNumber, "12-3a4", "1234"},
        {CT::IntegerNumber, "-12", "-12"},
        {CT::DecimalNumber, "-1.2.3,4", "-1.234"},
        {CT::Alphanumeric, "ab_12 C!", "ab12C"},
        {CT::Name, "john o'neil  smith", "John O'neil Smith"},
        {CT::Name, " mARY", "Mary"},
        {CT::EmailAddress, "a..b@@c.d", "a.b@c.d"},
        {CT::EmailAddress, "me+1@x y", "me+1@xy"},
        {CT::Pin, "12a34", "1234"},
        {CT::Password, "p a$$", "p a$$"},
    };
    // A plain TEST has no fixture, so the types, the world and the RectTransform are set up by
    // hand.
    RegisterUiTypes();
    World world(UiSettings());
    GameObject* go = world.CreateGameObject("field");
    go->ReplaceTransform(std::make_unique<RectTransform>());
    auto* field = go->AddComponent<InputField>();
    for (const Case& c : cases)
    {
        // One field serves all cases, so the type must be set before the text; otherwise the rule
        // of the previous case would filter it.
        field->SetContentType(c.type);
        field->SetText(c.typed);
        // The scoped enum cannot be streamed as it is, hence the cast to its number.
        EXPECT_EQ(field->text(), c.expected)
            << "typed '" << c.typed << "' as type " << static_cast<int>(c.type);
    }
}

TEST_F(SelectableTest, InputFieldTypingLimitsAndEndEdit)
{
    MakeEventSystem();
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeImageBox("field", canvas, 0, 0, 300, 100);
    GameObject* labelObject = MakeBox("label", go, 0, 0, 300, 100);
    auto* label = labelObject->AddComponent<Text>();
    // The label lies over the whole field, so it must not catch the tap that gives the field
    // focus.
    label->SetRaycastTarget(false);
    auto* field = go->AddComponent<InputField>();
    field->SetTextComponent(label);
    field->SetContentType(InputField::ContentType::Pin);
    field->SetCharacterLimit(4);
    std::vector<std::string> ended, changed;
    field->onEndEdit().AddListener([&](const BindingArg& a) { ended.push_back(std::get<std::string>(a)); });
    field->onValueChanged().AddListener([&](const BindingArg& a)
                                        { changed.push_back(std::get<std::string>(a)); });
    UiSystem& ui = world().GetSystem<UiSystem>();

    // Keys before focus go nowhere.
    ui.SubmitText("9");
    EXPECT_EQ(field->text(), "");

    Tap({50, 50});
    ASSERT_EQ(ui.focusedInputField(), field);
    // The x is dropped without using up the limit: 1, 2, 3 and 4 fill the four places and the 5 is
    // refused.
    ui.SubmitText("12x345");
    EXPECT_EQ(field->text(), "1234");
    // The label shows one star per character, while text() still returns the digits.
    EXPECT_EQ(label->text(), "****");
    ui.SubmitKey(UiKey::Backspace);
    EXPECT_EQ(field->text(), "123");
    ui.SubmitKey(UiKey::Return);
    EXPECT_EQ(ended, (std::vector<std::string>{"123"}));
    EXPECT_EQ(ui.focusedInputField(), nullptr);
    // One event per submission that altered the text, not one per character. The 9 sent before
    // focus and the Return add none.
    EXPECT_EQ(changed, (std::vector<std::string>{"1234", "123"}));

    // Escape restores the text from before the edit; pressing elsewhere ends an edit too.
    Tap({50, 50});
    // Three digits are left from the first edit, so there is room for one more under the limit of
    // four.
    ui.SubmitText("9");
    ui.SubmitKey(UiKey::Escape);
    EXPECT_EQ(field->text(), "123");
    Tap({50, 50});
    ui.SubmitText("7");
    Tap({800, 800});
    // The second "123" comes from Escape: a cancelled edit also reports its end, with the restored
    // text. The tap at (800, 800), far outside the 300 x 100 field, keeps the 7 and reports
    // "1237".
    EXPECT_EQ(ended, (std::vector<std::string>{"123", "123", "1237"}));
}

}  // namespace
}  // namespace engine::test
