/*
 * Takes a dialog through its life: onto the canvas, into the per-world open count, and out through
 * an optional outro. ShowPopup calls PlaceOnCanvas, Announce and InitialiseBase in that order.
 * Close leads to FinishClose, directly or from the outro's callback, and the destruction requested
 * there brings OnDestroy, which undoes the count and the back-button subscription. The analytics
 * key ties CreateSchema, GetSchema and Close together, with -1 meaning no record.
 */
#include "core/ui/pop_up_base.h"

#include <utility>

#include "core/services/core_events.h"
#include "core/services/nexum.h"
#include "core/ui/ui_events.h"
#include "engine/animation/animator.h"
#include "engine/content/type_registry.h"
#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace VXCore::UI
{
PopUpBase::PopUpHooks& PopUpBase::Hooks()
{
    // One set for the whole process, unlike the open count, which is kept per world.
    static PopUpHooks hooks;
    return hooks;
}

void PopUpBase::Reflect(engine::TypeBuilder<PopUpBase>& b)
{
    b.Binding("Close", &PopUpBase::Close).Binding("OnClosedPopUpPressed", &PopUpBase::OnClosedPopUpPressed);
}

bool PopUpBase::PlaceOnCanvas(engine::GameObject& instance)
{
    // Core() is never null, so only the canvas needs a check.
    engine::GameObject* canvas = Nexum::Core()->GetCanvas();
    if (!canvas)
        return false;
    // Keep the template's local layout, and draw above everything else on the canvas.
    instance.transform().SetParent(&canvas->transform(), false);
    instance.transform().SetAsLastSibling();
    return true;
}

void PopUpBase::Announce(PopUpBase* popUp)
{
    CoreEvents::SendPopupShownEvent(popUp);
}

void PopUpBase::InitialiseBase(Callback closedCallback)
{
    m_closedcallback = std::move(closedCallback);
    // Tells OnDestroy there is a count and a subscription to undo; an instance ShowPopup rejects
    // never gets here and leaves the count alone.
    m_initialised = true;
    ++s_popupsActive;
    m_uiAnimator = engine::Handle<UIAnimator>(GetComponent<UIAnimator>());
    // A dialog animates in real time: it may stand over a paused or slowed game, and its outro
    // must still finish for it to close.
    for (engine::Animator* animator : gameObject().GetComponentsInChildren<engine::Animator>(true))
        animator->SetUpdateMode(engine::AnimatorUpdateMode::UNSCALED_TIME);
    UIEvents::SendPopUpShownEvent(s_popupsActive);
    CoreEvents::SystemBackPressed.Subscribe(this, &PopUpBase::HandleBackPressed);
    // Every shown pop-up keeps its "player_popup" record open until it closes.
    CreateSchema();
}

void PopUpBase::Close()
{
    if (Hooks().playCloseSound)
        Hooks().playCloseSound();

    bool outroStarted = false;
    UIAnimator* animator = m_uiAnimator.Get();
    if (animator && animator->HasAnimationStateWithName(ANIM_OUTRO))
    {
        engine::Animator* machine = animator->GetAnimator();
        // Only wait for an outro the state machine can actually play; otherwise the pop-up would
        // never close.
        if (machine && machine->HasState(0, engine::Animator::StringToHash(ANIM_OUTRO)))
        {
            // The handle is weak: if the object is destroyed during the outro, Get() gives null
            // and the callback does nothing.
            engine::Handle<PopUpBase> self(this);
            animator->PlayAnimation(ANIM_OUTRO,
                                    [self]
                                    {
                                        if (PopUpBase* popUp = self.Get())
                                            popUp->FinishClose();
                                    });
            // With no callback left pending, FinishClose runs below instead; m_closeFinished makes
            // that harmless if it has already run.
            outroStarted = animator->HasPendingCallback();
        }
    }
    if (!outroStarted)
        FinishClose();

    if (GetSchema())
        if (AnalyticsAccess* analytics = Nexum::Analytics())
            analytics->CloseEventWithKey(m_analyticSchemaKey);
}

void PopUpBase::FinishClose()
{
    // A second Close() without an outro must not call the owner back twice.
    if (m_closeFinished)
        return;
    // Set before the callback, so an owner that calls Close() from it cannot re-enter this part.
    m_closeFinished = true;
    if (m_closedcallback)
        m_closedcallback();
    engine::Destroy(&gameObject());
}

void PopUpBase::OnClosedPopUpPressed()
{
    // The close type must be written first, because Close() logs and forgets the record.
    if (SchemaPtr schema = GetSchema())
        if (Hooks().setCloseType)
            Hooks().setCloseType(schema, "Close");
    Close();
}

void PopUpBase::CreateSchema()
{
    // Key 0 is valid. AddEventWithKey may return -1, which leaves the pop-up without a record.
    if (m_analyticSchemaKey >= 0 || !Hooks().createSchema)
        return;
    AnalyticsAccess* analytics = Nexum::Analytics();
    if (!analytics)
        return;
    const engine::TypeInfo* info = engine::TypeRegistry::Instance().FindFor(*this);
    SchemaPtr schema = Hooks().createSchema(info ? info->name : std::string("PopUpBase"));
    if (schema)
        m_analyticSchemaKey = analytics->AddEventWithKey(schema);
}

// Not a pure lookup: when nothing is filed under the key, the lambda creates a record with the
// same class name.
PopUpBase::SchemaPtr PopUpBase::GetSchema() const
{
    if (m_analyticSchemaKey < 0)
        return nullptr;
    AnalyticsAccess* analytics = Nexum::Analytics();
    if (!analytics)
        return nullptr;
    const std::string name = [this]
    {
        const engine::TypeInfo* info = engine::TypeRegistry::Instance().FindFor(*this);
        return info ? info->name : std::string("PopUpBase");
    }();
    return analytics->GetOrJoinEventWithKey(
        m_analyticSchemaKey,
        [name]() -> SchemaPtr { return Hooks().createSchema ? Hooks().createSchema(name) : nullptr; });
}

void PopUpBase::HandleBackPressed()
{
    // With two pop-ups open the count is 2 and neither reacts; a pop-up still playing its outro
    // counts too, until it is destroyed.
    if (NumPopupsActive() == 1 && AllowHardBackButtonPress())
        Close();
}

void PopUpBase::OnDestroy()
{
    // Also reached when the object is destroyed without Close(); the closed events still go out,
    // but the owner's callback is not called.
    if (!m_initialised)
        return;
    m_initialised = false;
    CoreEvents::SendPopupClosedEvent(this);
    --s_popupsActive;
    UIEvents::SendPopUpClosedEvent(s_popupsActive);
    CoreEvents::SystemBackPressed.Unsubscribe(this, &PopUpBase::HandleBackPressed);
}
}  // namespace VXCore::UI
