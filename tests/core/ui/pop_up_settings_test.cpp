// The settings pop-up over stand-in services: its start-up order, each switch's service change,
// analytics event, animation and click (a table of cases), the vibration row on devices without
// haptics, the music widget that drags sound effects along, closing, the feedback button, the
// URL escaping, and a template with missing switches. The shipped template is used throughout.
#include "core/ui/pop_up_settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/manager/audio_clip_reference.h"
#include "common/world/null_analytics.h"
#include "core/services/core_interfaces.h"
#include "core/services/nexum.h"
#include "core/ui/core_ui.h"
#include "core/ui/pop_up_info.h"
#include "core/ui/register_settings.h"
#include "core/ui/settings_button.h"
#include "core/ui/sound_toggle_widget.h"
#include "engine/content/resources.h"
#include "engine/platform/application.h"
#include "engine/setup/engine_setup.h"
#include "ui_test_support.h"

using VXCore::Nexum;
using VXUserInterface::PopUpSettings;

namespace
{
using Journal = std::vector<std::string>;

// The two clips stay empty because only their addresses count: the findSound hook set in SetUp
// hands these addresses out, and FakeAudio compares against them to turn a clip back into a
// readable name.
const VXAudio::AudioClipReference POSITIVE_CLIP;
const VXAudio::AudioClipReference NEGATIVE_CLIP;

// Holds the two sound settings and writes each setter call and each sound effect into the shared
// journal. A setter call is recorded even when it does not change the value, so a redundant write
// to the service shows up in an exact journal comparison.
class FakeAudio final : public VXCore::AudioAccess
{
public:
    explicit FakeAudio(Journal& journal) : m_journal(journal) {}
    void PlaySFX(const VXAudio::AudioClipReference* clip, float delay, bool force, bool looping,
                 std::function<void()> callback, int channel, float pitch) override
    {
        // Clips are told apart by address, not content. A null or unknown clip becomes "?", so a
        // failed sound lookup shows in the journal as "click ?" instead of passing unnoticed.
        const std::string name = clip == &POSITIVE_CLIP   ? "ButtonPositive"
                                 : clip == &NEGATIVE_CLIP ? "ButtonNegative"
                                                          : "?";
        // Folds the remaining arguments into one flag, so the expected journals can stay short. A
        // call with channel 1 instead of 2, for example, gets the suffix and no longer equals
        // "click ButtonPositive".
        const bool standard =
            delay == 0.0f && force && !looping && !callback && channel == 2 && pitch == 1.0f;
        m_journal.push_back("click " + name + (standard ? "" : " (unexpected arguments)"));
    }
    // Music, one-shot effects, volume changes and stops leave no trace in the journal, so an exact
    // journal comparison says nothing about them.
    void PlayMusic(const VXAudio::AudioClipReference*, float, bool, bool, std::function<void()>, int,
                   float) override
    {
    }
    void PlayOneShotSFX(const VXAudio::AudioClipReference*, float, int, float) override {}
    void SetChannelVolume(int, float) override {}
    void SetChannelVolumeInTime(int, float, float) override {}
    void Stop(int) override {}
    const VXAudio::AudioSoundList* AudioSoundList() const override { return nullptr; }
    bool SFXEnabled() const override { return sfx; }
    void SetSFXEnabled(bool enabled) override
    {
        sfx = enabled;
        m_journal.push_back(std::string("sfx ") + (enabled ? "on" : "off"));
    }
    bool MusicEnabled() const override { return music; }
    void SetMusicEnabled(bool enabled) override
    {
        music = enabled;
        m_journal.push_back(std::string("music ") + (enabled ? "on" : "off"));
    }
    // Public so that a test can set the starting state directly; going through the setters would
    // add journal lines.
    bool sfx = true;
    bool music = true;

private:
    Journal& m_journal;
};

// Support and the enabled setting are independent here, so a test can combine them freely. Trigger
// calls are ignored; only SetEnabled reaches the journal.
class FakeHaptics final : public VXCore::HapticsAccess
{
public:
    explicit FakeHaptics(Journal& journal) : m_journal(journal) {}
    void Trigger(int) override {}
    void TriggerBurst(int, float, int, bool) override {}
    bool GetSupported() const override { return supported; }
    bool GetEnabled() const override { return enabled; }
    void SetEnabled(bool value) override
    {
        enabled = value;
        m_journal.push_back(std::string("haptics ") + (value ? "on" : "off"));
    }
    bool supported = true;
    bool enabled = true;

private:
    Journal& m_journal;
};

// Flattens each event into one journal line: the name alone, the name with "parameter=value", or
// the name with "(list)" for the overload that takes several parameters.
class FakeAnalytics final : public testing_support::NullAnalytics
{
public:
    explicit FakeAnalytics(Journal& journal) : m_journal(journal) {}
    void SendEvent(const std::string& eventName) override { m_journal.push_back("event " + eventName); }
    void SendEvent(const std::string& eventName, const std::string& paramName,
                   const VXCore::Utils::Value& paramVal) override
    {
        // A value without text is written as "?", so sending a number or a boolean where "on" or
        // "off" is expected fails the comparison.
        const std::string* text = paramVal.AsString();
        m_journal.push_back("event " + eventName + " " + paramName + "=" + (text ? *text : "?"));
    }
    void SendEvent(const std::string& eventName, const std::vector<VXCore::Param>&) override
    {
        // The parameters themselves are dropped; the line only proves that this overload was used.
        m_journal.push_back("event " + eventName + " (list)");
    }

private:
    Journal& m_journal;
};

// The three fakes write to one journal, which lets a test check the order of calls across audio,
// haptics and analytics as a single sequence.
class PopUpSettingsTest : public ui_test::UiWorldTest
{
protected:
    void SetUp() override
    {
        ui_test::UiWorldTest::SetUp();
        engine::RegisterEngineTypes();
        VXUserInterface::RegisterSettingsTypes();
        engine::WorldSettings settings;
        settings.assetsPath = GUARDLINE_ASSETS_DIR;
        // The base class has already built a world over the test content. This second Reset
        // replaces it with one over the full assets folder, where the "Prefabs/Popups" templates
        // loaded below are found.
        Reset(settings);
        auto config = std::make_shared<VXCore::CoreUIInterface>();
        config->m_canvas = engine::Resources::Load("Prefabs/Popups/PopUpCanvas");
        config->m_prefabInfoPopUp = engine::Resources::Load("Prefabs/Popups/PopUpInfo");
        coreUI = std::make_unique<VXCore::UI::CoreUI>(config);
        // Only a raw pointer is passed; the fixture keeps ownership of coreUI and has to keep it
        // alive for as long as Nexum may use it.
        Nexum::InitialiseCoreNexum(nullptr, nullptr, nullptr, nullptr, coreUI.get(), nullptr, nullptr);
        auto audioAccess = std::make_unique<FakeAudio>(journal);
        auto hapticsAccess = std::make_unique<FakeHaptics>(journal);
        // The raw pointers are taken before the moves below, which leave both unique_ptrs empty.
        // From then on they only observe objects handed over to Nexum.
        audio = audioAccess.get();
        haptics = hapticsAccess.get();
        Nexum::InitialiseAudioNexum(std::move(audioAccess));
        Nexum::InitialiseHapticsNexum(std::move(hapticsAccess));
        Nexum::InitialiseAnalyticsNexum(std::make_unique<FakeAnalytics>(journal));
        PopUpSettings::Hooks().findSound = [](std::string_view name) -> const VXAudio::AudioClipReference* {
            return name == "ButtonPositive"   ? &POSITIVE_CLIP
                   : name == "ButtonNegative" ? &NEGATIVE_CLIP
                                              : nullptr;
        };
        // Every test starts online, whatever an earlier one left behind; the feedback test
        // switches to offline for itself.
        engine::Application::SetInternetReachability(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    void TearDown() override
    {
        // Runs first because it takes the world down and resets Nexum, which was given a raw
        // pointer to coreUI. Destroying coreUI earlier would leave that pointer dangling during
        // the world's teardown.
        ui_test::UiWorldTest::TearDown();
        coreUI.reset();
        // The hooks are class-wide, so they are emptied here to keep this fixture's sound lookup
        // from reaching later tests.
        PopUpSettings::Hooks() = {};
        VXCore::UI::PopUpBase::Hooks() = {};
    }
    // Opens the pop-up as the settings button does and lets its start-up run.
    PopUpSettings* Open()
    {
        // Goes through a real SettingsButton, so the route from press to pop-up is covered too.
        // The start-up leaves entries in the journal, which is why tests of later presses clear it
        // after this call. Returns null if no pop-up appeared.
        engine::GameObject* go = world->CreateGameObject("Button");
        go->AddComponent<VXUserInterface::SettingsButton>()->OnPress();
        auto* popUp = world->FindObjectOfType<PopUpSettings>();
        if (popUp)
            Step(2);
        return popUp;
    }
    // An unset handle gives "(none)", which differs from the empty string of an animator that
    // exists but has not played anything.
    static std::string State(const engine::Handle<VXCore::UI::UIAnimator>& toggle)
    {
        return toggle ? toggle->GetCurrentAnim() : "(none)";
    }

    Journal journal;
    std::unique_ptr<VXCore::UI::CoreUI> coreUI;
    // Not owned: Nexum holds the fakes, so these two are only valid until the base TearDown resets
    // it.
    FakeAudio* audio = nullptr;
    FakeHaptics* haptics = nullptr;
};
}  // namespace

TEST_F(PopUpSettingsTest, StartUpShowsTheSwitchesThenReportsAndClicks)
{
    // The two switches start in opposite states, so a pop-up that mixed up the services would show
    // the wrong animation on both.
    audio->sfx = false;
    haptics->enabled = true;
    PopUpSettings* popUp = Open();
    ASSERT_NE(popUp, nullptr);
    // Calling front() on an empty list would be undefined, but the message is only evaluated when
    // the check fails, and then the list has an entry.
    EXPECT_TRUE(m_errors->empty()) << m_errors->front();
    // No "sfx" or "haptics" entry may appear: showing the current state on the switches must not
    // write it back to the services.
    EXPECT_EQ(journal, (Journal{"event settings_pressed", "click ButtonPositive"}));
    EXPECT_EQ(State(popUp->m_soundToggle), PopUpSettings::ANIM_OFF);
    EXPECT_EQ(State(popUp->m_hapticToggle), PopUpSettings::ANIM_ON);
    EXPECT_TRUE(popUp->m_hapticToggleGroup->activeSelf());
    EXPECT_FALSE(popUp->m_feedbackButton->activeSelf());
    EXPECT_FALSE(popUp->m_privacyPolicyButton->activeSelf());
    // It is a pop-up like any other: on the framework canvas and counted.
    EXPECT_EQ(popUp->transform().parent(), &coreUI->GetCanvas()->transform());
    EXPECT_EQ(VXCore::UI::PopUpBase::NumPopupsActive(), 1);
}

// One press of one switch. The name becomes part of the test's name, so it has to be unique and
// made of letters, digits or underscores.
struct ToggleCase
{
    const char* name;
    bool haptic;  // the vibration switch, else the sound-effects switch
    bool startsOn;
    Journal journal;  // what one press does, in order
    const char* state;
};

class PopUpSettingsToggleTest : public PopUpSettingsTest, public ::testing::WithParamInterface<ToggleCase>
{
};

TEST_P(PopUpSettingsToggleTest, PressFlipsTheServiceReportsAnimatesAndClicks)
{
    const ToggleCase& c = GetParam();
    // Both services start alike, so the final check on the other service can compare against the
    // same startsOn value.
    audio->sfx = c.startsOn;
    haptics->enabled = c.startsOn;
    PopUpSettings* popUp = Open();
    ASSERT_NE(popUp, nullptr);
    journal.clear();
    if (c.haptic)
        popUp->OnHapticTogglePressed();
    else
        popUp->OnSoundTogglePressed();
    // Checked before any frame runs: the service change, the event and the click all happen inside
    // the press itself, while the animation needs the frames stepped below.
    EXPECT_EQ(journal, c.journal);
    EXPECT_EQ(c.haptic ? haptics->enabled : audio->sfx, !c.startsOn);
    Step(2);
    EXPECT_EQ(State(c.haptic ? popUp->m_hapticToggle : popUp->m_soundToggle), c.state);
    // The other switch is untouched.
    EXPECT_EQ(c.haptic ? audio->sfx : haptics->enabled, c.startsOn);
}

// The click follows the new state, negative for off and positive for on. The order differs between
// the switches: sound reports its event before the click, vibration clicks first. With SoundOff,
// startsOn is true, so the press records "sfx off", the "status=off" event and ButtonNegative, and
// the switch ends in "SlideOff".
INSTANTIATE_TEST_SUITE_P(
    Switches, PopUpSettingsToggleTest,
    ::testing::Values(ToggleCase{"SoundOff",
                                 false,
                                 true,
                                 {"sfx off", "event sound_toggled status=off", "click ButtonNegative"},
                                 "SlideOff"},
                      ToggleCase{"SoundOn",
                                 false,
                                 false,
                                 {"sfx on", "event sound_toggled status=on", "click ButtonPositive"},
                                 "SlideOn"},
                      ToggleCase{"HapticOff",
                                 true,
                                 true,
                                 {"haptics off", "click ButtonNegative", "event haptic_toggled status=off"},
                                 "SlideOff"},
                      ToggleCase{"HapticOn",
                                 true,
                                 false,
                                 {"haptics on", "click ButtonPositive", "event haptic_toggled status=on"},
                                 "SlideOn"}),
    [](const ::testing::TestParamInfo<ToggleCase>& p) { return std::string(p.param.name); });

TEST_F(PopUpSettingsTest, VibrationRowIsHiddenWithoutHapticsSupport)
{
    haptics->supported = false;
    // Setting this to false gives the test its force: a pop-up that still updated the hidden
    // switch would play the off state instead of leaving the animation name empty.
    haptics->enabled = false;
    PopUpSettings* popUp = Open();
    ASSERT_NE(popUp, nullptr);
    EXPECT_FALSE(popUp->m_hapticToggleGroup->activeSelf());
    // The hidden switch keeps what its template shows; it was not told "Off".
    EXPECT_EQ(popUp->m_hapticToggle->GetCurrentAnim(), "");
    EXPECT_EQ(State(popUp->m_soundToggle), PopUpSettings::ANIM_ON);
}

TEST_F(PopUpSettingsTest, MusicWidgetForcesSoundEffectsToFollow)
{
    PopUpSettings* popUp = Open();
    ASSERT_NE(popUp, nullptr);
    // The test never creates the widget; it has to be in the world once the pop-up is open.
    auto* widget = world->FindObjectOfType<VXGameplay::SoundToggleWidget>();
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->m_on->activeSelf());
    EXPECT_FALSE(widget->m_off->activeSelf());

