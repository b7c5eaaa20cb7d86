/*
 * Polls for a press on the watched control each frame and answers a refused one with a sound and a
 * sideways shake. PlayDenied, Shake_CR and EndShake share m_shaking, m_restX and m_shaken: the
 * resting x is recorded only when no shake is under way, and EndShake restores it whether the
 * routine runs out or the component is disabled.
 */
#include "gameplay_kit/sample/denied_press_feedback.h"

#include <cmath>

#include "audio/manager/audio_sound_list.h"
#include "core/services/nexum.h"
#include "engine/input/input.h"
#include "engine/runtime/time.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "gameplay_kit/economy/simple_bank.h"

namespace VXGameplay
{
namespace
{
constexpr int CHANNEL_SFX = 2;
constexpr float PI = 3.14159265f;
// Swings of the shake over its length.
constexpr float SHAKE_SWINGS = 3.0f;
}  // namespace

void DeniedPressFeedback::Reflect(engine::TypeBuilder<DeniedPressFeedback>& b)
{
    b.Field("m_control", &DeniedPressFeedback::m_control)
        .Field("m_price", &DeniedPressFeedback::m_price)
        .Field("m_shakePixels", &DeniedPressFeedback::m_shakePixels)
        .Field("m_shakeSeconds", &DeniedPressFeedback::m_shakeSeconds)
        .Binding("PlayDenied", &DeniedPressFeedback::PlayDenied);
}

engine::Selectable* DeniedPressFeedback::Control() const
{
    if (engine::Selectable* control = m_control.Get())
        return control;
    return GetComponent<engine::Selectable>();
}

// Either reason is enough. With a price of 50, a balance of 49 is denied and 50 is not; a priced
// press without a bank counts as denied.
bool DeniedPressFeedback::IsDenied() const
{
    if (const engine::Selectable* control = Control(); control && !control->IsInteractable())
        return true;
    if (m_price > 0)
    {
        const SimpleBank* bank = SimpleBank::Instance();
        return !bank || bank->Money() < m_price;
    }
    return false;
}

bool DeniedPressFeedback::PressedThisFrame() const
{
    engine::Selectable* control = Control();
    // Checked before the raycast, so the UI is searched only in a frame with a press.
    if (!control || !engine::Input::GetMouseButtonDown(0))
        return false;
    const engine::Vector3 pointer = engine::Input::mousePosition();
    const engine::RaycastResult hit =
        GetWorld().GetSystem<engine::UiSystem>().Raycast({pointer.x, pointer.y});
    const engine::GameObject* object = hit.gameObject.Get();
    // The ray may hit a caption or icon inside the control, so its descendants count as the
    // control.
    return object &&
           (object == &control->gameObject() || object->transform().IsChildOf(control->transform()));
}

void DeniedPressFeedback::Update()
{
    if (PressedThisFrame() && IsDenied())
        PlayDenied();
}

void DeniedPressFeedback::PlayDenied()
{
    // Counted before the early return below, so a call that cannot shake still counts.
    ++m_deniedCount;
    if (VXCore::AudioAccess* audio = VXCore::Nexum::Audio())
        if (const VXAudio::AudioSoundList* sounds = audio->AudioSoundList())
            audio->PlayOneShotSFX(&sounds->ButtonNegative, 1.0f, CHANNEL_SFX, 1.0f);
    engine::Selectable* control = Control();
    auto* rect = control ? dynamic_cast<engine::RectTransform*>(&control->transform()) : nullptr;
    // A control without a RectTransform cannot shake; a length of 0 must also stop here because
    // Shake_CR divides by it.
    if (!rect || m_shakeSeconds <= 0.0f)
        return;
    // A shake under way starts over from the same resting place.
    if (!m_shaking)
        m_restX = rect->anchoredPosition().x;
    // Stopping the routine skips its EndShake, so m_shaking stays true and m_restX is kept.
    // Reading x afresh at 112 during a shake around 100 would make 112 the new resting place.
    StopAllRoutines();
    m_shaking = true;
    m_shaken = engine::Handle<engine::RectTransform>(rect);
    StartRoutine(Shake_CR());
}

engine::Routine DeniedPressFeedback::Shake_CR()
{
    // Real time, so that a paused or slowed game still shakes.
    for (float t = 0.0f; t < m_shakeSeconds; t += engine::Time::unscaledDeltaTime())
    {
        if (engine::RectTransform* rect = m_shaken.Get())
        {
            const float share = t / m_shakeSeconds;
            // The swing fades linearly to nothing. With 24 pixels, a share of 1/12 gives a sine of
            // 1 and an offset of 22; a share of 1/4 gives -18.
            const float offset = m_shakePixels * (1.0f - share) * std::sin(2.0f * PI * SHAKE_SWINGS * share);
            rect->SetAnchoredPosition({m_restX + offset, rect->anchoredPosition().y});
        }
        co_await engine::NextFrame{};
    }
    // The last step drawn is seldom exactly at rest, so the resting x is written back.
    EndShake();
}

void DeniedPressFeedback::EndShake()
{
    // Without a shake m_restX is unset or stale, and writing it from OnDisable would move the
    // control.
    if (!m_shaking)
        return;
    m_shaking = false;
    if (engine::RectTransform* rect = m_shaken.Get())
        rect->SetAnchoredPosition({m_restX, rect->anchoredPosition().y});
}

void DeniedPressFeedback::OnDisable()
{
    // Deactivation stops the routine: the control goes back to its place.
    EndShake();
}
}  // namespace VXGameplay
