// PopUpSettings: the settings dialog. It reads the audio and haptics services' switches when it
// starts and flips them from its controls; each flip animates its switch ("SlideOn" /
// "SlideOff"), clicks, and is reported to analytics with its new "status". The services save
// the switches; the pop-up holds no state of its own. The vibration row shows only where the
// device supports haptics. Its life (showing, closing, back button) is PopUpBase's.
//
// Clicks are the audio service's ButtonPositive / ButtonNegative sounds on channel 2; the sound
// list belongs to the audio layer, so its clips are looked up through Hooks(), which that layer's
// wiring fills in (empty: the click is requested without a clip and stays silent).
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/ui/pop_up_base.h"
#include "core/ui/ui_animator.h"
#include "engine/scene/handle.h"

namespace VXAudio
{
class AudioClipReference;
}

namespace VXUserInterface
{
class PopUpSettings : public VXCore::UI::PopUpBase
{
public:
    inline static const char* const PREFAB_NAME = "Prefabs/Popups/PopUpSettings";
    inline static const char* const ANIM_SLIDEON = "SlideOn";
    inline static const char* const ANIM_SLIDEOFF = "SlideOff";
    inline static const char* const ANIM_ON = "On";
    inline static const char* const ANIM_OFF = "Off";

    // Names of the click sounds in the audio service's sound list.
    inline static const char* const SOUND_POSITIVE = "ButtonPositive";
    inline static const char* const SOUND_NEGATIVE = "ButtonNegative";

    struct SettingsHooks
    {
        // The sound list's clip of that name, or nullptr.
        std::function<const VXAudio::AudioClipReference*(std::string_view soundName)> findSound;
    };
    static SettingsHooks& Hooks();

    // Bindings of the pop-up's controls.
    void OnSoundTogglePressed();
    void OnHapticTogglePressed();
    void OnClosePressed();
    void OnEmailPressed();
    void OnPrivacyPolicyPressed();

    // Form-style URL escaping with spaces as "%20" rather than "+".
    static std::string MyEscapeURL(const std::string& url);

    // Show each switch's current state without animating; the vibration row only where haptics
    // are supported.
    void ConfigureSound();
    void ConfigureHaptic();
    // Neither the feedback nor the privacy-policy button is offered in this game.
    void ConfigureFeedback();
    void ConfigurePrivacyPolicy();

    // Start-up, in order: the switches, the hidden buttons, "settings_pressed", a positive click.
    void Start() override;

    // Content fields: m_soundToggle, m_hapticToggleGroup, m_hapticToggle, m_feedbackButton,
    // m_privacyPolicyButton; bindings above and PopUpBase's.
    static void Reflect(engine::TypeBuilder<PopUpSettings>& b);

    engine::Handle<VXCore::UI::UIAnimator> m_soundToggle;
    engine::Handle<engine::GameObject> m_hapticToggleGroup;
    engine::Handle<VXCore::UI::UIAnimator> m_hapticToggle;
    engine::Handle<engine::GameObject> m_feedbackButton;
    engine::Handle<engine::GameObject> m_privacyPolicyButton;

private:
    // Requests the named click on the interface channel (nothing without an audio service).
    static void Click(const char* soundName);
    void ReportMissingReferences() const;
};
}  // namespace VXUserInterface
