// The audio service: channels per mixer group, play and stop per channel, the end-of-clip
// callback, one-shots and the play-at-origin fallback, fades and pauses, the switches applied
// through snapshots and kept across a restart, and the shipped sound list.
#include "audio/manager/audio_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "audio/manager/audio_channel.h"
#include "audio/manager/audio_sound_list.h"
#include "audio/manager/project_audio_channels.h"
#include "audio_fixture.h"
#include "core/save_data/builtin_buckets.h"
#include "core/save_data/save_data_manager.h"
#include "engine/audio/audio_source.h"

namespace
{
using VXAudio::AudioChannel;
using VXAudio::AudioClipReference;
using VXAudio::AudioManager;
using VXAudio::AudioSoundList;
using VXAudio::ProjectAudioChannels;

// A generated clip of `seconds` at 44.1 kHz mono.
std::shared_ptr<engine::AudioClip> ToneClip(double seconds)
{
    // The samples hold one constant level, since the tests look only at length and playback state.
    // With one channel the length is exactly the sample count over the rate: 0.5 s gives 22050
    // samples.
    std::vector<float> data(static_cast<size_t>(seconds * 44100.0), 0.25f);
    return std::make_shared<engine::AudioClip>(std::move(data), 1, 44100);
}

// Wraps a clip the way the sound list stores one. `volume` is the sound's own factor, which a
// listed channel multiplies by its base volume on Play. Callers keep the result in a local because
// the manager takes sounds by pointer.
AudioClipReference Ref(std::shared_ptr<engine::AudioClip> clip, float volume = 1.0f)
{
    AudioClipReference ref;
    ref.audioClip = std::move(clip);
    ref.volume = volume;
    return ref;
}

using AudioManagerTest = AudioServiceTest;

TEST_F(AudioManagerTest, StartUpRegistersTheServiceWithOneChannelPerMixerGroupInMixerOrder)
{
    ASSERT_NE(audio(), nullptr);
    const char* names[] = {"Master", "Music", "SFX", "Example", "Example2"};
    // This has to stop the test on a mismatch, because the loop below indexes `names` with the
    // same five positions.
    ASSERT_EQ(manager().ChannelCount(), 5);
    for (int i = 0; i < 5; ++i)
    {
        AudioChannel* channel = manager().GetChannel(i);
        ASSERT_NE(channel, nullptr);
        // The object name carries the group name and the index, for example "Music Channel (1)",
        // so a change of mixer order shows up here as well as in the group check.
        EXPECT_EQ(channel->gameObject().name(),
                  std::string(names[i]) + " Channel (" + std::to_string(i) + ")");
        ASSERT_NE(channel->GetAudioMixerGroup(), nullptr);
        EXPECT_EQ(channel->GetAudioMixerGroup()->name(), names[i]);
        // The source plays into the channel's group, and nothing sounds before a Play.
        engine::AudioSource* source = manager().GetAudioSourceForChannel(i);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->outputAudioMixerGroup()->index(), i);
        EXPECT_FALSE(source->isPlaying());
        EXPECT_EQ(channel->gameObject().scene(), world->persistentScene());
    }
    EXPECT_EQ(manager().GetChannel(ProjectAudioChannels::CHANNEL_EXAMPLE2)->GetAudioMixerGroup()->name(),
              "Example2");
    // Valid indices run from 0 to 4. Both the first number past the end and the one-shot number,
    // -1, give null rather than a neighbouring channel.
    EXPECT_EQ(manager().GetChannel(5), nullptr);
    EXPECT_EQ(manager().GetChannel(AudioManager::CHANNEL_ONESHOT), nullptr);
    // A fresh install has both switches on.
    EXPECT_TRUE(audio()->MusicEnabled());
    EXPECT_TRUE(audio()->SFXEnabled());
}

