// The click of pressed controls: a press on a selectable control plays the sound list's
// AutoButton one-shot on the sound-effects channel, unless the control opts out by tag, the
// press hit no control, or sound effects are off.
#include "audio/ui/audio_auto_button.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio_fixture.h"
#include "common/world/ui_test_helpers.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/selectable.h"

namespace
{
using VXAudio::AudioAutoButton;
using VXAudio::AudioManager;

class AudioAutoButtonTest : public AudioServiceTest
{
protected:
    void SetUp() override
    {
        engine::RegisterUiTypes();
        VXAudio::RegisterAudioUiTypes();
        AudioServiceTest::SetUp();
        world->CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
        canvas = RectObject("Canvas", nullptr, 0, 0, 1080, 1920);
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<AudioAutoButton>();
        button = RectObject("Button", canvas, 100, 100, 300, 120);
        button->AddComponent<engine::Image>();
        button->AddComponent<engine::Button>()->onClick().AddListener([this] { ++clicks; });
        panel = RectObject("Panel", canvas, 100, 600, 300, 300);
        panel->AddComponent<engine::Image>();
        Step();
    }

    engine::GameObject* RectObject(const std::string& name, engine::GameObject* parent, float x, float y,
                                   float w, float h)
    {
        return testing_support::MakeRectObject(*world, name, parent, x, y, w, h);
    }

    void Tap(engine::Vector2 p) { testing_support::TapAt(*world, p); }

    // Clicks overlaid on the sound-effects channel that are the AutoButton sound.
    int ClickSounds() const
    {
        int count = 0;
        for (const auto& voice : manager().GetAudioSourceForChannel(AudioManager::CHANNEL_SFX)->oneShots())
            if (voice.clip == sounds().AutoButton.audioClip)
                ++count;
        return count;
    }

    engine::GameObject* canvas = nullptr;
    engine::GameObject* button = nullptr;
    engine::GameObject* panel = nullptr;
    int clicks = 0;
};

TEST_F(AudioAutoButtonTest, ClickingAButtonPlaysTheAutoButtonSoundOnceOnTheEffectsChannel)
{
    ASSERT_TRUE(sounds().AutoButton.HasClip());
    world->input().QueuePointer(engine::PointerAction::Down, {250, 160});
    Step();
    EXPECT_EQ(ClickSounds(), 1);
    const auto& voice = manager().GetAudioSourceForChannel(AudioManager::CHANNEL_SFX)->oneShots().front();
    EXPECT_FLOAT_EQ(voice.volumeScale, sounds().AutoButton.volume);
    world->input().QueuePointer(engine::PointerAction::Up, {250, 160});
    Step();
    EXPECT_EQ(clicks, 1);
    // The release adds no second click, and nothing else played anywhere.
    EXPECT_EQ(ClickSounds(), 1);
    for (int channel : {AudioManager::CHANNEL_MASTER, AudioManager::CHANNEL_MUSIC})
        EXPECT_TRUE(manager().GetAudioSourceForChannel(channel)->oneShots().empty());
}

TEST_F(AudioAutoButtonTest, PressesThatMustNotClickStaySilent)
{
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        engine::Vector2 at;
    };
    const Case cases[] = {
        {"tagged control",
         [this] { button->SetTag(AudioAutoButton::DONT_TRIGGER_AUTO_SOUND_TAG); },
         {250, 160}},
        {"no control under the press", [] {}, {250, 700}},
        {"empty screen", [] {}, {900, 1800}},
        {"sound effects off", [this] { audio()->SetSFXEnabled(false); }, {250, 160}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        button->SetTag("Untagged");
        audio()->SetSFXEnabled(true);
        c.prepare();
        Tap(c.at);
        EXPECT_EQ(ClickSounds(), 0);
        Step(10);  // let earlier clicks end
    }
}

TEST_F(AudioAutoButtonTest, APressAwayFromTheSelectedButtonDoesNotClickAgain)
{
    Tap({250, 160});
    Step(10);
    ASSERT_EQ(ClickSounds(), 0);
    // The button stays selected until something else is pressed; that press deselects it.
    Tap({250, 700});
    EXPECT_EQ(ClickSounds(), 0);
}

}  // namespace
