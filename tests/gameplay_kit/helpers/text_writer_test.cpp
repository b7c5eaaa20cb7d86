// The typewriter: one character per letter pause, a one-letter tag pair shown in one step on rich
// text (and character by character without), the callback after the last pause, FinishMessage,
// ClearMessage and a new SetText cutting the old one short.
#include "gameplay_kit/helpers/text_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/kit/recording_audio.h"
#include "common/world/world_fixture.h"
#include "core/services/nexum.h"
#include "engine/content/type_registry.h"
#include "engine/setup/engine_setup.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "gameplay_kit/helpers/register_helpers.h"

using VXGameplay::TextWriter;

namespace
{
// Each test gets a label with a text and a writer on the same object. The writer finds the text by
// itself, as the fixture never passes it in.
class TextWriterTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        engine::RegisterEngineTypes();
        VXGameplay::RegisterGameplayKitHelperTypes();
        WorldTest::SetUp();
        engine::GameObject* go = world->CreateGameObject("Label");
        go->ReplaceTransform(std::make_unique<engine::RectTransform>());
        text = go->AddComponent<engine::Text>();
        // Some text is needed at the start, or the test that creation clears the label would pass
        // without any clearing.
        text->SetText("placeholder");
        writer = go->AddComponent<TextWriter>();
        // At 60 frames a second a pause of 0.03 s shows one character every second frame.
        writer->SetLetterPause(0.03f);
        // One frame runs before each test body, and by then the writer must have found and emptied
        // the text.
        Step();
    }
    engine::Text* text = nullptr;
    TextWriter* writer = nullptr;
};

TEST_F(TextWriterTest, CreationFindsTheTextAndClearsIt)
{
    EXPECT_EQ(writer->TextComponent(), text);
    EXPECT_EQ(text->text(), "");
}

TEST_F(TextWriterTest, TypesOneCharacterPerPauseAndCallsBackOnePauseAfterTheLast)
{
    int called = 0;
    int calledAtFrame = -1;
    writer->SetText("abc",
                    [&]
                    {
                        ++called;
                        calledAtFrame = world->clock().frameCount;
                    });
    // SetText does not advance the clock, so this is still the frame in which the first character
    // appeared.
    const int start = world->clock().frameCount;
    EXPECT_EQ(text->text(), "a") << "the first character appears inside SetText";
    Step(2);
    EXPECT_EQ(text->text(), "ab");
    Step(2);
    EXPECT_EQ(text->text(), "abc");
    EXPECT_EQ(called, 0);
    Step(2);
    EXPECT_EQ(called, 1);
    // At two frames per pause, a appears at frame 0, b at 2 and c at 4, and the callback follows
    // at 6.
    EXPECT_EQ(calledAtFrame - start, 6);
    Step(10);
    EXPECT_EQ(called, 1);
}

// Sets a content field of `component` as a scene file does.
void ReadField(engine::Component& component, const std::string& field, const engine::Json& value)
{
    // A minimal context for plain values: any read error fails the test, and references to objects
    // or components resolve to null.
    class Context final : public engine::LoadContext
    {
    public:
        void Error(std::string_view what) override { ADD_FAILURE() << what; }
        engine::GameObject* ResolveObject(const engine::Json&) override { return nullptr; }
        engine::Component* ResolveComponentId(const engine::Json&) override { return nullptr; }
    } context;
    const engine::TypeInfo* info = engine::TypeRegistry::Instance().FindFor(component);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(engine::TypeRegistry::Instance().ReadFields(*info, static_cast<void*>(&component),
                                                            engine::Json{{field, value}}, context));
}

