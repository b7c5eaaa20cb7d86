// A fresh world per test over the shipped content, with the framework's class-wide service
// state reset, and a start-up component that runs the audio step.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/manager/audio_interface.h"
#include "audio/manager/audio_manager.h"
#include "audio/manager/audio_manager_access.h"
#include "audio/manager/audio_service_setup.h"
#include "common/world/world_fixture.h"
#include "core/debugging/debugger.h"
#include "core/services/bootstrap.h"
#include "core/services/core_events.h"
#include "core/services/core_types.h"
#include "core/services/nexum.h"
#include "engine/content/resources.h"

class AudioServiceTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        ResetStatics();
        VXCore::RegisterCoreTypes();
        VXAudio::RegisterAudioServiceTypes();
        Restart();
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        ResetStatics();
    }
    static void ResetStatics()
    {
        VXCore::Nexum::Reset();
        VXCore::Debugging::Debugger::Shutdown();
        VXCore::Bootstrap::Hooks() = {};
        VXCore::CoreEvents::ClearAllForTests();
        VXAudio::SetPlayerInteractionReporter({});
    }
    // A new world over the same data folder, started like the game: Bootstrap with the shipped
    // audio configuration and the audio step installed.
    void Restart()
    {
        if (world)
        {
            // The quit path saves every changed bucket, as when the game closes.
            world->SendApplicationQuit();
            world.reset();
            ResetStatics();
        }
        engine::WorldSettings settings;
        settings.assetsPath = GUARDLINE_ASSETS_DIR;
        Reset(settings);
        VXAudio::InstallAudioBootstrapHook();
        reports.clear();
        VXAudio::SetPlayerInteractionReporter([this](const std::string& system, int32_t value)
                                              { reports.emplace_back(system, value); });
        audioInterface = engine::Resources::Load<VXAudio::AudioInterface>("Audio/AudioInterface");
        engine::GameObject* object = world->CreateGameObject("Bootstrap");
        object->SetActive(false);
        auto* boot = object->AddComponent<VXCore::Bootstrap>();
        boot->SetAudioInterface(audioInterface);
        object->SetActive(true);
    }

    VXCore::AudioAccess* audio() const { return VXCore::Nexum::Audio(); }
    VXAudio::AudioManager& manager() const
    {
        return static_cast<VXAudio::AudioManagerAccess*>(VXCore::Nexum::Audio())->GetAudioManager();
    }
    const VXAudio::AudioSoundList& sounds() const { return *audioInterface->m_audioSoundList; }
    engine::AudioMixer& mixer() const { return *audioInterface->m_audioMixer; }
    // Current dB of a mixer group by name.
    float GroupDb(const std::string& name) const
    {
        for (const auto& group : mixer().groups())
            if (group->name() == name)
                return mixer().GroupVolumeDb(group->index());
        ADD_FAILURE() << "no group " << name;
        return 0.0f;
    }

    std::shared_ptr<VXAudio::AudioInterface> audioInterface;
    std::vector<std::pair<std::string, int32_t>> reports;
};