TEST_F(AudioManagerTest, PlayAndStopActOnTheirOwnChannelOnly)
{
    const AudioClipReference& music = sounds().MusicMain;
    const AudioClipReference& click = sounds().ButtonPositive;
    // The facade takes the channel after the callback, while the manager's own Play takes it
    // second. The two flags are force, then loop, in both.
    audio()->PlayMusic(&music, 0, false, true, {}, AudioManager::CHANNEL_MUSIC, 1.0f);
    audio()->PlaySFX(&click, 0, false, false, {}, AudioManager::CHANNEL_SFX, 1.0f);
    Step();
    engine::AudioSource* musicSource = manager().GetAudioSourceForChannel(AudioManager::CHANNEL_MUSIC);
    engine::AudioSource* sfxSource = manager().GetAudioSourceForChannel(AudioManager::CHANNEL_SFX);
    EXPECT_TRUE(musicSource->isPlaying());
    EXPECT_EQ(musicSource->clip(), music.audioClip);
    EXPECT_TRUE(musicSource->loop());
    // Volume is the channel's base volume times the sound's own factor.
    EXPECT_FLOAT_EQ(musicSource->volume(), music.volume);
    EXPECT_TRUE(sfxSource->isPlaying());
    // The master channel has a source of its own, so sounds on the channels routed below it must
    // not start it.
    EXPECT_FALSE(manager().GetAudioSourceForChannel(AudioManager::CHANNEL_MASTER)->isPlaying());

    audio()->Stop(AudioManager::CHANNEL_SFX);
    EXPECT_FALSE(sfxSource->isPlaying());
    EXPECT_TRUE(musicSource->isPlaying());
    // Numbers outside the list are ignored.
    audio()->Stop(99);
    audio()->Stop(AudioManager::CHANNEL_ONESHOT);
    EXPECT_TRUE(musicSource->isPlaying());

    // A looping clip keeps playing past its length; a one-shot clip ends.
    Step(static_cast<int>(music.audioClip->length() * 60.0f) + 10);
    EXPECT_TRUE(musicSource->isPlaying());
    audio()->Stop(AudioManager::CHANNEL_MUSIC);
    EXPECT_FALSE(musicSource->isPlaying());
}

TEST_F(AudioManagerTest, PlayWithoutForceLeavesARunningSoundAndItsCallbackAlone)
{
    auto first = Ref(ToneClip(1.0));
    auto second = Ref(ToneClip(0.2), 0.5f);
    int firstCalls = 0;
    int secondCalls = 0;
    manager().Play(&first, AudioManager::CHANNEL_SFX, 0, false, false, [&] { ++firstCalls; });
    Step(10);
    manager().Play(&second, AudioManager::CHANNEL_SFX, 0, false, false, [&] { ++secondCalls; });
    engine::AudioSource* source = manager().GetAudioSourceForChannel(AudioManager::CHANNEL_SFX);
    EXPECT_EQ(source->clip(), first.audioClip);
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
    // At 60 frames a second the first clip lasts 60 frames, so frame 90 is well past its end. The
    // refused 0.2 s sound would have been due by about frame 22, so a zero count shows that its
    // callback was dropped, not queued for later.
    Step(80);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);

    // Once the channel is quiet the same call plays.
    ASSERT_FALSE(source->isPlaying());
    // The refusal depends only on whether the source is still playing. Nothing is left over from
    // the earlier rejected call, and the volume now comes from the second sound.
    manager().Play(&second, AudioManager::CHANNEL_SFX, 0, false, false, [&] { ++secondCalls; });
    EXPECT_EQ(source->clip(), second.audioClip);
    EXPECT_FLOAT_EQ(source->volume(), 0.5f);
}

TEST_F(AudioManagerTest, ForcedPlayReplacesTheSoundAndCallsOnlyTheNewCallbackOnceAtItsOwnEnd)
{
    auto first = Ref(ToneClip(0.5));
    auto second = Ref(ToneClip(1.0));
    int firstCalls = 0;
    int secondCalls = 0;
    manager().Play(&first, AudioManager::CHANNEL_SFX, 0, false, false, [&] { ++firstCalls; });
    Step(6);
    // Force is the fourth argument. It swaps the clip at once and also discards the callback of
    // the sound it replaces, unlike Stop, which leaves a pending callback in place.
    manager().Play(&second, AudioManager::CHANNEL_SFX, 0, true, false, [&] { ++secondCalls; });
    EXPECT_EQ(manager().GetAudioSourceForChannel(AudioManager::CHANNEL_SFX)->clip(), second.audioClip);
    // Past where the first clip would have ended: nobody is called yet.
    Step(40);
    EXPECT_EQ(firstCalls + secondCalls, 0);
    // The second clip started at frame 6 and lasts 60 frames, so it ends near frame 66. This step
    // reaches frame 76.
    Step(30);
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(secondCalls, 1);
    Step(120);
    EXPECT_EQ(secondCalls, 1);
}

