/*
 * Implements controls that react to pointer, selection and keyboard events. Selectable keeps
 * pressed, inside and selected flags, derives one state from them and tints its target graphic;
 * Button, Toggle and InputField build on it. Toggles in a group call back into each other through
 * ToggleGroup, so a toggle's value must be stored before the group is told. InputField passes all
 * new text through Insert and Validate one code point at a time, and its edit runs from
 * ActivateInputField to DeactivateInputField, with the starting text kept for Escape.
 */
#include "engine/ui/selectable.h"

#include <algorithm>

#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine
{
namespace
{
// Clamping matters for multipliers above 1: 0.78 times 2 stops at 1. Alpha is scaled too, so a
// half-transparent disabled colour becomes opaque at 2.
Color Scaled(const Color& c, float m)
{
    return {Mathf::Clamp01(c.r * m), Mathf::Clamp01(c.g * m), Mathf::Clamp01(c.b * m),
            Mathf::Clamp01(c.a * m)};
}

// Next code point of UTF-8 text; malformed bytes read as U+FFFD.
uint32_t DecodeUtf8(std::string_view s, size_t& i)
{
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80)
        return c;
    // Number of continuation bytes announced by the lead byte; -1 marks a stray continuation byte
    // (0x80 to 0xBF).
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0)
        return 0xFFFD;
    // Keeps only the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three extra
    // bytes. For C3 A9 this gives 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
    uint32_t cp = c & (0x3Fu >> extra);
    for (; extra > 0; --extra)
    {
        // The offending byte is not consumed, so the next call starts at it. The lead byte already
        // is, so a caller's loop still advances.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3Fu);
    }
    return cp;
}

