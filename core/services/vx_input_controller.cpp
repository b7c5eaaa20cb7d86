/*
 * Samples the mouse and touches once per frame and answers per-finger queries from that record,
 * giving false while a listed pop-up is open or m_interstitialShowing is set. Initialise sizes the
 * state lists and subscribes to the pop-up events, which maintain the list of blocking pop-ups.
 * Update records even while blocked, because the block is applied only on reading. A finger held
 * across a pop-up therefore reads as held again once it closes, without a new down.
 */
#include "core/services/vx_input_controller.h"

#include <algorithm>
#include <typeinfo>

#include "core/services/core_events.h"
#include "core/services/core_interfaces.h"
#include "engine/content/resources.h"
#include "engine/input/input.h"
#include "engine/runtime/time.h"

namespace VXCore
{
void VXInputController::Initialise(const std::shared_ptr<CoreInputInterface>& inputInterface)
{
    // A null asset leaves the current settings in place; the lists are still sized and the events
    // subscribed.
    if (inputInterface)
    {
        // A negative count becomes 0, since converting -1 to size_t below would ask for a huge
        // list.
        m_maxFingerCount = std::max(0, inputInterface->m_maxFingerCount);
        m_stopInputDuringAds = inputInterface->m_stopInputDuringAds;
        m_popUpsToStopInput = inputInterface->m_popUpsToStopInput;
    }
    const size_t count = static_cast<size_t>(m_maxFingerCount);
    m_mouseDown.assign(count, false);
    m_mouseDownThisFrame.assign(count, false);
    m_mouseUpThisFrame.assign(count, false);
    // The flag keeps a second Initialise from subscribing the handlers twice, which would record
    // each shown pop-up twice.
    if (!m_subscribed)
    {
        CoreEvents::PopupShown.Subscribe(this, &VXInputController::CoreEvents_PopupShown);
        CoreEvents::PopupClosed.Subscribe(this, &VXInputController::CoreEvents_PopupClosed);
        m_subscribed = true;
    }
}

void VXInputController::OnDestroy()
{
    if (m_subscribed)
    {
        CoreEvents::PopupShown.Unsubscribe(this, &VXInputController::CoreEvents_PopupShown);
        CoreEvents::PopupClosed.Unsubscribe(this, &VXInputController::CoreEvents_PopupClosed);
        m_subscribed = false;
    }
}

// Matches by class, not by template instance: a pop-up blocks when its exact class occurs among
// the components of a listed template's model. A subclass of a listed class does not match, and
// pop-ups sharing a class all block.
bool VXInputController::IsBlockingType(const engine::Component& popUp) const
{
    for (const auto& templ : m_popUpsToStopInput)
    {
        engine::GameObject* model = templ ? templ->model() : nullptr;
        if (!model)
            continue;
        for (const auto& component : model->components())
        {
            // Dereferenced first because typeid on a pointer would give the declared type, not the
            // component's real class.
            const engine::Component& shown = *component;
            if (typeid(shown) == typeid(popUp))
                return true;
        }
    }
    return false;
}

void VXInputController::CoreEvents_PopupShown(engine::Component* popUp)
{
    if (popUp && IsBlockingType(*popUp))
        m_showingPopUps.emplace_back(popUp);
}

void VXInputController::CoreEvents_PopupClosed(engine::Component* popUp)
{
    // Removes one entry only, so a pop-up announced as shown twice must be closed twice before it
    // stops blocking.
    auto it = std::find_if(m_showingPopUps.begin(), m_showingPopUps.end(),
                           [popUp](const engine::Handle<engine::Component>& shown)
                           { return shown.Get() == popUp; });
    if (it != m_showingPopUps.end())
        m_showingPopUps.erase(it);
    // Also drops pop-ups destroyed without a closed event; their weak handles are dead and no
    // longer count as blocking.
    std::erase_if(m_showingPopUps,
                  [](const engine::Handle<engine::Component>& shown) { return !shown.IsAlive(); });
}

void VXInputController::Update()
{
    // This frame's states replace the last frame's here, at the start of the frame's updates, so
    // that every reader until the end of the frame (LateUpdate included) sees them.
    std::fill(m_mouseDownThisFrame.begin(), m_mouseDownThisFrame.end(), false);
    std::fill(m_mouseUpThisFrame.begin(), m_mouseUpThisFrame.end(), false);
    // Marks the record as belonging to this frame, which the down and up queries check before
    // answering.
    m_recordedFrame = engine::Time::frameCount();
    for (int i = 0; i < m_maxFingerCount; ++i)
    {
        const size_t index = static_cast<size_t>(i);
        bool down = false;
        bool held = false;
        bool up = false;
        // Finger 0 is read from mouse button 0, the others from the touch whose fingerId equals
        // the index.
        if (i == 0)
        {
            down = engine::Input::GetMouseButtonDown(0);
            held = engine::Input::GetMouseButton(0);
            up = engine::Input::GetMouseButtonUp(0);
        }
        else
        {
            for (int t = 0, n = engine::Input::touchCount(); t < n; ++t)
            {
                const engine::Touch touch = engine::Input::GetTouch(t);
                if (touch.fingerId != i)
                    continue;
                // A touch of finger 1 in phase Began gives down and held; in Ended it gives up and
                // not held. With no matching touch all three stay false, so the held state clears
                // without an up.
                down = touch.phase == engine::TouchPhase::Began;
                up = touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled;
                held = !up;
            }
        }
        if (down)
            m_mouseDownThisFrame[index] = true;
        if (up)
            m_mouseUpThisFrame[index] = true;
        m_mouseDown[index] = held;
    }
}

size_t VXInputController::GetShowingPopUpCount() const
{
    // Counts live handles only, as dead ones stay in the list until the next closed event.
    return static_cast<size_t>(std::count_if(m_showingPopUps.begin(), m_showingPopUps.end(),
                                             [](const engine::Handle<engine::Component>& shown)
                                             { return shown.IsAlive(); }));
}

bool VXInputController::IsBlocked() const
{
    return m_interstitialShowing || GetShowingPopUpCount() > 0;
}

bool VXInputController::Read(const std::vector<bool>& states, int fingerIndex) const
{
    // The size check covers a state list shorter than the finger count, so an unknown finger reads
    // as false.
    if (fingerIndex < 0 || fingerIndex >= m_maxFingerCount ||
        static_cast<size_t>(fingerIndex) >= states.size())
        return false;
    return states[static_cast<size_t>(fingerIndex)] && !IsBlocked();
}

bool VXInputController::GetMouseButtonDown(int fingerIndex) const
{
    // Before this frame's Update (fixed steps) the recorded states are the last frame's.
    return m_recordedFrame == engine::Time::frameCount() && Read(m_mouseDownThisFrame, fingerIndex);
}

bool VXInputController::GetMouseButtonUp(int fingerIndex) const
{
    return m_recordedFrame == engine::Time::frameCount() && Read(m_mouseUpThisFrame, fingerIndex);
}

bool VXInputController::GetMouseButton(int fingerIndex) const
{
    // Needs no frame check: a held state stays meaningful between updates, whereas a down or up
    // would be reported a second time.
    return Read(m_mouseDown, fingerIndex);
}

}  // namespace VXCore
