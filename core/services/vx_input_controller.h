// The input gate: per-finger down / held / up states of the frame, hidden while a blocking pop-up
// or an interstitial is showing. A component on the persistent object "VXInputController"
// created at start-up. It records in Update (it is created before the game's components, so
// they read this frame's state); the this-frame states hold until the next frame's Update replaces
// them, so LateUpdate readers see them too (reads in a later frame before that Update give
// false). Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/content/fwd.h"
#include "engine/scene/component.h"

namespace VXCore
{
class CoreInputInterface;

class VXInputController : public engine::Component
{
public:
    // Copies the settings, sizes the state arrays and subscribes to the pop-up notifications.
    void Initialise(const std::shared_ptr<CoreInputInterface>& inputInterface);

    // True only for a valid finger index, with no blocking pop-up and no interstitial showing.
    bool GetMouseButtonDown(int fingerIndex) const;
    bool GetMouseButtonUp(int fingerIndex) const;
    bool GetMouseButton(int fingerIndex) const;

    // An interstitial advertisement started or ended (blocks input when the settings say so).
    void SetInterstitialShowing(bool showing) { m_interstitialShowing = showing && m_stopInputDuringAds; }
    // Number of blocking pop-ups open now.
    size_t GetShowingPopUpCount() const;
    int GetMaxFingerCount() const { return m_maxFingerCount; }

    // Pop-up notification handlers.
    void CoreEvents_PopupShown(engine::Component* popUp);
    void CoreEvents_PopupClosed(engine::Component* popUp);

    void Update() override;
    void OnDestroy() override;

private:
    bool IsBlocked() const;
    // Frame whose Update recorded the this-frame states (-1 before the first).
    int m_recordedFrame = -1;
    bool Read(const std::vector<bool>& states, int fingerIndex) const;
    // Whether `popUp` has the type of one of the blocking templates' components.
    bool IsBlockingType(const engine::Component& popUp) const;

    std::vector<bool> m_mouseDown;
    std::vector<bool> m_mouseDownThisFrame;
    std::vector<bool> m_mouseUpThisFrame;
    // Weak, so a pop-up destroyed without its close notification stops blocking.
    std::vector<engine::Handle<engine::Component>> m_showingPopUps;
    int m_maxFingerCount = 0;
    bool m_stopInputDuringAds = true;
    std::vector<std::shared_ptr<engine::Template>> m_popUpsToStopInput;
    bool m_interstitialShowing = false;
    bool m_subscribed = false;
};

}  // namespace VXCore