TEST_F(AudioManagerTest, CallbackRunsOnceOneClipLengthOfGameTimeAfterPlayEvenWhenLooping)
{
    struct Case
    {
        bool looping;
        double timeScale;
        int framesToEnd;  // 0.5 s of game time at 60 frames per second of real time
    };
    for (const Case& c : {Case{false, 1.0, 30}, Case{true, 1.0, 30}, Case{true, 0.5, 60}})
    {
        SCOPED_TRACE(::testing::Message() << "looping " << c.looping << ", time scale " << c.timeScale);
        // The scale slows the game clock: at 0.5 each frame adds 1/120 s of game time, so 0.5 s
        // takes 60 frames instead of 30. It stays set on this world, and the next test starts with
        // a new one.
        world->clock().timeScale = c.timeScale;
        auto clip = Ref(ToneClip(0.5));
        int calls = 0;
        manager().Play(&clip, ProjectAudioChannels::CHANNEL_EXAMPLE, 0, true, c.looping, [&] { ++calls; });
        // The check brackets the due frame by two frames on either side: 28 and 32 for a 30-frame
        // case, 58 and 62 for the slowed one.
        Step(c.framesToEnd - 2);
        EXPECT_EQ(calls, 0);
        Step(4);
        EXPECT_EQ(calls, 1);
        // A looping clip passes its end again and again; the callback stays at one call.
        Step(3 * c.framesToEnd);
        EXPECT_EQ(calls, 1);
        // By now a plain clip has ended by itself, while a looping one runs until the Stop below.
        EXPECT_EQ(manager().GetAudioSourceForChannel(ProjectAudioChannels::CHANNEL_EXAMPLE)->isPlaying(),
                  c.looping);
        manager().Stop(ProjectAudioChannels::CHANNEL_EXAMPLE);
    }
}

// The callback follows the time since Play, not the state of the source. The clip is stopped at
// frame 5, and the call still comes once its 30 frames have passed, so code that stops a sound
// early must expect it.
TEST_F(AudioManagerTest, StopDoesNotCancelThePendingCallback)
{
    auto clip = Ref(ToneClip(0.5));
    int calls = 0;
    manager().Play(&clip, AudioManager::CHANNEL_SFX, 0, false, false, [&] { ++calls; });
    Step(5);
    manager().Stop(AudioManager::CHANNEL_SFX);
    Step(30);
    EXPECT_EQ(calls, 1);
}

