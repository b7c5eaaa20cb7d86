/*
 * Applies configuration records to the engine widgets of a template copy and routes their input
 * events back to the callbacks in those records. Buttons, toggles and input fields keep their
 * record, and their listeners read it when the event fires; a text line only applies its record.
 * The widget handles are bound by name in the Reflect functions and are tested before use, so a
 * missing widget skips only the work that needs it.
 */
#include "debug_menu/menu/debug_widgets.h"

#include "engine/content/type_registry.h"

namespace VXDebug::DebugMenu
{
void VorlixDebugButton::Config(VorlixDebugMenu::DebugButtonConfig config)
{
    m_config = std::move(config);
    engine::Button* button = m_button.Get();
    if (button && !m_listening)
    {
        // One listener for the widget's life: a second Config replaces the record, not the listener.
        m_listening = true;
        // The lambda reads m_config at click time, so after a second Config the same listener runs
        // the new callback. An empty callback is skipped, since calling an empty std::function
        // throws.
        button->onClick().AddListener(
            [this]
            {
                if (m_config.m_callBack)
                    m_config.m_callBack();
            });
    }
    if (engine::Image* image = m_buttonImage.Get())
        image->SetColor(m_config.m_buttonColour);
    if (engine::Text* label = m_buttonDesc.Get())
    {
        label->SetText(m_config.m_buttonDesc);
        label->SetColor(m_config.m_textColour);
    }
}

void VorlixDebugButton::SetButtonText(const std::string& text)
{
    if (engine::Text* label = m_buttonDesc.Get())
        label->SetText(text);
}

void VorlixDebugButton::Press()
{
    // Goes through the click event, so code and pointer run the same listeners.
    if (engine::Button* button = m_button.Get())
        button->onClick().Invoke();
}

void VorlixDebugButton::Reflect(engine::TypeBuilder<VorlixDebugButton>& b)
{
    b.Field("m_buttonDesc", &VorlixDebugButton::m_buttonDesc)
        .Field("m_button", &VorlixDebugButton::m_button)
        .Field("m_buttonImage", &VorlixDebugButton::m_buttonImage)
        .Field("m_source", &VorlixDebugButton::m_source);
}

// Shows the initial state without calling the callback, so building a page neither reports nor
// saves anything through it.
void VorlixDebugToggle::Config(VorlixDebugMenu::DebugToggleConfig config)
{
    m_config = std::move(config);
    engine::Button* button = m_button.Get();
    if (button && !m_configured)
        button->onClick().AddListener([this] { OnClicked(); });
    // Set even without a button, so SetToggle still works from code.
    m_configured = true;
    if (engine::Text* label = m_toggleDesc.Get())
    {
        label->SetText(m_config.m_toggleDesc);
        label->SetColor(m_config.m_textColour);
    }
    if (engine::Image* image = m_toggleImage.Get())
        image->SetColor(m_config.m_isOn ? m_config.m_toggleOnColor : m_config.m_toggleOffColor);
}

void VorlixDebugToggle::OnClicked()
{
    SetToggle(!m_config.m_isOn, true);
}

void VorlixDebugToggle::SetToggle(bool isOn, bool saveToDisk)
{
    if (!m_configured)
        return;
    // Stored before the callback runs, so a callback that asks IsOn gets the new state. The old
    // state is not compared: setting true twice calls the callback twice. A click on a toggle that
    // is on arrives here with isOn false and saveToDisk true.
    m_config.m_isOn = isOn;
    if (engine::Image* image = m_toggleImage.Get())
        image->SetColor(isOn ? m_config.m_toggleOnColor : m_config.m_toggleOffColor);
    if (m_config.m_callBack)
        m_config.m_callBack(m_config.m_toggleDesc, isOn, saveToDisk);
}

// Changes only the shown text; the callback still gets m_toggleDesc from the record as its label.
void VorlixDebugToggle::SetToggleText(const std::string& text)
{
    if (engine::Text* label = m_toggleDesc.Get())
        label->SetText(text);
}

void VorlixDebugToggle::Reflect(engine::TypeBuilder<VorlixDebugToggle>& b)
{
    b.Field("m_toggleDesc", &VorlixDebugToggle::m_toggleDesc)
        .Field("m_button", &VorlixDebugToggle::m_button)
        .Field("m_toggleImage", &VorlixDebugToggle::m_toggleImage)
        .Field("m_source", &VorlixDebugToggle::m_source);
}

void VorlixDebugText::Config(const VorlixDebugMenu::DebugTextConfig& config)
{
    if (engine::Text* text = m_text.Get())
    {
        text->SetText(config.m_textString);
        text->SetColor(config.m_colour);
        text->SetFontSize(config.m_fontSize);
        text->SetAlignment(config.m_alignment);
    }
}

void VorlixDebugText::SetText(const std::string& text)
{
    if (engine::Text* t = m_text.Get())
        t->SetText(text);
}

void VorlixDebugText::Reflect(engine::TypeBuilder<VorlixDebugText>& b)
{
    b.Field("m_text", &VorlixDebugText::m_text).Field("m_source", &VorlixDebugText::m_source);
}

void VorlixDebugInputField::Config(VorlixDebugMenu::DebugInputFieldConfig config)
{
    m_config = std::move(config);
    engine::InputField* field = m_inputField.Get();
    if (!field)
        return;
    field->SetContentType(m_config.m_contentType);
    field->SetTextWithoutNotify(m_config.m_defaultText);
    field->onEndEdit().AddListener(
        [this](const engine::BindingArg& arg)
        {
            const std::string* text = std::get_if<std::string>(&arg);
            // An argument that holds no string falls back to the field's current text, or to an
            // empty string when the field is gone.
            if (m_config.m_onEndEdit)
                m_config.m_onEndEdit(text ? *text : (m_inputField ? m_inputField->text() : std::string()));
        });
}

void VorlixDebugInputField::Reflect(engine::TypeBuilder<VorlixDebugInputField>& b)
{
    b.Field("m_inputField", &VorlixDebugInputField::m_inputField)
        .Field("m_source", &VorlixDebugInputField::m_source);
}

}  // namespace VXDebug::DebugMenu
