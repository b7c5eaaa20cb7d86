/*
 * Runs the debug overlay: frame-time readout, panel opening, page switching and the first set of
 * pages. DebugPageCreator::Start calls AddPage for each page; that template takes an instance from
 * CreatePageObject, stores the page in m_pages and calls SetActivePage. The next and previous
 * handlers move m_currentPage and call SetActivePage again, so which page shows follows that one
 * index. Handles filled from content may be empty and are checked before use.
 */
#include "debug_menu/menu/vorlix_debug_menu.h"

#include <cstdio>

#include "debug_menu/menu/debug_pages.h"
#include "engine/content/type_registry.h"
#include "engine/platform/log.h"
#include "engine/runtime/time.h"
#include "engine/runtime/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace VXDebug::DebugMenu
{
void VorlixDebugMenu::Awake()
{
    // Only a root object is marked to survive scene loads; a menu under a parent is left to that
    // parent's lifetime.
    if (!gameObject().transform().parent())
        engine::DontDestroyOnLoad(&gameObject());
    m_canvas = engine::Handle<engine::Canvas>(GetComponent<engine::Canvas>());
    // The menu must answer the pointer in scenes that bring no event system of their own.
    if (!engine::FindObjectOfType<engine::EventSystem>(true))
    {
        // As a child of the menu, the event system lasts as long as the menu does, across scene
        // loads too.
        engine::GameObject* events = GetWorld().CreateGameObject("DebugMenuEventSystem");
        events->transform().SetParent(&transform(), false);
        events->AddComponent<engine::EventSystem>();
    }
}

void VorlixDebugMenu::Update()
{
    // Screens and pop-ups that open while the game's UI is hidden stay hidden.
    if (DebugMenuDebugPage::s_allUiHidden)
        DebugMenuDebugPage::ApplyAllUI();
    // Without a text the smoothing stops as well, and SmoothedDeltaTime() keeps its last value.
    engine::Text* text = m_fpsText.Get();
    if (!text)
        return;
    // Moves a tenth of the way to the new frame time. From the initial 0, steady 20 ms frames give
    // 2, 3.8, then 5.42 ms, so the rate reads too high at first.
    m_deltaTime += (engine::Time::unscaledDeltaTime() - m_deltaTime) * FRAME_TIME_SMOOTHING;
    const float fps = m_deltaTime > 0.0f ? 1.0f / m_deltaTime : 0.0f;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f ms (%.0f fps)", static_cast<double>(m_deltaTime * 1000.0f),
                  static_cast<double>(fps));
    text->SetText(buffer);
}

engine::GameObject* VorlixDebugMenu::CreatePageObject()
{
    if (!m_prefabDebugPage)
    {
        engine::Log::Error("VorlixDebugMenu: no page template (m_prefabDebugPage); the page is not added");
        return nullptr;
    }
    engine::Transform* parent = m_pageContainerTransform ? m_pageContainerTransform.Get() : &transform();
    return m_prefabDebugPage->Instantiate(parent);
}

VorlixDebugPage* VorlixDebugMenu::Page(int index) const
{
    if (index < 0 || index >= PageCount())
        return nullptr;
    return m_pages[static_cast<size_t>(index)].Get();
}

void VorlixDebugMenu::SetActivePage()
{
    for (int i = 0; i < PageCount(); ++i)
        if (VorlixDebugPage* page = Page(i))
            page->gameObject().SetActive(i == m_currentPage);
}

void VorlixDebugMenu::OnNextPagePressed()
{
    if (m_pages.empty())
        return;
    // With four pages, index 3 wraps to 0.
    m_currentPage = m_currentPage + 1 >= PageCount() ? 0 : m_currentPage + 1;
    SetActivePage();
}

void VorlixDebugMenu::OnPrevPagePressed()
{
    if (m_pages.empty())
        return;
    // With four pages, index 0 would become -1 and wraps to 3.
    m_currentPage = m_currentPage - 1 < 0 ? PageCount() - 1 : m_currentPage - 1;
    SetActivePage();
}

bool VorlixDebugMenu::IsOpen() const
{
    const engine::GameObject* panel = m_menuContainer.Get();
    return panel && panel->activeSelf();
}

void VorlixDebugMenu::OnTogglePressed()
{
    if (engine::GameObject* panel = m_menuContainer.Get())
        panel->SetActive(!panel->activeSelf());
    // Applied on each press, even when there is no panel to switch.
    SetMenuButtonVisible(DebugMenuDebugPage::s_buttonVisible);
}

void VorlixDebugMenu::SetMenuButtonVisible(bool vis)
{
    if (engine::GameObject* visual = m_menuButtonVisual.Get())
        visual->SetActive(vis);
}

void VorlixDebugMenu::Reflect(engine::TypeBuilder<VorlixDebugMenu>& b)
{
    b.Field("m_menuContainer", &VorlixDebugMenu::m_menuContainer)
        .Field("m_pageContainerTransform", &VorlixDebugMenu::m_pageContainerTransform)
        .Field("m_menuButtonImage", &VorlixDebugMenu::m_menuButtonImage)
        .Field("m_menuButtonText", &VorlixDebugMenu::m_menuButtonText)
        .Field("m_menuButtonVisual", &VorlixDebugMenu::m_menuButtonVisual)
        .Field("m_prefabDebugPage", &VorlixDebugMenu::m_prefabDebugPage)
        .Field("m_fpsText", &VorlixDebugMenu::m_fpsText)
        .Field("m_debuggerSettingsScriptable", &VorlixDebugMenu::m_debuggerSettingsScriptable)
        .Binding("OnNextPagePressed", &VorlixDebugMenu::OnNextPagePressed)
        .Binding("OnPrevPagePressed", &VorlixDebugMenu::OnPrevPagePressed)
        .Binding("OnTogglePressed", &VorlixDebugMenu::OnTogglePressed)
        .Binding("SetMenuButtonVisible", &VorlixDebugMenu::SetMenuButtonVisible);
}

void DebugPageCreator::Start()
{
    auto* menu = GetComponent<VorlixDebugMenu>();
    if (!menu)
        return;
    // The order of these calls is the order of stepping. Each call refreshes visibility while
    // m_currentPage is still 0, so "Core" stays the page shown.
    menu->AddPage<VorlixDebugPage>("Core");
    menu->AddPage<OstrelDebugPage>("Ostrel");
    menu->AddPage<DebugMenuDebugPage>("Debug Menu");
    menu->AddPage<DebuggerSettingsDebugPage>("Debugger Settings");
}

void DebugPageCreator::Reflect(engine::TypeBuilder<DebugPageCreator>&) {}

}  // namespace VXDebug::DebugMenu
