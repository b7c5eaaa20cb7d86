// CoreUI: the framework's own pop-ups (information and forced connection) and the canvas they
// are shown on, configured by the start-up component's CoreUIInterface asset. Registered with
// Nexum::Core, which forwards ShowPopUpInfo and GetCanvas here.
//
// Ownership: the start-up component owns the CoreUI; the canvas object it creates from the
// interface's canvas template survives scene loads and belongs to the world. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/services/service_access.h"
#include "engine/content/fwd.h"
#include "engine/scene/fwd.h"
#include "engine/scene/handle.h"

namespace VXCore
{
class CoreUIInterface;
}

namespace VXCore::UI
{
class PopUpInfo;

class CoreUI : public ICoreUI
{
public:
    explicit CoreUI(std::shared_ptr<CoreUIInterface> delegate);

    // Shows the information pop-up with `closedCallback`; a non-empty `overrideBodyText` replaces
    // its body text. Nothing without a delegate or template. Returns the pop-up (or nullptr).
    PopUpInfo* ShowInfoPopUp(std::function<void()> closedCallback, const std::string& overrideBodyText);
    void ShowPopUpInfo(std::function<void()> closedCallback, const std::string& overrideBodyText) override
    {
        ShowInfoPopUp(std::move(closedCallback), overrideBodyText);
    }
    // The framework canvas: created from the delegate's canvas template on first use (nullptr
    // when there is none).
    engine::GameObject* GetCanvas() const override;

    // The delegate's pop-up templates (nullptr when not configured).
    std::shared_ptr<engine::Template> GetInfoPopUp() const;
    std::shared_ptr<engine::Template> GetForceConnectionPopUp() const;

private:
    std::shared_ptr<CoreUIInterface> m_delegate;
    mutable engine::Handle<engine::GameObject> m_canvas;
};

// Installs CoreUI as the start-up component's screen-and-pop-up step (unless a step is set).
void InstallCoreUIBootstrapHook();
}  // namespace VXCore::UI
