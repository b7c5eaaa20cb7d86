// OrvakFTUE: the first-time hint of the hold-to-play scene ("Hold to play"). It plays its "In"
// state at creation and whenever the finger is lifted, its "Out" state while the finger is down,
// and deactivates its own object once the scene is complete. Subscribed from creation to
// destruction. Main thread only.
#pragma once

#include "core/ui/ui_animator.h"
#include "engine/content/type_registry.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "gameplay_kit/input/touch_area.h"

class OrvakFTUE : public engine::Component
{
public:
    using PressType = VXGameplay::TouchArea::PressType;

    static constexpr const char* ORVAK_FTUE_IN = "Orvak_FTUE_In";
    static constexpr const char* ORVAK_FTUE_OUT = "Orvak_FTUE_Out";

    // UP: show the hint; DOWN: hide it.
    void Event_Input(PressType press);
    // Completion: deactivate the hint's object.
    void OrvakCompletedEvent_OrvakLevelComplete();

    void Awake() override;
    void OnDestroy() override;

    // Content field: m_uiAnimator (its UIAnimator must come before it on the object).
    static void Reflect(engine::TypeBuilder<OrvakFTUE>& b);

    engine::Handle<VXCore::UI::UIAnimator> m_uiAnimator;

private:
    void PlayHint(const char* state);
    bool m_subscribed = false;
};
