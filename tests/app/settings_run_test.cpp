// The settings pop-up in the shipped game: opened from the game screen's settings button and
// switched through the pointer, with the real audio, haptics and analytics services. Sound
// effects off moves the mixer to a snapshot that silences the effects group; both switches
// survive a restart over the same data folder, and the reopened pop-up shows them.
#include <gtest/gtest.h>

#include <string>

#include "app/game_setup.h"
#include "audio/manager/audio_manager.h"
#include "audio/manager/audio_manager_access.h"
#include "audio/manager/audio_sound_list.h"
#include "common/world/world_fixture.h"
#include "core/debugging/debugger.h"
#include "core/services/nexum.h"
#include "core/ui/pop_up_base.h"
#include "core/ui/pop_up_settings.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/platform/log.h"
#include "game/progress/game_progress_manager.h"

namespace
{
using VXUserInterface::PopUpSettings;

// Screen points (pixels of the 1080 x 1920 reference, origin bottom-left) of the shipped layout.
constexpr engine::Vector2 SETTINGS_BUTTON{970.0f, 1800.0f};
constexpr engine::Vector2 SOUND_SWITCH{780.0f, 1260.0f};
constexpr engine::Vector2 VIBRATION_SWITCH{780.0f, 1080.0f};
constexpr engine::Vector2 CLOSE_BUTTON{910.0f, 1420.0f};

class SettingsRunTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        guardline::RegisterAllTypes();
        WorldTest::SetUp();
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        VXCore::Nexum::Reset();
        VXCore::Debugging::Debugger::Shutdown();
    }
    // A run of the game from its first scene, over the test's data folder.
    void Start()
    {
        VXCore::Nexum::Reset();
        VXCore::Debugging::Debugger::Shutdown();
        VXGameplay::GameProgressManager::ResetForTests();
        engine::WorldSettings settings;
        settings.assetsPath = GUARDLINE_ASSETS_DIR;
        Reset(settings);
        const int errorsBefore = engine::Log::ContentErrorCount();
        ASSERT_TRUE(world->scenes().LoadSceneNow("Boot", engine::LoadSceneMode::Single));
        EXPECT_EQ(engine::Log::ContentErrorCount(), errorsBefore);
        Step(30);
    }
    void Quit()
    {
        world->SendApplicationQuit();
        world->prefs().Save();
    }
    void Tap(engine::Vector2 p)
    {
        world->input().QueuePointer(engine::PointerAction::Down, p);
        Step();
        world->input().QueuePointer(engine::PointerAction::Up, p);
        Step(20);
    }
    PopUpSettings* OpenSettings()
    {
        Tap(SETTINGS_BUTTON);
        return world->FindObjectOfType<PopUpSettings>();
    }
    VXAudio::AudioManager& Audio() const
    {
        return static_cast<VXAudio::AudioManagerAccess*>(VXCore::Nexum::Audio())->GetAudioManager();
    }
    float SfxGroupDb() const
    {
        auto mixer = engine::Resources::Load<engine::AudioMixer>("Audio/MainMixer");
        for (const auto& group : mixer->groups())
            if (group->name() == "SFX")
                return mixer->GroupVolumeDb(group->index());
        ADD_FAILURE() << "no SFX group";
        return 0.0f;
    }
};

TEST_F(SettingsRunTest, SwitchesChangeTheGameAndSurviveARestart)
{
    Start();
    ASSERT_NE(VXCore::Nexum::Audio(), nullptr);
    ASSERT_NE(VXCore::Nexum::Haptics(), nullptr);
    ASSERT_TRUE(VXCore::Nexum::Audio()->SFXEnabled());
    ASSERT_TRUE(VXCore::Nexum::Haptics()->GetEnabled());
    const bool vibration = VXCore::Nexum::Haptics()->GetSupported();

    PopUpSettings* popUp = OpenSettings();
    ASSERT_NE(popUp, nullptr) << "the settings button on the game screen opens the pop-up";
    EXPECT_TRUE(VXCore::UI::PopUpBase::IsTherePopupActive());
    EXPECT_EQ(popUp->m_soundToggle->GetCurrentAnim(), PopUpSettings::ANIM_ON);
    EXPECT_EQ(popUp->m_hapticToggleGroup->activeSelf(), vibration);
    // Its opening click is the sound list's positive button sound on the interface channel.
    const engine::AudioSource* channel = Audio().GetAudioSourceForChannel(VXAudio::AudioManager::CHANNEL_SFX);
    ASSERT_NE(channel, nullptr);
    ASSERT_NE(Audio().GetAudioSoundList(), nullptr);
    EXPECT_EQ(channel->clip(), Audio().GetAudioSoundList()->ButtonPositive.audioClip);

    Tap(SOUND_SWITCH);
    EXPECT_FALSE(VXCore::Nexum::Audio()->SFXEnabled());
    EXPECT_EQ(Audio().SelectedSnapshot()->name(), "Music");
    EXPECT_LE(SfxGroupDb(), -79.0f) << "effects are silenced through the mixer";
    EXPECT_EQ(popUp->m_soundToggle->GetCurrentAnim(), PopUpSettings::ANIM_SLIDEOFF);
    if (vibration)
    {
        Tap(VIBRATION_SWITCH);
        EXPECT_FALSE(VXCore::Nexum::Haptics()->GetEnabled());
    }
    engine::Handle<PopUpSettings> handle(popUp);
    Tap(CLOSE_BUTTON);
    EXPECT_FALSE(handle.IsAlive());
    Quit();

    Start();
    EXPECT_FALSE(VXCore::Nexum::Audio()->SFXEnabled());
    EXPECT_TRUE(VXCore::Nexum::Audio()->MusicEnabled());
    EXPECT_LE(SfxGroupDb(), -79.0f);
    if (vibration)
    {
        EXPECT_FALSE(VXCore::Nexum::Haptics()->GetEnabled());
    }
    popUp = OpenSettings();
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->m_soundToggle->GetCurrentAnim(), PopUpSettings::ANIM_OFF);
    if (vibration)
    {
        EXPECT_EQ(popUp->m_hapticToggle->GetCurrentAnim(), PopUpSettings::ANIM_OFF);
    }

    // Back on: the mixer lets effects through again.
    Tap(SOUND_SWITCH);
    EXPECT_TRUE(VXCore::Nexum::Audio()->SFXEnabled());
    EXPECT_EQ(Audio().SelectedSnapshot()->name(), "All");
    EXPECT_GT(SfxGroupDb(), -1.0f);
    Quit();
}
}  // namespace
