// The debug menu's widgets: scene components of the widget templates, configured from their
// records. A button's click calls its callback; a toggle's click switches it (saving); an input
// field's end of editing hands over its text.
#pragma once

#include <memory>
#include <string>

#include "debug_menu/menu/vorlix_debug_menu.h"

namespace VXDebug::DebugMenu
{
class VorlixDebugButton : public engine::Component
{
public:
    void Config(VorlixDebugMenu::DebugButtonConfig config);
    void SetButtonText(const std::string& text);
    engine::Button* Button() const { return m_button.Get(); }
    engine::Text* Label() const { return m_buttonDesc.Get(); }
    const VorlixDebugMenu::DebugButtonConfig& GetConfig() const { return m_config; }
    // Clicks the button from code.
    void Press();

    // Content fields: m_buttonDesc, m_button, m_buttonImage, m_source (the template copies are
    // made from).
    static void Reflect(engine::TypeBuilder<VorlixDebugButton>& b);
    std::shared_ptr<engine::Template> m_source;

private:
    engine::Handle<engine::Text> m_buttonDesc;
    engine::Handle<engine::Button> m_button;
    engine::Handle<engine::Image> m_buttonImage;
    VorlixDebugMenu::DebugButtonConfig m_config;
    bool m_listening = false;
};

class VorlixDebugToggle : public engine::Component
{
public:
    void Config(VorlixDebugMenu::DebugToggleConfig config);
    // Stores the state, colours the toggle image and calls the callback with the label, the
    // state and `saveToDisk` (nothing without a record).
    void SetToggle(bool isOn, bool saveToDisk);
    void SetToggleText(const std::string& text);
    bool IsOn() const { return m_config.m_isOn; }
    const std::string& Description() const { return m_config.m_toggleDesc; }
    engine::Image* ToggleImage() const { return m_toggleImage.Get(); }
    // A click: the opposite state, saved.
    void OnClicked();

    // Content fields: m_toggleDesc, m_button, m_toggleImage, m_source.
    static void Reflect(engine::TypeBuilder<VorlixDebugToggle>& b);
    std::shared_ptr<engine::Template> m_source;

private:
    engine::Handle<engine::Text> m_toggleDesc;
    engine::Handle<engine::Button> m_button;
    engine::Handle<engine::Image> m_toggleImage;
    VorlixDebugMenu::DebugToggleConfig m_config;
    bool m_configured = false;
};

class VorlixDebugText : public engine::Component
{
public:
    void Config(const VorlixDebugMenu::DebugTextConfig& config);
    void SetText(const std::string& text);
    engine::Text* TextComponent() const { return m_text.Get(); }

    // Content fields: m_text, m_source.
    static void Reflect(engine::TypeBuilder<VorlixDebugText>& b);
    std::shared_ptr<engine::Template> m_source;

private:
    engine::Handle<engine::Text> m_text;
};

class VorlixDebugInputField : public engine::Component
{
public:
    void Config(VorlixDebugMenu::DebugInputFieldConfig config);
    engine::InputField* InputField() const { return m_inputField.Get(); }

    // Content fields: m_inputField, m_source.
    static void Reflect(engine::TypeBuilder<VorlixDebugInputField>& b);
    std::shared_ptr<engine::Template> m_source;

private:
    engine::Handle<engine::InputField> m_inputField;
    VorlixDebugMenu::DebugInputFieldConfig m_config;
};

}  // namespace VXDebug::DebugMenu
