// The debug menu's pages. A page is an instance of the page template with a page component added:
// Config(title) sets the title, finds the widget templates under the page, lets the hooks list
// widget records, creates one widget per record under the grid and hides the templates.
//
// Pages: VorlixDebugPage ("Core": version texts), OstrelDebugPage (a placeholder of the backend
// service), DebugMenuDebugPage (open-button switch, hiding the game's UI, camera background
// colours) and DebuggerSettingsDebugPage (one switch per debug-log system, saved under
// "debugger_settings" in "BUCKET_DEBUG").
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/debugging/debugger_settings.h"
#include "debug_menu/menu/debug_widgets.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"

namespace VXDebug::DebugMenu
{
class VorlixDebugPage : public engine::Component
{
public:
    static constexpr const char* TITLE_NAME = "TitleTextObject";
    static constexpr const char* FPSObject = "FPSTitle";

    virtual void Config(const std::string& title);
    // Hides the widget templates and empties the pending record lists.
    virtual void CleanUp();
    virtual void AddFunctionButtonsToList() {}
    virtual void AddFunctionTogglesToList() {}
    virtual void AddTextStringsToList();
    virtual void AddInputFieldsToList() {}

    // The widgets this page created, in grid order per kind.
    std::vector<VorlixDebugButton*> Buttons() const;
    std::vector<VorlixDebugToggle*> Toggles() const;
    std::vector<VorlixDebugText*> Texts() const;
    std::vector<VorlixDebugInputField*> InputFields() const;
    // The created button labelled `label`, or nullptr.
    VorlixDebugButton* FindButton(const std::string& label) const;
    engine::GridLayoutGroup* Grid() const { return m_grid.Get(); }

    static void Reflect(engine::TypeBuilder<VorlixDebugPage>& b);

protected:
    // Create a widget now (hooks may use these instead of the lists).
    VorlixDebugButton* CreateButton(VorlixDebugMenu::DebugButtonConfig config);
    VorlixDebugToggle* CreateToggle(VorlixDebugMenu::DebugToggleConfig config);
    VorlixDebugText* CreateText(const VorlixDebugMenu::DebugTextConfig& config);
    VorlixDebugInputField* CreateInputField(VorlixDebugMenu::DebugInputFieldConfig config);
    bool HasToggleTemplate() const { return static_cast<bool>(m_debugToggle); }
    // A black, size 14, centred text line.
    static VorlixDebugMenu::DebugTextConfig TextLine(const std::string& text);

    engine::Handle<VorlixDebugButton> m_debugButton;
    engine::Handle<VorlixDebugToggle> m_debugToggle;
    engine::Handle<VorlixDebugText> m_textObject;
    engine::Handle<VorlixDebugInputField> m_inputField;
    engine::Handle<engine::ScrollRect> m_scrollView;
    engine::Handle<engine::GridLayoutGroup> m_grid;
    std::vector<VorlixDebugMenu::DebugButtonConfig> m_debugButtons;
    std::vector<VorlixDebugMenu::DebugToggleConfig> m_debugToggles;
    std::vector<VorlixDebugMenu::DebugTextConfig> m_debugText;
    std::vector<VorlixDebugMenu::DebugInputFieldConfig> m_inputFields;
    std::vector<engine::Handle<VorlixDebugToggle>> m_toggleInstances;

private:
    engine::GameObject* Copy(const std::shared_ptr<engine::Template>& source, const char* fallbackPath);
    void FindTemplates();
    std::vector<engine::Handle<engine::Component>> m_created;
};

class OstrelDebugPage : public VorlixDebugPage
{
public:
    void AddTextStringsToList() override;
    static void Reflect(engine::TypeBuilder<OstrelDebugPage>& b);
};

class DebugMenuDebugPage : public VorlixDebugPage
{
public:
    // The open-button switch's label for each state; the record keeps the first.
    static constexpr const char* BUTTON_VISIBLE_LABEL = "Button is visible";
    static constexpr const char* BUTTON_INVISIBLE_LABEL = "Button is invisible";
    // Whether the menu's open button shows its visuals (applied when the panel is toggled).
    inline static bool s_buttonVisible = true;
    // Whether "Toggle All UI" has hidden the game's canvases.
    inline static bool s_allUiHidden = false;
    // Buttons that the layers above add at the end of this page (the executable's "Download
    // Play" of a recorded play); set before the menu is created.
    static std::vector<VorlixDebugMenu::DebugButtonConfig>& ExtraButtons();

    void AddFunctionButtonsToList() override;
    void AddInputFieldsToList() override;
    // No text lines (the version texts belong to the "Core" page).
    void AddTextStringsToList() override {}
    // "Toggle All UI": hides or shows again every canvas of the game (alpha 0 or 1 through a
    // canvas group): the framework's and the screens' canvases and any other root canvas drawn
    // under the debug overlays, which stay as they are.
    static void ToggleAllUI();
    // Applies the current state to the game's canvases, including ones made since the toggle
    // (the menu calls it every frame while the UI is hidden).
    static void ApplyAllUI();
    // Sets the main camera's background colour.
    static void SetCameraBackground(const engine::Color& colour);
    // Parses an HTML colour ("#RRGGBB", "#RGB", "#RRGGBBAA" or a colour name) and, when valid,
    // sets the camera background; anything else changes nothing.
    static void OnCustomColour(const std::string& text);
    static void Reflect(engine::TypeBuilder<DebugMenuDebugPage>& b);
};

class DebuggerSettingsDebugPage : public VorlixDebugPage
{
public:
    void Config(const std::string& title) override;
    void AddFunctionButtonsToList() override;
    void AddFunctionTogglesToList() override;
    void AddTextStringsToList() override;

    // A toggle switched: the setting of that system name and the log channel follow; saved when
    // `saveToDisk`.
    void SystemSwitched(const std::string& systemName, bool isOn, bool saveToDisk);
    void EnableAll() { SetAll(true); }
    void DisableAll() { SetAll(false); }
    void ResetSettings();

    const std::vector<VXCore::Debugging::DebuggerSetting>& Settings() const { return m_debuggerSettings; }
    const std::vector<VXCore::Debugging::DebuggerSetting>& Defaults() const { return m_defaultSettings; }
    // How many times the list was written to the save store (diagnostics).
    int SaveCount() const { return m_saveCount; }
    static void Reflect(engine::TypeBuilder<DebuggerSettingsDebugPage>& b);

private:
    void SetAll(bool value);
    void Save();
    // The saved list merged over the defaults: saved switches of known systems win, defaults fill
    // in the rest; an empty or missing list is the defaults.
    std::vector<VXCore::Debugging::DebuggerSetting> LoadSettings() const;

    std::vector<VXCore::Debugging::DebuggerSetting> m_defaultSettings;
    std::vector<VXCore::Debugging::DebuggerSetting> m_debuggerSettings;
    int m_saveCount = 0;
};

// Parses an HTML colour text; nullopt when it is not one.
std::optional<engine::Color> ParseHtmlColour(const std::string& text);

}  // namespace VXDebug::DebugMenu

namespace VXCore::Debugging
{
// The stored form of a setting in a saved list: {"m_debugSystem": n, "m_isEnabled": b}.
void to_json(nlohmann::json& j, const DebuggerSetting& setting);
void from_json(const nlohmann::json& j, DebuggerSetting& setting);
}  // namespace VXCore::Debugging