// Inverse of DecodeUtf8, with the length chosen by range: 0xE9 is below 0x800 and becomes the two
// bytes C3 A9.
void EncodeUtf8(uint32_t cp, std::string& out)
{
    if (cp < 0x80)
        out.push_back(static_cast<char>(cp));
    else if (cp < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    else if (cp < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

size_t CodePointCount(std::string_view s)
{
    // Counts every byte that is not a continuation byte, so a two-byte accented letter counts
    // once.
    size_t n = 0;
    for (char ch : s)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
            ++n;
    return n;
}

bool IsDigit(uint32_t c)
{
    return c >= '0' && c <= '9';
}
bool IsUpper(uint32_t c)
{
    return c >= 'A' && c <= 'Z';
}
bool IsLower(uint32_t c)
{
    return c >= 'a' && c <= 'z';
}
// ASCII letters plus every non-ASCII letter-range code point (accented names).
bool IsLetter(uint32_t c)
{
    // 0xD7 and 0xF7 are the multiplication and division signs, which sit among the accented Latin
    // letters.
    return IsUpper(c) || IsLower(c) || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}
}  // namespace

// ---- ColorBlock ----

void ColorBlock::Reflect(TypeBuilder<ColorBlock>& b)
{
    // The registered names carry an m_ prefix that the members lack, so the two must not be
    // assumed equal when renaming.
    b.Field("m_normalColor", &ColorBlock::normalColor)
        .Field("m_highlightedColor", &ColorBlock::highlightedColor)
        .Field("m_pressedColor", &ColorBlock::pressedColor)
        .Field("m_selectedColor", &ColorBlock::selectedColor)
        .Field("m_disabledColor", &ColorBlock::disabledColor)
        .Field("m_colorMultiplier", &ColorBlock::colorMultiplier)
        .Field("m_fadeDuration", &ColorBlock::fadeDuration);
}

// ---- Selectable ----

void Selectable::SetInteractable(bool value)
{
    // The flag is set first because IsInteractable reads it. The selection is given up only if the
    // UI system still names this object, so another control's selection is left alone.
    m_interactable = value;
    if (!IsInteractable() && m_hasSelection)
        if (UiSystem* ui = GetWorld().FindSystem<UiSystem>();
            ui && ui->currentSelectedGameObject() == &gameObject())
            ui->SetSelectedGameObject(nullptr);
    ApplyTint();
}

bool Selectable::IsInteractable() const
{
    return m_interactable && CanvasGroup::EffectiveInteractable(gameObject());
}

void Selectable::SetTargetGraphic(Graphic* graphic)
{
    m_targetGraphic = Handle<Graphic>(graphic);
    ApplyTint();
}

Selectable::SelectionState Selectable::currentSelectionState() const
{
    // The order of the checks is the priority. A pressed control whose pointer slides off falls
    // back to Selected, and shows Pressed again if the pointer returns before release.
    if (!IsInteractable())
        return SelectionState::Disabled;
    if (m_pointerDown && m_pointerInside)
        return SelectionState::Pressed;
    if (m_hasSelection)
        return SelectionState::Selected;
    if (m_pointerInside)
        return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::ApplyTint()
{
    // Any other transition leaves the graphic's renderer colour untouched.
    if (m_transition != Transition::ColorTint)
        return;
    Graphic* g = m_targetGraphic.Get();
    if (!g)
        return;
    Color c = m_colors.normalColor;
    switch (currentSelectionState())
    {
        case SelectionState::Normal:
            c = m_colors.normalColor;
            break;
        case SelectionState::Highlighted:
            c = m_colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            c = m_colors.pressedColor;
            break;
        case SelectionState::Selected:
            c = m_colors.selectedColor;
            break;
        case SelectionState::Disabled:
            c = m_colors.disabledColor;
            break;
    }
    g->SetCanvasRendererColor(Scaled(c, m_colors.colorMultiplier));
}

void Selectable::Select()
{
    GetWorld().GetSystem<UiSystem>().SetSelectedGameObject(&gameObject());
}

void Selectable::OnPointerDown(PointerEventData& /*eventData*/)
{
    if (!IsInteractable())
        return;
    // Pressing also selects. Pressed outranks Selected, so the tint shows the press while the
    // pointer is inside.
    m_pointerDown = true;
    Select();
    ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData& /*eventData*/)
{
    // Has no interactable check: a control disabled during a press must still forget it, or it
    // would show Pressed once enabled again.
    m_pointerDown = false;
    ApplyTint();
}

void Selectable::OnPointerEnter(PointerEventData& /*eventData*/)
{
    m_pointerInside = true;
    ApplyTint();
}

void Selectable::OnPointerExit(PointerEventData& /*eventData*/)
{
    m_pointerInside = false;
    ApplyTint();
}

void Selectable::OnSelect()
{
    m_hasSelection = true;
    ApplyTint();
}

void Selectable::OnDeselect()
{
    m_hasSelection = false;
    ApplyTint();
}

void Selectable::Awake()
{
    // An assigned target wins; the graphic on the same object is only the fallback.
    if (!m_targetGraphic.IsAlive())
        m_targetGraphic = Handle<Graphic>(GetComponent<Graphic>());
}

void Selectable::OnEnable()
{
    ApplyTint();
}

void Selectable::OnDisable()
{
    // Clears the pointer flags here so that a control disabled under the pointer does not come
    // back pressed or highlighted.
    m_pointerDown = false;
    m_pointerInside = false;
    if (m_hasSelection)
        if (UiSystem* ui = GetWorld().FindSystem<UiSystem>();
            ui && ui->currentSelectedGameObject() == &gameObject())
            ui->SetSelectedGameObject(nullptr);
    // Covers the cases where the UI system is absent or already names another object.
    m_hasSelection = false;
    ApplyTint();
}

void Selectable::Update()
{
    // Canvas groups above may change interactability without telling the control.
    ApplyTint();
}

void Selectable::Reflect(TypeBuilder<Selectable>& b)
{
    b.Field("m_interactable", &Selectable::m_interactable)
        .Field("m_transition", &Selectable::m_transition)
        .Field("m_colors", &Selectable::m_colors)
        .Field("m_targetGraphic", &Selectable::m_targetGraphic);
}

// ---- Button ----

void Button::Press()
{
    // The checks sit here rather than in the click handler, so pointer clicks and calls through
    // the "Press" binding obey the same rules.
    if (!isActiveAndEnabled() || !IsInteractable())
        return;
    m_onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& /*eventData*/)
{
    Press();
}

void Button::Reflect(TypeBuilder<Button>& b)
{
    b.Base<Selectable>().Field("m_onClick", &Button::m_onClick).Binding("Press", &Button::Press);
}

// ---- ToggleGroup ----

std::vector<Toggle*> ToggleGroup::toggles() const
{
    // Membership is not stored: each call searches the world's toggles, so a toggle joins or
    // leaves just by changing its group or active state. The result is a fresh list, which
    // handlers changing groups during a loop do not alter.
    std::vector<Toggle*> out;
    for (Toggle* t : GetWorld().FindObjectsOfType<Toggle>())
        if (t->group() == this && t->isActiveAndEnabled())
            out.push_back(t);
    return out;
}

// The given toggle must already be on. In a group that may not be all off, the others refuse to
// switch off unless they find another one on.
void ToggleGroup::NotifyToggleOn(Toggle& toggle)
{
    for (Toggle* t : toggles())
        if (t != &toggle)
            t->SetIsOn(false);
}

bool ToggleGroup::AnyTogglesOn() const
{
    const auto all = toggles();
    return std::any_of(all.begin(), all.end(), [](const Toggle* t) { return t->isOn(); });
}

void ToggleGroup::SetAllTogglesOff()
{
    // Lifts the rule for the duration of the loop; otherwise the last toggle that is on would
    // refuse. The old setting is then put back.
    const bool old = m_allowSwitchOff;
    m_allowSwitchOff = true;
    for (Toggle* t : toggles())
        t->SetIsOn(false);
    m_allowSwitchOff = old;
}

void ToggleGroup::Reflect(TypeBuilder<ToggleGroup>& b)
{
    b.Field("m_allowSwitchOff", &ToggleGroup::m_allowSwitchOff);
}

// ---- Toggle ----

void Toggle::SetIsOn(bool value)
{
    Set(value, true);
}

void Toggle::SetIsOnWithoutNotify(bool value)
{
    Set(value, false);
}

void Toggle::SetGroup(ToggleGroup* group)
{
    // The handle is set before notifying because the others look for this toggle through the
    // group's list. A toggle that joins while on wins over the one that was on.
    m_group = Handle<ToggleGroup>(group);
    if (group && m_isOn && isActiveAndEnabled())
        group->NotifyToggleOn(*this);
}

void Toggle::SetGraphic(Graphic* graphic)
{
    m_graphic = Handle<Graphic>(graphic);
    ShowGraphic();
}

void Toggle::Set(bool value, bool notify)
{
    if (m_isOn == value)
        return;
    ToggleGroup* group = m_group.Get();
    // The group's rules apply only while both the group and this toggle are active.
    const bool grouped = group && group->isActiveAndEnabled() && isActiveAndEnabled();
    // The last toggle of a group that may not be all off stays on.
    if (grouped && !value && !group->allowSwitchOff())
    {
        const auto all = group->toggles();
        const bool otherOn =
            std::any_of(all.begin(), all.end(), [&](const Toggle* t) { return t != this && t->isOn(); });
        if (!otherOn)
            return;
    }
    // Stored before the group is told. If A is on and B is switched on, A's own check must find B
    // on, or A would stay on too. A's onValueChanged therefore fires before B's, and it fires even
    // when B was set without notification.
    m_isOn = value;
    if (grouped && m_isOn)
        group->NotifyToggleOn(*this);
    ShowGraphic();
    if (notify)
        m_onValueChanged.Invoke(BindingArg{m_isOn});
}

void Toggle::ShowGraphic()
{
    // Hides by alpha; the graphic component itself stays enabled.
    if (Graphic* g = m_graphic.Get())
        g->CrossFadeAlpha(m_isOn ? 1.0f : 0.0f);
}

void Toggle::OnPointerClick(PointerEventData& /*eventData*/)
{
    if (!isActiveAndEnabled() || !IsInteractable())
        return;
    // Set may still refuse this, as when the only active toggle of a strict group is clicked.
    SetIsOn(!m_isOn);
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    // Settles a group whose content has several toggles on: each one enabled while on turns the
    // others off, so the last one enabled stays on.
    if (ToggleGroup* group = m_group.Get(); group && m_isOn && group->isActiveAndEnabled())
        group->NotifyToggleOn(*this);
    // A value loaded from content never passed through Set, so the graphic is matched to it here.
    ShowGraphic();
}

void Toggle::Reflect(TypeBuilder<Toggle>& b)
{
    b.Base<Selectable>()
        .Field("m_isOn", &Toggle::m_isOn)
        .Field("m_group", &Toggle::m_group)
        .Field("m_graphic", &Toggle::m_graphic)
        .Field("m_onValueChanged", &Toggle::m_onValueChanged)
        .Binding("SetIsOn", &Toggle::SetIsOn);
}

// ---- InputField ----

uint32_t InputField::Validate(ContentType type, const std::string& text, size_t position, uint32_t c)
{
    // Control characters are refused for every type, which also lets 0 serve as the refusal value.
    if (c < 0x20 || c == 0x7F)
        return 0;
    // The position is a byte offset and this is a single byte. That is enough for comparing with a
    // space, apostrophe or full stop, since bytes of multi-byte characters are all 0x80 or above.
    const uint32_t before =
        position > 0 && position <= text.size() ? static_cast<unsigned char>(text[position - 1]) : 0;
    switch (type)
    {
        case ContentType::Standard:
        case ContentType::Autocorrected:
        case ContentType::Password:
        case ContentType::Custom:
            return c;
        case ContentType::IntegerNumber:
        case ContentType::Pin:
            if (IsDigit(c))
                return c;
            return c == '-' && position == 0 && text.find('-') == std::string::npos ? c : 0;
        case ContentType::DecimalNumber:
            if (IsDigit(c))
                return c;
            if (c == '-')
                return position == 0 && text.find('-') == std::string::npos ? c : 0;
            // One separator in total: after "1,5" both '.' and ',' are refused.
            if (c == '.' || c == ',')
                return text.find_first_of(".,") == std::string::npos ? c : 0;
            return 0;
        case ContentType::Alphanumeric:
            return IsDigit(c) || IsUpper(c) || IsLower(c) ? c : 0;
        case ContentType::Name:
            // Words start with a capital and continue in lower case; single spaces and one
            // apostrophe inside a word.
            if (IsLetter(c))
            {
                // Case changes touch ASCII letters only. "mary ann" becomes "Mary Ann", and
                // "O'BRIEN" becomes "O'Brien" because a capital right after an apostrophe is kept.
                if (IsLower(c) && (position == 0 || before == ' '))
                    return c - 'a' + 'A';
                if (IsUpper(c) && position > 0 && before != ' ' && before != '\'')
                    return c - 'A' + 'a';
                return c;
            }
            // The search covers the whole text, so a second apostrophe is refused even in a later
            // word.
            if (c == '\'')
                return position > 0 && before != ' ' && before != '\'' && text.find('\'') == std::string::npos
                           ? c
                           : 0;
            if (c == ' ')
                return position > 0 && before != ' ' && before != '\'' ? c : 0;
            return 0;
        case ContentType::EmailAddress:
        {
            if (IsDigit(c) || IsUpper(c) || IsLower(c))
                return c;
            if (c == '@')
                return text.find('@') == std::string::npos ? c : 0;
            constexpr std::string_view SPECIAL = "!#$%&'*+-/=?^_`{|}~";
            // The range check must come before the cast: code point 0x121 would narrow to 0x21 and
            // pass as '!'.
            if (c < 0x80 && SPECIAL.find(static_cast<char>(c)) != std::string_view::npos)
                return c;
            // Refuses two full stops in a row.
            if (c == '.')
                return before != '.' ? c : 0;
            return 0;
        }
    }
    return 0;
}

bool InputField::Insert(uint32_t c)
{
    // The limit counts code points, not bytes: with a limit of 3, two accented letters (four
    // bytes) leave room for one more.
    if (m_characterLimit > 0 && CodePointCount(m_text) >= static_cast<size_t>(m_characterLimit))
        return false;
    const uint32_t accepted = Validate(m_contentType, m_text, m_text.size(), c);
    if (accepted == 0)
        return false;
    EncodeUtf8(accepted, m_text);
    return true;
}

void InputField::SetText(std::string_view text)
{
    // Compares the stored results rather than the argument, so text whose new characters are all
    // refused raises no event.
    const std::string old = m_text;
    SetTextWithoutNotify(text);
    if (m_text != old)
        m_onValueChanged.Invoke(BindingArg{m_text});
}

void InputField::SetTextWithoutNotify(std::string_view text)
{
    // The argument must not view m_text, which is emptied before reading starts; OnEnable passes a
    // copy for this reason. Refused characters are skipped and the rest kept, so "12a3" in an
    // integer field becomes "123".
    m_text.clear();
    for (size_t i = 0; i < text.size();)
        Insert(DecodeUtf8(text, i));
    UpdateLabel();
}

void InputField::AppendText(std::string_view utf8)
{
    if (m_readOnly || !m_focused)
        return;
    // Collects the changes so that a pasted run of characters raises one onValueChanged, not one
    // per character.
    bool changed = false;
    for (size_t i = 0; i < utf8.size();)
    {
        const uint32_t c = DecodeUtf8(utf8, i);
        // Text before the break is reported first, so onValueChanged comes before onEndEdit.
        // Anything after the break is dropped.
        if (c == '\n' || c == '\r')
        {
            // A single-line field ends its edit at a line break.
            if (changed)
                Changed(true);
            DeactivateInputField();
            return;
        }
        changed |= Insert(c);
    }
    if (changed)
        Changed(true);
}

void InputField::ProcessKey(UiKey key)
{
    if (!m_focused)
        return;
    switch (key)
    {
        case UiKey::Backspace:
            if (m_readOnly || m_text.empty())
                return;
            // Drop the continuation bytes, then the lead byte of the last code point.
            while (!m_text.empty() && (static_cast<unsigned char>(m_text.back()) & 0xC0) == 0x80)
                m_text.pop_back();
            if (!m_text.empty())
                m_text.pop_back();
            Changed(true);
            return;
        case UiKey::Return:
            DeactivateInputField();
            return;
        case UiKey::Escape:
            // Restores before ending the edit, so onEndEdit receives the original text.
            // onValueChanged fires only if something had been typed.
            if (m_text != m_originalText)
            {
                m_text = m_originalText;
                Changed(true);
            }
            DeactivateInputField();
            return;
    }
}

void InputField::Changed(bool notify)
{
    UpdateLabel();
    if (notify)
        m_onValueChanged.Invoke(BindingArg{m_text});
}

void InputField::UpdateLabel()
{
    if (Text* label = m_textComponent.Get())
    {
        // Typed markup must appear as typed, not be interpreted.
        label->SetSupportRichText(false);
        // One star per code point, so an accented letter does not show as two.
        if (m_contentType == ContentType::Password || m_contentType == ContentType::Pin)
            label->SetText(std::string(CodePointCount(m_text), '*'));
        else
            label->SetText(m_text);
    }
    if (Graphic* p = m_placeholder.Get())
        p->SetEnabled(m_text.empty());
}

void InputField::SetTextComponent(Text* text)
{
    m_textComponent = Handle<Text>(text);
    UpdateLabel();
}

void InputField::SetPlaceholder(Graphic* placeholder)
{
    m_placeholder = Handle<Graphic>(placeholder);
    UpdateLabel();
}

void InputField::ActivateInputField()
{
    // The focus check matters because selecting and clicking both lead here. A second pass would
    // overwrite m_originalText with half-edited text and Escape would restore that.
    if (m_focused || !isActiveAndEnabled() || !IsInteractable())
        return;
    m_focused = true;
    m_originalText = m_text;
    GetWorld().GetSystem<UiSystem>().SetFocusedInputField(this);
}

void InputField::DeactivateInputField()
{
    if (!m_focused)
        return;
    // Cleared first so that a nested call, for instance from a handler or a deselect, returns at
    // once and onEndEdit fires once per edit.
    m_focused = false;
    UiSystem& ui = GetWorld().GetSystem<UiSystem>();
    if (ui.focusedInputField() == nullptr)
        ui.SetFocusedInputField(nullptr);
    m_onEndEdit.Invoke(BindingArg{m_text});
}

void InputField::OnPointerClick(PointerEventData& /*eventData*/)
{
    ActivateInputField();
}

void InputField::OnSelect()
{
    Selectable::OnSelect();
    ActivateInputField();
}

void InputField::OnDeselect()
{
    // Ends the edit while the control still counts as selected, then lets the base drop the
    // selection and retint.
    DeactivateInputField();
    Selectable::OnDeselect();
}

void InputField::OnEnable()
{
    Selectable::OnEnable();
    // Content gives the raw text: apply this field's rules to it once.
    SetTextWithoutNotify(std::string(m_text));
}

void InputField::OnDisable()
{
    // The edit ends before the base class clears the selection, so a deselect raised by that finds
    // nothing left to end.
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::Reflect(TypeBuilder<InputField>& b)
{
    // Focus and the text kept for Escape are left out, as they belong to an edit in progress.
    b.Base<Selectable>()
        .Field("m_text", &InputField::m_text)
        .Field("m_contentType", &InputField::m_contentType)
        .Field("m_characterLimit", &InputField::m_characterLimit)
        .Field("m_readOnly", &InputField::m_readOnly)
        .Field("m_textComponent", &InputField::m_textComponent)
        .Field("m_placeholder", &InputField::m_placeholder)
        .Field("m_onValueChanged", &InputField::m_onValueChanged)
        .Field("m_onEndEdit", &InputField::m_onEndEdit);
}

}  // namespace engine