// The talk sound plays on the typing channel for every second character: from the first when
// m_sound starts set, from the second when not (the flag turns over at each character).
TEST_F(TextWriterTest, TheTalkSoundPlaysOnEverySecondCharacter)
{
    for (const bool sound : {true, false})
    {
        SCOPED_TRACE(sound);
        auto audio = std::make_unique<kit_test::RecordingAudio>();
        // The reference is taken before ownership moves to Nexum, since the unique_ptr is empty
        // afterwards.
        const kit_test::RecordingAudio& played = *audio;
        VXCore::Nexum::InitialiseAudioNexum(std::move(audio));
        ReadField(*writer, "m_sound", sound);
        writer->SetText("abcde");
        // Five characters need four pauses, or 8 frames, so 12 frames finish the text with some to
        // spare.
        Step(12);
        EXPECT_EQ(text->text(), "abcde");
        // Starting set, the sound plays for a, c and e; starting unset, for b and d.
        const std::vector<kit_test::RecordingAudio::Played> talk(sound ? 3 : 2,
                                                                 {"Talk", TextWriter::SOUND_CHANNEL});
        EXPECT_EQ(played.played, talk);
        // The recording belongs to Nexum by now, so it is compared before the reset and not
        // touched after it.
        VXCore::Nexum::Reset();
    }
}

TEST_F(TextWriterTest, OneLetterTagPairAppearsInOneStepOnlyWithRichText)
{
    struct Case
    {
        bool rich;
        std::vector<std::string> expected;
    };
    // With rich text the whole tagged part takes a single step. Without it the tags are ordinary
    // characters, so the 11 characters give 11 steps after the empty start.
    const Case cases[] = {
        {true, {"", "x", "x<b>hi</b>", "x<b>hi</b>y"}},
        {false,
         {"", "x", "x<", "x<b", "x<b>", "x<b>h", "x<b>hi", "x<b>hi<", "x<b>hi</", "x<b>hi</b", "x<b>hi</b>",
          "x<b>hi</b>y"}},
    };
    for (const Case& c : cases)
    {
        text->SetSupportRichText(c.rich);
        // Removes the previous case's finished text so that both cases start from an empty label.
        writer->ClearMessage();
        std::vector<std::string> seen{""};
        writer->SetText("x<b>hi</b>y");
        // The first character is already there when SetText returns, so it is noted before any
        // frame runs.
        seen.push_back(text->text());
        for (int i = 0; i < 40; ++i)
        {
            Step();
            // Only changes are kept, which makes the list independent of how many frames each
            // pause takes.
            if (text->text() != seen.back())
                seen.push_back(text->text());
        }
        EXPECT_EQ(seen, c.expected) << "rich text " << c.rich;
    }
}

TEST_F(TextWriterTest, FinishShowsAllWithoutCallbackAndANewTextReplacesTheOld)
{
    bool called = false;
    writer->SetText("hello", [&] { called = true; });
    Step(2);
    writer->FinishMessage();
    EXPECT_EQ(text->text(), "hello");
    // Long enough for the remaining letters and the callback, had the typing still been running.
    Step(30);
    EXPECT_EQ(text->text(), "hello");
    EXPECT_FALSE(called) << "finishing skips the callback";

    writer->SetText("one", [&] { called = true; });
    Step(2);
    // Replacing the text drops the first callback along with the typing, and this call brings none
    // of its own.
    writer->SetText("two");
    Step(20);
    EXPECT_EQ(text->text(), "two");
    EXPECT_FALSE(called) << "the first typing was stopped";

    writer->SetText("three");
    // Clearing empties the label but keeps the typing position. The t is gone and the next letter,
    // h, is added to an empty label.
    writer->ClearMessage();
    EXPECT_EQ(text->text(), "");
    Step(2);
    EXPECT_EQ(text->text(), "h") << "clearing does not stop the typing";
}

TEST_F(TextWriterTest, MultiByteCharactersAreTypedWhole)
{
    // In UTF-8 these characters take two and three bytes. Advancing byte by byte would show broken
    // characters in between and need more pauses.
    writer->SetText("é€");
    EXPECT_EQ(text->text(), "é");
    Step(2);
    EXPECT_EQ(text->text(), "é€");
}
}  // namespace