TEST_F(AudioManagerTest, ChannelsOutsideTheListPlayOnceAtTheOriginAtFullVolume)
{
    auto clip = Ref(ToneClip(0.25), 0.3f);
    struct Case
    {
        const char* name;
        std::function<void()> play;
    };
    const Case cases[] = {
        {"Play on -1",
         [&]
         {
             // This call asks for looping and passes a callback, yet the checks below expect a
             // source that does not loop: the fallback does not take over the loop flag.
             manager().Play(
                 &clip, AudioManager::CHANNEL_ONESHOT, 0, false, true, [] {}, 2.0f);
         }},
        {"Play on 5", [&] { manager().Play(&clip, 5); }},
        {"PlayOneShot on -1", [&] { manager().PlayOneShot(&clip, AudioManager::CHANNEL_ONESHOT, 0.5f); }},
        {"PlayOneShotSFX on 42", [&] { audio()->PlayOneShotSFX(&clip, 0.5f, 42, 1.0f); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.play();
        engine::GameObject* temporary = world->Find("One shot audio");
        ASSERT_NE(temporary, nullptr);
        auto* source = temporary->GetComponent<engine::AudioSource>();
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->clip(), clip.audioClip);
        // Neither the sound's own 0.3 nor the 0.5 passed by the one-shot cases reaches the
        // temporary source, which stays at 1.
        EXPECT_FLOAT_EQ(source->volume(), 1.0f);
        EXPECT_FALSE(source->loop());
        EXPECT_TRUE(source->isPlaying());
        // The temporary source goes away when the clip has ended.
        Step(20);
        // The clip lasts 0.25 s, or 15 frames, so 20 are enough. The object must be gone before
        // the next case, which looks its own up by the same name.
        EXPECT_EQ(world->Find("One shot audio"), nullptr);
    }
    for (int i = 0; i < manager().ChannelCount(); ++i)
        EXPECT_FALSE(manager().GetAudioSourceForChannel(i)->isPlaying());
}

TEST_F(AudioManagerTest, EmptyOrMissingSoundsPlayNothingAnywhere)
{
    AudioClipReference empty;
    // An unknown name gives null, and that null goes straight into Play and PlayOneShot below, so
    // callers need no check between the lookup and the call.
    const AudioClipReference* missing = sounds().FindSound("NoSuchSound");
    EXPECT_EQ(missing, nullptr);
    int calls = 0;
    // One number below the list, one inside it and one beyond it, so that both the normal path and
    // the play-at-origin fallback meet the empty sounds.
    for (int channel : {AudioManager::CHANNEL_ONESHOT, AudioManager::CHANNEL_SFX, 7})
    {
        // Force is on, so a sound already running cannot be the reason that nothing starts.
        manager().Play(&empty, channel, 0, true, false, [&] { ++calls; });
        manager().Play(missing, channel, 0, true, false, [&] { ++calls; });
        manager().PlayOneShot(&empty, channel);
        manager().PlayOneShot(missing, channel);
    }
    Step(5);
    EXPECT_EQ(world->Find("One shot audio"), nullptr);
    for (int i = 0; i < manager().ChannelCount(); ++i)
        EXPECT_FALSE(manager().GetAudioSourceForChannel(i)->isPlaying());
    // A sound without a clip drops its callback instead of calling it at once. Code that waits for
    // the callback to go on would wait forever.
    EXPECT_EQ(calls, 0);
}

TEST_F(AudioManagerTest, OneShotOverlaysTheRunningSoundAndSetsTheSourcePitch)
{
    auto music = Ref(ToneClip(2.0));
    auto blip = Ref(ToneClip(0.1), 0.5f);
    manager().Play(&music, AudioManager::CHANNEL_SFX, 0, false, true);
    Step(3);
    manager().PlayOneShot(&blip, AudioManager::CHANNEL_SFX, 0.8f, 1.5f);
    engine::AudioSource* source = manager().GetAudioSourceForChannel(AudioManager::CHANNEL_SFX);
    EXPECT_EQ(source->clip(), music.audioClip);
    ASSERT_EQ(source->oneShots().size(), 1u);
    EXPECT_EQ(source->oneShots()[0].clip, blip.audioClip);
    // The overlay's scale is the sound's own volume times the call's factor: 0.5 * 0.8 = 0.4.
    EXPECT_FLOAT_EQ(source->oneShots()[0].volumeScale, 0.4f);
    // Pitch is set on the source, not on the overlaid voice, so the value lands on the same source
    // that is playing the music.
    EXPECT_FLOAT_EQ(source->pitch(), 1.5f);
    ASSERT_NE(source->mainVoice(), nullptr);
}

TEST_F(AudioManagerTest, FacadeDelayIsCountedInSamples)
{
    auto clip = Ref(ToneClip(0.5));
    audio()->PlaySFX(&clip, 22050.0f, false, false, {}, AudioManager::CHANNEL_SFX, 1.0f);
    engine::AudioSource* source = manager().GetAudioSourceForChannel(AudioManager::CHANNEL_SFX);
    ASSERT_NE(source->mainVoice(), nullptr);
    // The facade's delay is a sample count and the voice's is in seconds: 22050 samples at 44100 a
    // second make 0.5.
    EXPECT_NEAR(source->mainVoice()->delay, 0.5, 1e-6);
    // The next call does not force, so without this Stop the waiting sound would make it do
    // nothing.
    audio()->Stop(AudioManager::CHANNEL_SFX);
    // A negative delay starts at once instead of wrapping around.
    audio()->PlaySFX(&clip, -3.0f, false, false, {}, AudioManager::CHANNEL_SFX, 1.0f);
    ASSERT_NE(source->mainVoice(), nullptr);
    EXPECT_EQ(source->mainVoice()->delay, 0.0);
}

TEST_F(AudioManagerTest, ChannelVolumeFadesOverTimeAndLastsUntilTheNextPlay)
{
    auto clip = Ref(ToneClip(5.0), 0.8f);
    manager().Play(&clip, AudioManager::CHANNEL_SFX, 0, false, false);
    engine::AudioSource* source = manager().GetAudioSourceForChannel(AudioManager::CHANNEL_SFX);
    ASSERT_FLOAT_EQ(source->volume(), 0.8f);
    // The target is the final source volume and is not multiplied by the sound's 0.8: the fade
    // ends at 0.5, not 0.4.
    audio()->SetChannelVolumeInTime(AudioManager::CHANNEL_SFX, 0.5f, 1.0f);
    Step(30);
    // Halfway from 0.8 to 0.5 is 0.65. The fade moves 0.005 a frame, so the tolerance allows two
    // frames of drift.
    EXPECT_NEAR(source->volume(), 0.65f, 0.01f);
    Step(30);
    EXPECT_FLOAT_EQ(source->volume(), 0.5f);
    Step(60);
    EXPECT_FLOAT_EQ(source->volume(), 0.5f);

    // At once for no time; the next Play sets the volume from the base volume again.
    audio()->SetChannelVolume(AudioManager::CHANNEL_SFX, 0.1f);
    EXPECT_FLOAT_EQ(source->volume(), 0.1f);
    // SetVolume changes the base volume that later Plays start from: 0.5 * 0.8 = 0.4. The Play
    // after it must force, because the 5 s clip is only about 2 s in.
    manager().GetChannel(AudioManager::CHANNEL_SFX)->SetVolume(0.5f);
    manager().Play(&clip, AudioManager::CHANNEL_SFX, 0, true, false);
    EXPECT_FLOAT_EQ(source->volume(), 0.4f);
    // Channels outside the list are ignored.
    audio()->SetChannelVolumeInTime(9, 0.5f, 1.0f);
}

TEST_F(AudioManagerTest, PauseAndUnpauseFadeOutAndBackIn)
{
    auto clip = Ref(ToneClip(10.0));
    manager().Play(&clip, AudioManager::CHANNEL_MUSIC, 0, false, true);
    AudioChannel* channel = manager().GetChannel(AudioManager::CHANNEL_MUSIC);
    engine::AudioSource* source = channel->GetAudioSource();
    Step();

    manager().PauseChannel(AudioManager::CHANNEL_MUSIC, 0.5f);
    // The paused flag changes as soon as the pause is asked for, while the source itself keeps
    // playing until its fade out is done.
    EXPECT_TRUE(channel->GetChannelPaused());
    Step(15);
    // Frame 15 of a 30-frame fade from 1 to 0. One frame moves the volume by about 0.033, which
    // the tolerance covers.
    EXPECT_NEAR(source->volume(), 0.5f, 0.05f);
    EXPECT_TRUE(source->isPlaying());
    Step(20);
    EXPECT_FLOAT_EQ(source->volume(), 0.0f);
    // The source pauses only once the fade has reached silence, here after 35 of the 30 frames
    // needed.
    EXPECT_TRUE(source->paused());

    manager().UnpauseChannel(AudioManager::CHANNEL_MUSIC, 0.5f);
    EXPECT_FALSE(channel->GetChannelPaused());
    // Resuming from silence un-pauses first, so the fade in is heard.
    EXPECT_FALSE(source->paused());
    Step(35);
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
    EXPECT_TRUE(source->isPlaying());

    // A pause in the middle of a fade in takes over from the current volume.
    manager().PauseChannel(AudioManager::CHANNEL_MUSIC, 0.5f);
    // Ten of the 30 frames bring the volume down to about 0.67, and the source is not yet paused
    // when the unpause arrives.
    Step(10);
    manager().UnpauseChannel(AudioManager::CHANNEL_MUSIC, 0.5f);
    Step(35);
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
    // The abandoned fade out had 20 frames left and 35 have passed, so its closing pause must have
    // been cancelled along with it.
    EXPECT_FALSE(source->paused());
}

TEST_F(AudioManagerTest, PauseWithoutFadeTimeIsImmediate)
{
    auto clip = Ref(ToneClip(10.0));
    manager().Play(&clip, AudioManager::CHANNEL_MUSIC, 0, false, true);
    engine::AudioSource* source = manager().GetAudioSourceForChannel(AudioManager::CHANNEL_MUSIC);
    // A negative time must not start a fade that never ends.
    for (float time : {0.0f, 1e-7f, -1.0f})
    {
        SCOPED_TRACE(time);
        manager().PauseChannel(AudioManager::CHANNEL_MUSIC, time);
        EXPECT_TRUE(source->paused());
        // An immediate pause leaves the volume alone, unlike a faded one, which ends at 0. The
        // 1e-7 case shows that a tiny positive time counts as none.
        EXPECT_FLOAT_EQ(source->volume(), 1.0f);
        manager().UnpauseChannel(AudioManager::CHANNEL_MUSIC, time);
        EXPECT_FALSE(source->paused());
        EXPECT_TRUE(source->isPlaying());
    }
}

TEST_F(AudioManagerTest, SwitchesSelectTheirSnapshotAndAreReported)
{
    struct Case
    {
        bool music;
        bool sfx;
        float musicDb;
        float sfxDb;
    };
    const Case cases[] = {
        {true, false, 0.0f, -80.0f},
        {false, true, -80.0f, 0.0f},
        {false, false, -80.0f, -80.0f},
        {true, true, 0.0f, 0.0f},
    };
    // The switches leave the master bus at its own level.
    const float masterDb = GroupDb("Master");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "music " << c.music << ", sfx " << c.sfx);
        reports.clear();
        audio()->SetMusicEnabled(c.music);
        audio()->SetSFXEnabled(c.sfx);
        EXPECT_EQ(audio()->MusicEnabled(), c.music);
        EXPECT_EQ(audio()->SFXEnabled(), c.sfx);
        EXPECT_FLOAT_EQ(GroupDb("Music"), c.musicDb);
        EXPECT_FLOAT_EQ(GroupDb("SFX"), c.sfxDb);
        EXPECT_FLOAT_EQ(GroupDb("Master"), masterDb);
        // Each setter reports once per call, in call order, even when the value stays the same:
        // the first case sets music on while it is already on and still expects a report.
        const std::vector<std::pair<std::string, int32_t>> expected{{"Audio Music", c.music ? 1 : 0},
                                                                    {"Audio SFX", c.sfx ? 1 : 0}};
        EXPECT_EQ(reports, expected);
        // Both switches are stored on every change.
        EXPECT_EQ(VXCore::Nexum::Core()->GetBool("MUSIC_ENABLED", !c.music), c.music);
        // The default passed to GetBool is the opposite of the expected value, so a key that was
        // never stored fails the check instead of passing by luck.
        EXPECT_EQ(VXCore::Nexum::Core()->GetBool("SFX_ENABLED", !c.sfx), c.sfx);
    }
}

