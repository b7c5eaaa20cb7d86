/*
 * Connects the settings dialog's controls to the audio, haptics and analytics services. Start
 * brings the switches in line with the services and hides the unused buttons; after that each
 * press handler changes the service first and then animates the switch, clicks and reports the new
 * value. Services and content references are looked up at each use and may be absent, in which
 * case that step is skipped. MyEscapeURL stands apart and uses no pop-up state.
 */
#include "core/ui/pop_up_settings.h"

#include <cstdio>

#include "core/services/nexum.h"
#include "engine/content/type_registry.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/scene/game_object.h"

namespace VXUserInterface
{
namespace
{
// The audio service's interface channel, where every click plays.
constexpr int CLICK_CHANNEL = 2;
// Both toggle events send this text as their "status" value.
const char* Status(bool enabled)
{
    return enabled ? "on" : "off";
}
}  // namespace

PopUpSettings::SettingsHooks& PopUpSettings::Hooks()
{
    static SettingsHooks hooks;
    return hooks;
}

void PopUpSettings::Reflect(engine::TypeBuilder<PopUpSettings>& b)
{
    b.Base<VXCore::UI::PopUpBase>()
        .Field("m_soundToggle", &PopUpSettings::m_soundToggle)
        .Field("m_hapticToggleGroup", &PopUpSettings::m_hapticToggleGroup)
        .Field("m_hapticToggle", &PopUpSettings::m_hapticToggle)
        .Field("m_feedbackButton", &PopUpSettings::m_feedbackButton)
        .Field("m_privacyPolicyButton", &PopUpSettings::m_privacyPolicyButton)
        .Binding("OnSoundTogglePressed", &PopUpSettings::OnSoundTogglePressed)
        .Binding("OnHapticTogglePressed", &PopUpSettings::OnHapticTogglePressed)
        .Binding("OnClosePressed", &PopUpSettings::OnClosePressed)
        .Binding("OnEmailPressed", &PopUpSettings::OnEmailPressed)
        .Binding("OnPrivacyPolicyPressed", &PopUpSettings::OnPrivacyPolicyPressed)
        .Binding("ConfigureSound", &PopUpSettings::ConfigureSound)
        .Binding("ConfigureHaptic", &PopUpSettings::ConfigureHaptic);
}

void PopUpSettings::Click(const char* soundName)
{
    VXCore::AudioAccess* audio = VXCore::Nexum::Audio();
    if (!audio)
        return;
    // Without the hook or a matching clip the request still goes out, with a null clip.
    const VXAudio::AudioClipReference* clip = Hooks().findSound ? Hooks().findSound(soundName) : nullptr;
    audio->PlaySFX(clip, 0.0f, true, false, {}, CLICK_CHANNEL, 1.0f);
}

void PopUpSettings::ReportMissingReferences() const
{
    std::string missing;
    const auto note = [&missing](bool present, const char* field)
    {
        // Puts a comma before each name but the first, giving for example "m_soundToggle,
        // m_hapticToggle".
        if (!present)
            missing += missing.empty() ? field : std::string(", ") + field;
    };
    // Only the switch references are checked; the two buttons are merely hidden, so a missing one
    // changes nothing on screen.
    note(m_soundToggle.IsAlive(), "m_soundToggle");
    note(m_hapticToggleGroup.IsAlive(), "m_hapticToggleGroup");
    note(m_hapticToggle.IsAlive(), "m_hapticToggle");
    if (!missing.empty())
        engine::Log::ContentError(std::string("resources/") + PREFAB_NAME + ".json", gameObject().name(),
                                  "PopUpSettings: not set: " + missing + " (those switches do nothing)");
}

void PopUpSettings::Start()
{
    // Reported first, because the steps below pass over dead references without a word.
    ReportMissingReferences();
    ConfigureSound();
    ConfigureHaptic();
    ConfigureFeedback();
    ConfigurePrivacyPolicy();
    if (VXCore::AnalyticsAccess* analytics = VXCore::Nexum::Analytics())
        analytics->SendEvent("settings_pressed");
    Click(SOUND_POSITIVE);
}

void PopUpSettings::ConfigureSound()
{
    VXCore::UI::UIAnimator* toggle = m_soundToggle.Get();
    const VXCore::AudioAccess* audio = VXCore::Nexum::Audio();
    if (!toggle || !audio)
        return;
    // "On" and "Off" are the resting states; the sliding ones are kept for presses.
    toggle->PlayAnimation(audio->SFXEnabled() ? ANIM_ON : ANIM_OFF, {}, 0.0f, false, 0.0f);
}

void PopUpSettings::ConfigureHaptic()
{
    const VXCore::HapticsAccess* haptics = VXCore::Nexum::Haptics();
    const bool supported = haptics && haptics->GetSupported();
    // The row is switched before the activeInHierarchy check below, so a toggle inside a row that
    // was just hidden is skipped and one in a row just shown is set.
    if (engine::GameObject* row = m_hapticToggleGroup.Get())
        row->SetActive(supported);
    VXCore::UI::UIAnimator* toggle = m_hapticToggle.Get();
    if (!toggle || !haptics || !toggle->gameObject().activeInHierarchy())
        return;
    toggle->PlayAnimation(haptics->GetEnabled() ? ANIM_ON : ANIM_OFF, {}, 0.0f, false, 0.0f);
}

void PopUpSettings::ConfigureFeedback()
{
    // Hidden here even if the template leaves the button active.
    if (engine::GameObject* button = m_feedbackButton.Get())
        button->SetActive(false);
}

void PopUpSettings::ConfigurePrivacyPolicy()
{
    if (engine::GameObject* button = m_privacyPolicyButton.Get())
        button->SetActive(false);
}

void PopUpSettings::OnSoundTogglePressed()
{
    VXCore::AudioAccess* audio = VXCore::Nexum::Audio();
    if (!audio)
        return;
    // Worked out before the service changes, so the event, animation and click below all describe
    // the new state.
    const bool enabled = !audio->SFXEnabled();
    audio->SetSFXEnabled(enabled);
    if (VXCore::AnalyticsAccess* analytics = VXCore::Nexum::Analytics())
        analytics->SendEvent("sound_toggled", "status", VXCore::Utils::Value(Status(enabled)));
    if (VXCore::UI::UIAnimator* toggle = m_soundToggle.Get())
        toggle->PlayAnimation(enabled ? ANIM_SLIDEON : ANIM_SLIDEOFF);
    // Requested after the switch has changed, so the service handles this click under the new
    // setting.
    Click(enabled ? SOUND_POSITIVE : SOUND_NEGATIVE);
}

void PopUpSettings::OnHapticTogglePressed()
{
    VXCore::HapticsAccess* haptics = VXCore::Nexum::Haptics();
    if (!haptics)
        return;
    haptics->SetEnabled(!haptics->GetEnabled());
    // Read back rather than assumed: if the service does not take the change, the switch, click
    // and event still show its real state.
    const bool enabled = haptics->GetEnabled();
    if (VXCore::UI::UIAnimator* toggle = m_hapticToggle.Get())
        toggle->PlayAnimation(enabled ? ANIM_SLIDEON : ANIM_SLIDEOFF);
    Click(enabled ? SOUND_POSITIVE : SOUND_NEGATIVE);
    if (VXCore::AnalyticsAccess* analytics = VXCore::Nexum::Analytics())
        analytics->SendEvent("haptic_toggled", "status", VXCore::Utils::Value(Status(enabled)));
}

void PopUpSettings::OnClosePressed()
{
    Close();
    // Click is static and touches no member, so it does not depend on the pop-up, which may
    // already be on its way to destruction.
    Click(SOUND_NEGATIVE);
}

void PopUpSettings::OnEmailPressed()
{
    if (engine::Application::internetReachability() != engine::NetworkReachability::NotReachable)
    {
        Click(SOUND_POSITIVE);
        return;
    }
    // The empty callback means nothing follows when the notice closes, and the body text stays as
    // the template has it.
    VXCore::Nexum::Core()->ShowPopUpInfo({});
    Click(SOUND_NEGATIVE);
}

void PopUpSettings::OnPrivacyPolicyPressed() {}

// Works in two passes. "a b+c" first becomes "a+b%2Bc" and then "a%20b%2Bc", so spaces and literal
// plus signs stay distinct.
std::string PopUpSettings::MyEscapeURL(const std::string& url)
{
    // Form-style escaping: letters, digits and "-_.*" stay, a space becomes "+", every other
    // byte of the UTF-8 text becomes %XX.
    std::string escaped;
    // Worst case, where every byte turns into the three characters of %XX.
    escaped.reserve(url.size() * 3);
    // The unsigned type matters: a negative char would be sign-extended when passed to snprintf
    // and would not print as two hex digits.
    for (const unsigned char c : url)
    {
        // Explicit ASCII ranges keep the result independent of the locale, which isalnum would
        // not.
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || c == '.' || c == '*';
        if (keep)
            escaped += static_cast<char>(c);
        else if (c == ' ')
            escaped += '+';
        else
        {
            // Holds the percent sign, two digits and the terminator. A two-byte character such as
            // é (C3 A9) takes two rounds and gives "%C3%A9".
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            escaped += hex;
        }
    }
    // Mail clients read "+" literally; a literal plus was escaped above, so every "+" is a space.
    std::string result;
    result.reserve(escaped.size());
    for (const char c : escaped)
    {
        if (c == '+')
            result += "%20";
        else
            result += c;
    }
    return result;
}
}  // namespace VXUserInterface
