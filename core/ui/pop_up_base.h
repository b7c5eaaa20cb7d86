// PopUpBase: the base component of every pop-up dialog. Showing one places the new instance on
// the framework canvas (drawn above everything else there), counts it as open, announces it and
// listens to the hardware back button; closing plays the close sound and the "Outro" state (when
// the pop-up lists one), then calls the owner's closed-callback and destroys the object. The
// count drops when the object is destroyed, however that happens.
//
// Services above the core (the close sound, the pop-up analytics record) are reached through
// Hooks(), which the audio and analytics layers fill in at start-up; empty hooks are skipped.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/ui/ui_animator.h"
#include "engine/content/resources.h"
#include "engine/platform/log.h"
#include "engine/runtime/world_local.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace VXAnalytics::Analytics
{
class BaseSchema;
}

namespace VXCore::UI
{
class PopUpBase : public engine::Component
{
public:
    using Callback = std::function<void()>;
    using SchemaPtr = std::shared_ptr<VXAnalytics::Analytics::BaseSchema>;

    // Services of the layers above the core, installed once at start-up.
    struct PopUpHooks
    {
        // Plays the sound list's ButtonNegative clip (channel 2, no delay, forced, no loop, pitch 1).
        std::function<void()> playCloseSound;
        // A new pop-up analytics record named after the pop-up's class.
        std::function<SchemaPtr(const std::string& popUpName)> createSchema;
        // Records how the pop-up was closed ("Close") on its analytics record.
        std::function<void(const SchemaPtr& schema, const std::string& closeType)> setCloseType;
    };
    static PopUpHooks& Hooks();

    inline static const char* const ANIM_INTRO = "Intro";
    inline static const char* const ANIM_OUTRO = "Outro";

    // Loads the template at `path`, creates an instance and initialises it as a T. Returns
    // nullptr, with an error naming the path, when the template is missing, when there is no
    // framework canvas or when it has no T; the instance is then destroyed at once.
    template <class T>
    static T* ShowPopup(const std::string& path, Callback closedCallback = {});
    // The same from a template object.
    template <class T>
    static T* ShowPopup(const std::shared_ptr<engine::Template>& popUpTemplate, Callback closedCallback = {});

    // Closes the pop-up: sound, then the outro (or at once), then callback and destruction.
    void Close();
    // Close-button handler: records the close type "Close", then Close().
    void OnClosedPopUpPressed();

    static bool IsTherePopupActive() { return s_popupsActive > 0; }
    static int NumPopupsActive() { return s_popupsActive; }

    // Opens the pop-up's analytics record once (no-op when one is open or analytics is absent).
    void CreateSchema();
    // The open analytics record, or nullptr.
    SchemaPtr GetSchema() const;
    int GetAnalyticSchemaKey() const { return m_analyticSchemaKey; }

    // Whether the hardware back button may close this pop-up.
    virtual bool AllowHardBackButtonPress() const { return true; }

    // True once the pop-up has been initialised (and is counted).
    bool IsInitialised() const { return m_initialised; }

    void OnDestroy() override;

    // Bindings: Close, OnClosedPopUpPressed.
    static void Reflect(engine::TypeBuilder<PopUpBase>& b);

protected:
    // Stores the callback, counts the pop-up, finds its animator, announces it and listens to
    // the back button.
    void InitialiseBase(Callback closedCallback);

    Callback m_closedcallback;
    engine::Handle<UIAnimator> m_uiAnimator;
    int m_analyticSchemaKey = -1;

private:
    // Places the instance on the framework canvas; false (instance untouched) without one.
    static bool PlaceOnCanvas(engine::GameObject& instance);
    static void Announce(PopUpBase* popUp);
    void HandleBackPressed();
    void FinishClose();

    inline static engine::WorldLocal<int> s_popupsActive;
    bool m_initialised = false;
    bool m_closeFinished = false;
};

template <class T>
T* PopUpBase::ShowPopup(const std::string& path, Callback closedCallback)
{
    std::shared_ptr<engine::Template> popUpTemplate = engine::Resources::Load(path);
    if (!popUpTemplate)
    {
        engine::Log::Error("PopUpBase: no pop-up template at '" + path + "'");
        return nullptr;
    }
    return ShowPopup<T>(popUpTemplate, std::move(closedCallback));
}

template <class T>
T* PopUpBase::ShowPopup(const std::shared_ptr<engine::Template>& popUpTemplate, Callback closedCallback)
{
    static_assert(std::is_base_of_v<PopUpBase, T>, "pop-ups derive from PopUpBase");
    if (!popUpTemplate)
    {
        engine::Log::Error("PopUpBase: no pop-up template given");
        return nullptr;
    }
    engine::GameObject* instance = popUpTemplate->Instantiate();
    if (!instance)
        return nullptr;
    T* popUp = nullptr;
    if (!PlaceOnCanvas(*instance))
        engine::Log::Error("PopUpBase: no framework canvas for pop-up '" + popUpTemplate->path() + "'");
    else if (!(popUp = instance->GetComponent<T>()))
        engine::Log::Error("PopUpBase: pop-up '" + popUpTemplate->path() +
                           "' has no component of the requested type");
    if (!popUp)
    {
        // An instance that cannot be shown must not linger in the scene.
        engine::DestroyImmediate(instance);
        return nullptr;
    }
    Announce(popUp);
    popUp->InitialiseBase(std::move(closedCallback));
    return popUp;
}
}  // namespace VXCore::UI