TEST_F(AudioManagerTest, SwitchesOnlySilenceGroupsWhileChannelsKeepPlaying)
{
    const AudioClipReference& music = sounds().MusicMain;
    audio()->PlayMusic(&music, 0, false, true, {}, AudioManager::CHANNEL_MUSIC, 1.0f);
    audio()->SetMusicEnabled(false);
    Step(5);
    engine::AudioSource* source = manager().GetAudioSourceForChannel(AudioManager::CHANNEL_MUSIC);
    EXPECT_TRUE(source->isPlaying());
    // As a plain ratio -80 dB would be 0.0001, but the comparison accepts only zero, so the mixer
    // has to treat a switched-off group as fully silent.
    EXPECT_FLOAT_EQ(mixer().GroupGain(AudioManager::CHANNEL_MUSIC), 0.0f);
    audio()->SetMusicEnabled(true);
    // Back to the master bus's own level (the shipped mixer keeps headroom there).
    EXPECT_FLOAT_EQ(mixer().GroupGain(AudioManager::CHANNEL_MUSIC),
                    mixer().GroupGain(AudioManager::CHANNEL_MASTER));
    // Without this lower bound the equality above would also hold if both gains were zero.
    EXPECT_GT(mixer().GroupGain(AudioManager::CHANNEL_MUSIC), 0.5f);
}

