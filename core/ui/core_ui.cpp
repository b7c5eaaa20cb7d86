/*
 * Supplies the framework's pop-up templates and the canvas that pop-ups are parented to, all taken
 * from the delegate. Showing the information pop-up runs through PopUpBase::ShowPopup, which asks
 * Nexum::Core() for the canvas, so the first pop-up shown can be what creates it.
 */
#include "core/ui/core_ui.h"

#include <utility>

#include "core/services/bootstrap.h"
#include "core/services/core_interfaces.h"
#include "core/ui/pop_up_info.h"
#include "engine/content/resources.h"
#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"

namespace VXCore::UI
{
CoreUI::CoreUI(std::shared_ptr<CoreUIInterface> delegate) : m_delegate(std::move(delegate)) {}

std::shared_ptr<engine::Template> CoreUI::GetInfoPopUp() const
{
    return m_delegate ? m_delegate->m_prefabInfoPopUp : nullptr;
}

std::shared_ptr<engine::Template> CoreUI::GetForceConnectionPopUp() const
{
    return m_delegate ? m_delegate->m_prefabForceConnectionPopUp : nullptr;
}

engine::GameObject* CoreUI::GetCanvas() const
{
    // The handle yields null once the canvas object has been destroyed, so the next call builds a
    // new one instead of returning a dangling pointer.
    if (engine::GameObject* canvas = m_canvas.Get())
        return canvas;
    // Without a current world there is nowhere to create the object; nothing is cached, so a later
    // call tries again.
    if (!m_delegate || !m_delegate->m_canvas || !engine::World::Current())
        return nullptr;
    engine::GameObject* canvas = m_delegate->m_canvas->Instantiate();
    if (!canvas)
        return nullptr;
    engine::DontDestroyOnLoad(canvas);
    m_canvas = engine::Handle<engine::GameObject>(canvas);
    return canvas;
}

PopUpInfo* CoreUI::ShowInfoPopUp(std::function<void()> closedCallback, const std::string& overrideBodyText)
{
    if (!m_delegate)
        return nullptr;
    PopUpInfo* popUp = PopUpBase::ShowPopup<PopUpInfo>(GetInfoPopUp(), std::move(closedCallback));
    if (popUp && !overrideBodyText.empty())
        popUp->SetBodyText(overrideBodyText);
    return popUp;
}

void InstallCoreUIBootstrapHook()
{
    BootstrapHooks& hooks = Bootstrap::Hooks();
    // The first installer wins, so repeated calls change nothing.
    if (hooks.initCoreUI)
        return;
    hooks.initCoreUI = [](Bootstrap& bootstrap) -> std::unique_ptr<ICoreUI>
    { return std::make_unique<CoreUI>(bootstrap.GetCoreUIInterface()); };
}
}  // namespace VXCore::UI
