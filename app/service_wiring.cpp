#include "app/service_wiring.h"

#include <memory>
#include <string>

#include "analytics/schemas/schemas.h"
#include "analytics/setup/analytics_services.h"
#include "audio/manager/audio_manager.h"
#include "audio/manager/audio_service_setup.h"
#include "audio/manager/audio_sound_list.h"
#include "core/services/bootstrap.h"
#include "core/services/nexum.h"
#include "core/ui/pop_up_base.h"
#include "core/ui/pop_up_settings.h"
#include "engine/runtime/world.h"
#include "haptics/manager/haptics_manager.h"
#include "haptics/manager/haptics_setup.h"

namespace guardline
{
namespace
{
// A switch of the settings (music, sound effects, haptics) turned on or off, as a toggle record.
void ReportToggle(const std::string& system, int32_t value)
{
    using VXAnalytics::Analytics::PlayerInteractionSchema;
    if (auto* analytics = VXCore::Nexum::Analytics())
        analytics->AddEvent(std::make_shared<PlayerInteractionSchema>(
            system, PlayerInteractionSchema::InteractionAction::TOGGLED, value));
}

// The pop-up close sound: the sound list's negative button click on the interface channel.
constexpr int INTERFACE_CHANNEL = 2;
void PlayCloseSound()
{
    VXCore::AudioAccess* audio = VXCore::Nexum::Audio();
    if (!audio || !audio->AudioSoundList())
        return;
    audio->PlaySFX(&audio->AudioSoundList()->ButtonNegative, 0.0f, true, false, {}, INTERFACE_CHANNEL, 1.0f);
}
}  // namespace

void WireServices()
{
    // Start-up runs these in its fixed order: analytics, then audio, then haptics.
    VXAnalytics::Analytics::InstallAnalyticsBootstrapHook();
    auto& hooks = VXCore::Bootstrap::Hooks();
    if (hooks.initAnalytics)
        hooks.initAnalytics = [analytics = hooks.initAnalytics](VXCore::Bootstrap& bootstrap)
        {
            const engine::World* world = engine::World::Current();
            if (!world || !world->FindSystem<OfflineWorld>())
                analytics(bootstrap);
        };
    VXAudio::InstallAudioBootstrapHook();
    VXHaptics::Haptics::InstallHapticsBootstrapHook();

    VXAudio::SetPlayerInteractionReporter(ReportToggle);
    VXHaptics::Haptics::SetPlayerInteractionReporter(ReportToggle);

    auto& popUps = VXCore::UI::PopUpBase::Hooks();
    popUps.playCloseSound = PlayCloseSound;
    popUps.createSchema = [](const std::string& popUpName) -> VXCore::UI::PopUpBase::SchemaPtr
    { return std::make_shared<VXAnalytics::Analytics::PlayerPopupSchema>(popUpName); };
    popUps.setCloseType = [](const VXCore::UI::PopUpBase::SchemaPtr& schema, const std::string& closeType)
    {
        if (auto popup = std::dynamic_pointer_cast<VXAnalytics::Analytics::PlayerPopupSchema>(schema))
            popup->SetCloseType(closeType);
    };
    // The settings pop-up's clicks come from the audio service's sound list.
    VXUserInterface::PopUpSettings::Hooks().findSound =
        [](std::string_view soundName) -> const VXAudio::AudioClipReference*
    {
        VXCore::AudioAccess* audio = VXCore::Nexum::Audio();
        return audio && audio->AudioSoundList() ? audio->AudioSoundList()->FindSound(soundName) : nullptr;
    };
}

}  // namespace guardline