TEST_F(AudioManagerTest, SwitchesSurviveARestartAndAreAppliedAtStartUp)
{
    audio()->SetMusicEnabled(false);
    audio()->SetSFXEnabled(true);
    // Restart sends the quit event, which saves the changed buckets, then builds a new world.
    // Pointers taken from the old service are dead afterwards, so the service is fetched again
    // through audio().
    Restart();
    ASSERT_NE(audio(), nullptr);
    EXPECT_FALSE(audio()->MusicEnabled());
    EXPECT_TRUE(audio()->SFXEnabled());
    // The stored flag alone is not enough: start-up must also select the matching snapshot, which
    // shows in the group levels.
    EXPECT_FLOAT_EQ(GroupDb("Music"), -80.0f);
    EXPECT_FLOAT_EQ(GroupDb("SFX"), 0.0f);
    // Nothing was reported by loading.
    EXPECT_TRUE(reports.empty());

    audio()->SetSFXEnabled(false);
    Restart();
    // Music was not set again in this session, so its value has to survive a second save and load
    // untouched.
    EXPECT_FALSE(audio()->MusicEnabled());
    EXPECT_FALSE(audio()->SFXEnabled());
    EXPECT_FLOAT_EQ(GroupDb("Music"), -80.0f);
    EXPECT_FLOAT_EQ(GroupDb("SFX"), -80.0f);
}

