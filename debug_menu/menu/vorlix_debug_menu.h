// The debug overlay: an open button in a corner toggles a panel of pages, stepped through with
// previous and next buttons (wrapping at both ends); each page is a scrolling grid of widgets
// built from small configuration records. The panel also shows the frame time and rate,
// smoothed by 0.1 per frame in real time (so it keeps measuring at a time scale of 0).
//
// The menu's object survives scene loads. Templates: "Prefabs/Debug/DebugMenu" (menu),
// "Prefabs/Debug/DebugPage" (page), "Prefabs/Debug/Debug{Button,Toggle,Text,InputField}"
// (widgets). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/debugging/debugger_settings.h"
#include "engine/content/resources.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace VXDebug::DebugMenu
{
class VorlixDebugPage;

class VorlixDebugMenu : public engine::Component
{
public:
    // ---- Configuration records of the widgets ----
    struct DebugButtonConfig
    {
        std::string m_buttonDesc;
        std::function<void()> m_callBack;
        engine::Color m_buttonColour = engine::Color::white;
        engine::Color m_textColour = engine::Color::black;
    };
    // The callback gets the label, the new state and whether to save it.
    struct DebugToggleConfig
    {
        std::string m_toggleDesc;
        std::function<void(const std::string&, bool, bool)> m_callBack;
        engine::Color m_toggleOnColor = engine::Color::green;
        engine::Color m_toggleOffColor = engine::Color::red;
        engine::Color m_textColour = engine::Color::black;
        bool m_isOn = false;
    };
    struct DebugTextConfig
    {
        std::string m_textString;
        engine::Color m_colour = engine::Color::black;
        int m_fontSize = 14;
        engine::TextAnchor m_alignment = engine::TextAnchor::MiddleCenter;
    };
    struct DebugInputFieldConfig
    {
        std::string m_defaultText;
        engine::InputField::ContentType m_contentType = engine::InputField::ContentType::Standard;
        std::function<void(const std::string&)> m_onEndEdit;
    };

    // Smoothing of the frame time per frame.
    static constexpr float FRAME_TIME_SMOOTHING = 0.1f;

    // Creates a page from the page template under the page container, adds a T to it, runs its
    // Config(pageName) and shows the current page. Nothing (reported) without a page template.
    template <class T>
    T* AddPage(const std::string& pageName)
    {
        engine::GameObject* object = CreatePageObject();
        if (!object)
            return nullptr;
        T* page = object->AddComponent<T>();
        page->Config(pageName);
        m_pages.emplace_back(page);
        SetActivePage();
        return page;
    }
    // Only the page at the current index is active.
    void SetActivePage();
    void OnNextPagePressed();
    void OnPrevPagePressed();
    // Opens or closes the panel; the open button's visuals follow the "Debug Menu" page's switch.
    void OnTogglePressed();
    void SetMenuButtonVisible(bool vis);

    int CurrentPage() const { return m_currentPage; }
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    VorlixDebugPage* Page(int index) const;
    bool IsOpen() const;
    // The smoothed frame time in seconds.
    float SmoothedDeltaTime() const { return m_deltaTime; }
    engine::Text* FpsText() const { return m_fpsText.Get(); }
    engine::GameObject* MenuButtonVisual() const { return m_menuButtonVisual.Get(); }
    // The settings asset the menu was configured with (may be null).
    const std::shared_ptr<VXCore::Debugging::DebuggerSettingsScriptable>& DebuggerSettingsScriptable() const
    {
        return m_debuggerSettingsScriptable;
    }

    void Awake() override;
    void Update() override;
    // Content fields: m_menuContainer, m_pageContainerTransform, m_menuButtonImage,
    // m_menuButtonText, m_menuButtonVisual, m_prefabDebugPage, m_fpsText,
    // m_debuggerSettingsScriptable. Bindings: "OnNextPagePressed", "OnPrevPagePressed",
    // "OnTogglePressed", "SetMenuButtonVisible".
    static void Reflect(engine::TypeBuilder<VorlixDebugMenu>& b);

private:
    engine::GameObject* CreatePageObject();

    engine::Handle<engine::GameObject> m_menuContainer;
    engine::Handle<engine::Transform> m_pageContainerTransform;
    engine::Handle<engine::Image> m_menuButtonImage;
    engine::Handle<engine::Text> m_menuButtonText;
    engine::Handle<engine::GameObject> m_menuButtonVisual;
    std::shared_ptr<engine::Template> m_prefabDebugPage;
    engine::Handle<engine::Text> m_fpsText;
    std::shared_ptr<VXCore::Debugging::DebuggerSettingsScriptable> m_debuggerSettingsScriptable;
    std::vector<engine::Handle<VorlixDebugPage>> m_pages;
    int m_currentPage = 0;
    engine::Handle<engine::Canvas> m_canvas;
    float m_deltaTime = 0.0f;
};

// Next to the menu: before its first frame adds the pages "Core", "Ostrel", "Debug Menu" and
// "Debugger Settings", in that order.
class DebugPageCreator : public engine::Component
{
public:
    void Start() override;
    static void Reflect(engine::TypeBuilder<DebugPageCreator>& b);
};

}  // namespace VXDebug::DebugMenu