    // Both settings start on. One press turns music off and takes the effects with it, and the on
    // and off objects swap so that exactly one is active.
    widget->OnMusicTooglePressed();
    EXPECT_FALSE(audio->music);
    EXPECT_FALSE(audio->sfx);
    EXPECT_FALSE(widget->m_on->activeSelf());
    EXPECT_TRUE(widget->m_off->activeSelf());

    // Effects switched on separately in the pop-up; music on again turns both on.
    popUp->OnSoundTogglePressed();
    EXPECT_TRUE(audio->sfx);
    // Puts effects back to off, so the next music press starts with both settings off and has to
    // raise both.
    popUp->OnSoundTogglePressed();
    EXPECT_FALSE(audio->sfx);
    widget->OnMusicTooglePressed();
    EXPECT_TRUE(audio->music);
    EXPECT_TRUE(audio->sfx);
    EXPECT_TRUE(widget->m_on->activeSelf());
}

TEST_F(PopUpSettingsTest, CloseAndFeedbackButtons)
{
    PopUpSettings* popUp = Open();
    ASSERT_NE(popUp, nullptr);
    journal.clear();
    // The feedback button is hidden at start-up, but its handler can still be called directly.
    // Online it clicks positively and opens no information pop-up.
    popUp->OnEmailPressed();
    EXPECT_EQ(journal, Journal{"click ButtonPositive"});
    EXPECT_EQ(world->FindObjectOfType<VXCore::UI::PopUpInfo>(), nullptr);

    // Offline: the information pop-up explains, with a negative click.
    journal.clear();
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    popUp->OnEmailPressed();
    EXPECT_EQ(journal, Journal{"click ButtonNegative"});
    EXPECT_NE(world->FindObjectOfType<VXCore::UI::PopUpInfo>(), nullptr);
    // Reachability belongs to the application rather than to the world, so it is put back before
    // the remaining steps.
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);