TEST_F(AudioManagerTest, TheSwitchesLiveInTheAudioBucket)
{
    audio()->SetMusicEnabled(false);
    auto* store = VXCore::Nexum::Core()->GetSaveDataManager();
    ASSERT_NE(store, nullptr);
    for (const char* key : {"MUSIC_ENABLED", "SFX_ENABLED"})
    {
        // The store is asked which bucket owns each key, so a key routed to a different bucket
        // fails here even if reading its value would still work.
        auto* bucket = store->GetBucketForKey(key);
        ASSERT_NE(bucket, nullptr) << key;
        EXPECT_EQ(bucket->GetBucketKey(), VXCore::SaveData::BucketAudio::BUCKET_KEY) << key;
    }
}

TEST_F(AudioManagerTest, WithoutConfigurationThereAreNoChannelsAndEverythingFallsBack)
{
    AudioManager bare;
    bare.Initialise(nullptr);
    EXPECT_EQ(bare.ChannelCount(), 0);
    EXPECT_EQ(bare.GetAudioSoundList(), nullptr);
    auto clip = Ref(ToneClip(0.2));
    // With no channels, the music number is outside the list like any other, so the sound goes to
    // the temporary source at the origin.
    bare.Play(&clip, AudioManager::CHANNEL_MUSIC);
    EXPECT_NE(world->Find("One shot audio"), nullptr);
    bare.Stop(AudioManager::CHANNEL_MUSIC);
    // There is no mixer to switch here, so the call must get by without one and still remember the
    // flag.
    bare.SetMusicEnabled(false);
    EXPECT_FALSE(bare.MusicEnabled());
}

TEST_F(AudioManagerTest, EveryShippedSoundIsAGeneratedClipFoundByItsName)
{
    ASSERT_NE(audio()->AudioSoundList(), nullptr);
    EXPECT_EQ(audio()->AudioSoundList(), &sounds());
    for (std::string_view name : AudioSoundList::SoundNames())
    {
        SCOPED_TRACE(std::string(name));
        const AudioClipReference* ref = sounds().FindSound(name);
        ASSERT_NE(ref, nullptr);
        // This stops the test on failure because the next line reads through the clip pointer.
        ASSERT_TRUE(ref->HasClip());
        EXPECT_GT(ref->audioClip->samples(), 0);
        EXPECT_GT(ref->volume, 0.0f);
        EXPECT_LE(ref->volume, 1.0f);
    }
    // The lookup returns the address of the list's own member, not a copy, and the name must match
    // exactly, including case.
    EXPECT_EQ(sounds().FindSound("AutoButton"), &sounds().AutoButton);
    EXPECT_EQ(sounds().FindSound("autobutton"), nullptr);
    EXPECT_EQ(sounds().FindSound(""), nullptr);
    // The music loops are a few seconds long; the clicks are short.
    EXPECT_GT(sounds().MusicMain.audioClip->length(), 2.0f);
    // Under 0.1 s is under 6 frames. The button-click tests rely on this when they step 10 frames
    // to let a click end.
    EXPECT_LT(sounds().AutoButton.audioClip->length(), 0.1f);
    // The gunshot is loaded by its path, not looked up in the sound list, so the loop above does
    // not cover it.
    auto gunshot = engine::Resources::Load<engine::AudioClip>("Audio/gunshot");
    ASSERT_NE(gunshot, nullptr);
    EXPECT_GT(gunshot->samples(), 0);
}

}  // namespace
