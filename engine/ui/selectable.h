// Interactive controls: the selectable base, buttons, toggles (and their groups) and input fields.
#pragma once

#include <string>
#include <string_view>

#include "engine/content/bound_event.h"
#include "engine/content/type_registry.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "engine/ui/event_system.h"
#include "engine/ui/fwd.h"

namespace engine
{
// The tint colours of a selectable per state, multiplied by colorMultiplier.
struct ColorBlock
{
    Color normalColor = Color::white;
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;  // kept for content; tints apply at once

    static void Reflect(TypeBuilder<ColorBlock>& b);
};

// Base of controls that can be pressed and selected. Tints its target graphic by state (through
// the graphic's renderer colour, so the authored colour stays). Interactable only when its own
// flag and every canvas group above allow it.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler
{
public:
    // How state shows: a colour tint of the target graphic, or nothing.
    enum class Transition
    {
        None,
        ColorTint,
        SpriteSwap,  // accepted from content; treated as None
        Animation    // accepted from content; treated as None
    };
    // The state shown.
    enum class SelectionState
    {
        Normal,
        Highlighted,
        Pressed,
        Selected,
        Disabled
    };

    bool interactable() const { return m_interactable; }
    void SetInteractable(bool value);
    // The own flag and the canvas groups above.
    bool IsInteractable() const;
    Transition transition() const { return m_transition; }
    void SetTransition(Transition t) { m_transition = t; }
    const ColorBlock& colors() const { return m_colors; }
    void SetColors(const ColorBlock& colors) { m_colors = colors; }
    Graphic* targetGraphic() const { return m_targetGraphic.Get(); }
    void SetTargetGraphic(Graphic* graphic);
    SelectionState currentSelectionState() const;
    // Makes this the event system's selected object.
    void Select();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSelect() override;
    void OnDeselect() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Reflect(TypeBuilder<Selectable>& b);

protected:
    void ApplyTint();

    bool m_interactable = true;
    Transition m_transition = Transition::ColorTint;
    ColorBlock m_colors;
    Handle<Graphic> m_targetGraphic;
    bool m_pointerDown = false;
    bool m_pointerInside = false;
    bool m_hasSelection = false;
};

// A push button: a click (press and release over it) invokes onClick when interactable.
class Button : public Selectable, public IPointerClickHandler
{
public:
    // Calls in content plus code listeners; invoked with no argument.
    BoundEvent& onClick() { return m_onClick; }
    // Clicks the button from code (same checks as a pointer click).
    void Press();

    void OnPointerClick(PointerEventData& eventData) override;
    static void Reflect(TypeBuilder<Button>& b);

private:
    BoundEvent m_onClick;
};

class Toggle;

// Keeps at most one toggle of a set on (exactly one unless allowSwitchOff).
class ToggleGroup : public Component
{
public:
    bool allowSwitchOff() const { return m_allowSwitchOff; }
    void SetAllowSwitchOff(bool value) { m_allowSwitchOff = value; }
    // Turns every other toggle of the group off (their onValueChanged fire).
    void NotifyToggleOn(Toggle& toggle);
    // Whether any toggle of the group is on.
    bool AnyTogglesOn() const;
    void SetAllTogglesOff();
    // The group's toggles (those whose group field names this group), in creation order.
    std::vector<Toggle*> toggles() const;

    static void Reflect(TypeBuilder<ToggleGroup>& b);

private:
    bool m_allowSwitchOff = false;
};

// An on/off switch: a click flips isOn (within its group's rules) and invokes onValueChanged with
// the new value. Its graphic is shown while on.
class Toggle : public Selectable, public IPointerClickHandler
{
public:
    bool isOn() const { return m_isOn; }
    // Sets the value; onValueChanged fires when it changes.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    ToggleGroup* group() const { return m_group.Get(); }
    void SetGroup(ToggleGroup* group);
    Graphic* graphic() const { return m_graphic.Get(); }
    void SetGraphic(Graphic* graphic);
    // Invoked with the new value (a bool argument).
    BoundEvent& onValueChanged() { return m_onValueChanged; }

    void OnPointerClick(PointerEventData& eventData) override;
    void OnEnable() override;
    static void Reflect(TypeBuilder<Toggle>& b);

private:
    void Set(bool value, bool notify);
    void ShowGraphic();

    bool m_isOn = true;
    Handle<ToggleGroup> m_group;
    Handle<Graphic> m_graphic;
    BoundEvent m_onValueChanged;
};

// A single-line text entry. Selecting it (pressing it) focuses it; the host then feeds typed
// text and keys through the event system. Every character is validated against the content
// type; characterLimit (0: none) caps the length in code points. Return or losing the selection
// ends the edit (onEndEdit with the text); Escape restores the text from before the edit and
// ends it too.
class InputField : public Selectable, public IPointerClickHandler
{
public:
    enum class ContentType
    {
        Standard,
        Autocorrected,  // as Standard
        IntegerNumber,
        DecimalNumber,
        Alphanumeric,
        Name,
        EmailAddress,
        Password,
        Pin,
        Custom  // as Standard
    };

    const std::string& text() const { return m_text; }
    // Replaces the text (validated and limited character by character); onValueChanged fires
    // when it changes.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);
    ContentType contentType() const { return m_contentType; }
    void SetContentType(ContentType type) { m_contentType = type; }
    int characterLimit() const { return m_characterLimit; }
    void SetCharacterLimit(int limit) { m_characterLimit = limit; }
    bool readOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }
    Text* textComponent() const { return m_textComponent.Get(); }
    void SetTextComponent(Text* text);
    Graphic* placeholder() const { return m_placeholder.Get(); }
    void SetPlaceholder(Graphic* placeholder);
    // Invoked with the text (a string argument) after every change.
    BoundEvent& onValueChanged() { return m_onValueChanged; }
    // Invoked with the text when editing ends.
    BoundEvent& onEndEdit() { return m_onEndEdit; }

    // Whether the field is being edited (has keyboard focus).
    bool isFocused() const { return m_focused; }
    void ActivateInputField();
    void DeactivateInputField();
    // The character `c` (a code point) as this content type accepts it at `position` of
    // `text`: the character itself, a changed one (Name capitalisation) or 0 when refused.
    static uint32_t Validate(ContentType type, const std::string& text, size_t position, uint32_t c);

    // Keyboard input (from UiSystem): appended text and keys.
    void AppendText(std::string_view utf8);
    void ProcessKey(UiKey key);

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<InputField>& b);

private:
    bool Insert(uint32_t c);
    void Changed(bool notify);
    void UpdateLabel();

    std::string m_text;
    ContentType m_contentType = ContentType::Standard;
    int m_characterLimit = 0;
    bool m_readOnly = false;
    Handle<Text> m_textComponent;
    Handle<Graphic> m_placeholder;
    BoundEvent m_onValueChanged;
    BoundEvent m_onEndEdit;
    std::string m_originalText;
    bool m_focused = false;
};

}  // namespace engine