    journal.clear();
    // The privacy handler must produce no click and no event, even online.
    popUp->OnPrivacyPolicyPressed();
    EXPECT_TRUE(journal.empty());

    // The raw pointer dangles once the object is destroyed; the handle can still be asked whether
    // its target lives.
    engine::Handle<PopUpSettings> handle(popUp);
    popUp->OnClosePressed();
    EXPECT_EQ(journal, Journal{"click ButtonNegative"});
    Step(30);  // the outro, then the object goes
    EXPECT_FALSE(handle.IsAlive());
}

TEST_F(PopUpSettingsTest, EscapedUrlsUsePercentTwentyForSpaces)
{
    // Reserved characters such as "=" and "&" are escaped too, so the function suits a single
    // value and not a finished query. A real plus becomes "%2B" and stays distinct from a space.
    // Non-ASCII text is escaped byte by byte: the two UTF-8 bytes C3 A9 give "%C3%A9".
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain-text_1.2*", "plain-text_1.2*"},
        {"Hello World", "Hello%20World"},
        {"a+b c", "a%2Bb%20c"},
        {"subject=Guardline feedback&body=v0.0.1", "subject%3DGuardline%20feedback%26body%3Dv0.0.1"},
        {"caf\xC3\xA9", "caf%C3%A9"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(PopUpSettings::MyEscapeURL(input), expected) << input;
}

TEST_F(PopUpSettingsTest, MissingSwitchesAreOneContentErrorAndTheRestWorks)
{
    // Adding the component to a bare object bypasses the template, so none of its references are
    // filled in.
    engine::GameObject* go = world->CreateGameObject("BarePopUp");
    auto* popUp = go->AddComponent<PopUpSettings>();
    Step();
    // Stops the test here on any other count, since the checks below read the first entry. All
    // unset switches must share this one message, which names the template, the object and the
    // fields.
    ASSERT_EQ(m_errors->size(), 1u);
    EXPECT_NE(m_errors->front().find("Prefabs/Popups/PopUpSettings"), std::string::npos);
    EXPECT_NE(m_errors->front().find("'BarePopUp'"), std::string::npos);
    EXPECT_NE(m_errors->front().find("m_soundToggle, m_hapticToggleGroup, m_hapticToggle"),
              std::string::npos);
    EXPECT_EQ(journal, (Journal{"event settings_pressed", "click ButtonPositive"}));
    journal.clear();
    popUp->OnSoundTogglePressed();
    // The fake starts with effects on, so the press turns them off. Service, event and click still
    // work although there is no switch to animate.
    EXPECT_EQ(journal, (Journal{"sfx off", "event sound_toggled status=off", "click ButtonNegative"}));
}
