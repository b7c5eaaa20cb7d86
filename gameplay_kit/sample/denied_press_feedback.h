// DeniedPressFeedback: tells the player that a press on a control cannot go through. It watches
// one control (m_control, else the Selectable on its own object, so it can sit next to a
// template's button): when the pointer goes down on it (the control, or something of it, is the
// topmost UI hit) while the control is not interactable (an upgrade the balance cannot pay, one
// at its cap), or while m_price is set and the coin balance is below it (an offer bought through
// the bank), the control shakes sideways and the sound list's ButtonNegative plays on the effects
// channel. An allowed press does nothing here. Main thread only.
#pragma once

#include <cstdint>

#include "engine/content/type_registry.h"
#include "engine/routines/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace VXGameplay
{
class DeniedPressFeedback : public engine::Component
{
public:
    // Whether a press now would be refused (see the file comment).
    bool IsDenied() const;
    // Shakes the control and plays the negative click (also when nothing was pressed).
    void PlayDenied();
    // Presses refused since creation.
    int DeniedCount() const { return m_deniedCount; }

    // The control watched (m_control, else the one on this object); may be null.
    engine::Selectable* Control() const;

    void Update() override;
    void OnDisable() override;

    // Content fields: m_control, m_price, m_shakePixels, m_shakeSeconds; binding PlayDenied.
    static void Reflect(engine::TypeBuilder<DeniedPressFeedback>& b);

    engine::Handle<engine::Selectable> m_control;
    // Coins the press costs; 0: only the control's interactable flag decides.
    int64_t m_price = 0;
    // Widest sideways swing of the shake, in canvas units, and its length in real seconds.
    float m_shakePixels = 24.0f;
    float m_shakeSeconds = 0.35f;

private:
    engine::Routine Shake_CR();
    void EndShake();
    // Whether the pointer went down on the control this frame.
    bool PressedThisFrame() const;

    int m_deniedCount = 0;
    bool m_shaking = false;
    float m_restX = 0.0f;  // the control's anchored x before the shake
    engine::Handle<engine::RectTransform> m_shaken;
};
}  // namespace VXGameplay
