// The feel components in a headless run: the first level won by its solution leaves no effect
// objects behind (shots, shadows, reticles, route caps, canvases), so headless play costs what
// it cost without them; the first finished route is remembered in the save store, so the
// first-move hint never shows again, across a restart; and every sound of the round is a clip
// that loads, the effects short and the music bed a loop of several seconds.
#include <gtest/gtest.h>

#include <string>

#include "common/world/temp_dir.h"
#include "engine/content/resources.h"
#include "game/feel/first_move_hint.h"
#include "game/feel/game_sounds.h"
#include "integration/game_driver.h"

namespace
{
using integration::GameDriver;

TEST(FeelHeadlessTest, WinningTheFirstLevelMakesNoEffectsAndRemembersTheFirstRoute)
{
    testing_support::TempDir dir;
    GameDriver game;
    ASSERT_TRUE(game.Boot(dir.path()));
    ASSERT_TRUE(game.WaitForLevel());
    EXPECT_FALSE(FirstMoveHint::Done());
    const GameDriver::Result result = game.PlaySolution("B03");
    ASSERT_TRUE(result.won);
    EXPECT_TRUE(FirstMoveHint::Done());
    for (const char* made : {"Tracer", "MuzzleFlash", "ImpactPuff", "BlobShadow", "MarkReticle", "RouteCap",
                             "FeelCanvas", "HintCanvas"})
        EXPECT_EQ(game.world->Find(made), nullptr) << made << " made in a headless run";

    game.Shutdown();
    GameDriver again;
    ASSERT_TRUE(again.Boot(dir.path()));
    EXPECT_TRUE(FirstMoveHint::Done()) << "the finished route was not saved";
}
TEST(FeelHeadlessTest, EverySoundOfTheRoundIsAShippedClip)
{
    testing_support::TempDir dir;
    GameDriver game;
    ASSERT_TRUE(game.Boot(dir.path()));
    const auto sounds = engine::Resources::Load<FeelSoundList>("Audio/FeelSounds");
    ASSERT_NE(sounds, nullptr);
    const struct
    {
        const char* name;
        const VXAudio::AudioClipReference& sound;
        float shortest, longest;  // seconds
    } cases[] = {{"Gunshot", sounds->Gunshot, 0.3f, 1.5f},     {"Tackle", sounds->Tackle, 0.1f, 1.0f},
                 {"Mark", sounds->Mark, 0.1f, 1.0f},           {"Whoosh", sounds->Whoosh, 0.2f, 1.0f},
                 {"WinJingle", sounds->WinJingle, 0.8f, 3.0f}, {"FailSting", sounds->FailSting, 0.5f, 2.0f},
                 {"MusicBed", sounds->MusicBed, 4.0f, 30.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.sound.HasClip());
        EXPECT_GE(c.sound.audioClip->length(), c.shortest);
        EXPECT_LE(c.sound.audioClip->length(), c.longest);
        EXPECT_GT(c.sound.volume, 0.0f);
        EXPECT_LE(c.sound.volume, 1.0f);
    }
}
}  // namespace
