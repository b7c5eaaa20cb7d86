/*
 * Routes sound requests by channel number to per-group channel objects, and turns two on/off
 * switches into a mixer snapshot. Initialise comes first: it fills the channel list that later
 * calls index, and while that list is empty Play and PlayOneShot go to the origin whatever the
 * number. A request resolves a weak handle and the channel does the rest. A switch change never
 * touches the channels; it goes through the mixer, then to the save store and the reporter.
 */
#include "audio/manager/audio_manager.h"

#include <string>

#include "audio/manager/audio_clip_reference.h"
#include "audio/manager/audio_sound_list.h"
#include "core/debugging/debugger.h"
#include "core/services/nexum.h"
#include "engine/audio/audio_source.h"
#include "engine/runtime/world.h"

namespace VXAudio
{
namespace
{
// The function-local static is built on first use, so a reporter can be installed before this
// file's other statics exist.
PlayerInteractionReporter& Reporter()
{
    static PlayerInteractionReporter s_reporter;
    return s_reporter;
}

void Report(const char* system, bool enabled)
{
    // The condition tests the std::function itself, because calling an empty one would throw.
    if (const PlayerInteractionReporter& reporter = Reporter())
        reporter(system, enabled ? 1 : 0);
}

// What the service plays, stops and switches, on the debug log's AUDIO channel.
void LogAudio(const std::string& what)
{
    using VXCore::Debugging::Debugger;
    Debugger::Log(what, Debugger::FindSystemIndex(AUDIO_LOG_SYSTEM));
}

// Needs a non-null reference that has a clip; callers test HasClip before building the log text.
std::string ClipName(const AudioClipReference* clipRef)
{
    return "'" + clipRef->audioClip->path() + "'";
}

// Group "Music" at index 1 gives "Music Channel (1)".
std::string ChannelName(const std::string& groupName, int index)
{
    // CHANNEL_NAME_FORMAT with its two arguments.
    return groupName + " Channel (" + std::to_string(index) + ")";
}
}  // namespace

void SetPlayerInteractionReporter(PlayerInteractionReporter reporter)
{
    Reporter() = std::move(reporter);
}

void AudioManager::Initialise(IDelegate* del)
{
    m_delegate = del;
    if (!m_delegate)
        return;
    // Reads the mixer through m_delegate, so the delegate has to be stored first.
    PopulateChannels();
    VXCore::CoreAccess* core = VXCore::Nexum::Core();
    // The fields are set directly, not through the setters, so loading neither logs, saves nor
    // reports a toggle.
    m_musicEnabled = core->GetBool(MUSIC_ENABLED_KEY, true);
    m_sfxEnabled = core->GetBool(SFX_ENABLED_KEY, true);
    UpdateChannels();
}

void AudioManager::PopulateChannels()
{
    engine::World* world = engine::World::Current();
    std::shared_ptr<engine::AudioMixer> mixer = m_delegate->GetAudioMixer();
    if (!world || !mixer)
        return;
    // The empty path matches every group, in mixer order: channel i is group i.
    const auto groups = mixer->FindMatchingGroups("");
    for (size_t i = 0; i < groups.size(); ++i)
    {
        const int index = static_cast<int>(i);
        engine::GameObject* object = world->CreateGameObject(ChannelName(groups[i]->name(), index));
        world->DontDestroyOnLoad(object);
        auto* channel = object->AddComponent<AudioChannel>();
        channel->Init(groups[i]);
        // Each group adds exactly one entry; skipping a group would shift the numbers of those
        // after it.
        m_channels.emplace_back(channel);
    }
}

std::shared_ptr<engine::AudioMixerSnapshot> AudioManager::SelectedSnapshot() const
{
    if (!m_delegate)
        return nullptr;
    // Music on with effects off picks the music snapshot; both off picks the none snapshot.
    if (m_musicEnabled)
        return m_sfxEnabled ? m_delegate->GetAllSnapshot() : m_delegate->GetMusicSnapshot();
    return m_sfxEnabled ? m_delegate->GetSFXSnapshot() : m_delegate->GetNoneSnapshot();
}

void AudioManager::UpdateChannels()
{
    // Without a snapshot the mixer keeps its present state.
    if (auto snapshot = SelectedSnapshot())
        snapshot->TransitionTo(0.0f);
}

void AudioManager::SaveSettings()
{
    VXCore::CoreAccess* core = VXCore::Nexum::Core();
    // Both keys are written on each toggle, so the untouched switch is stored with its current
    // value too.
    core->SetBool(MUSIC_ENABLED_KEY, m_musicEnabled);
    core->SetBool(SFX_ENABLED_KEY, m_sfxEnabled);
}

void AudioManager::SetMusicEnabled(bool enabled)
{
    LogAudio(enabled ? "music on" : "music off");
    // Set before the next two calls, which read the field rather than the argument. There is no
    // early return for an unchanged value, so that is saved and reported again.
    m_musicEnabled = enabled;
    UpdateChannels();
    SaveSettings();
    Report("Audio Music", enabled);
}

void AudioManager::SetSFXEnabled(bool enabled)
{
    LogAudio(enabled ? "sound effects on" : "sound effects off");
    m_sfxEnabled = enabled;
    UpdateChannels();
    SaveSettings();
    Report("Audio SFX", enabled);
}

const AudioSoundList* AudioManager::GetAudioSoundList() const
{
    return m_delegate ? m_delegate->GetAudioSoundList() : nullptr;
}

AudioChannel* AudioManager::GetChannel(int channel) const
{
    if (channel < 0 || channel >= static_cast<int>(m_channels.size()))
        return nullptr;
    // Null here means the channel object is gone, while null above means a bad number; callers
    // that must tell them apart check the range themselves.
    return m_channels[static_cast<size_t>(channel)].Get();
}

engine::AudioSource* AudioManager::GetAudioSourceForChannel(int channel) const
{
    AudioChannel* c = GetChannel(channel);
    return c ? c->GetAudioSource() : nullptr;
}

void AudioManager::PlayAtOrigin(const AudioClipReference* clipRef)
{
    if (!clipRef || !clipRef->HasClip())
        return;
    LogAudio("play " + ClipName(clipRef) + " at the origin");
    engine::AudioSource::PlayClipAtPoint(clipRef->audioClip, engine::Vector3{0.0f, 0.0f, 0.0f}, 1.0f);
}

void AudioManager::Play(const AudioClipReference* clipRef, int channel, uint64_t delay, bool force,
                        bool looping, std::function<void()> callback, float pitch)
{
    // With three channels, 0 to 2 pass and -1 or 3 go to the origin, where the callback is dropped
    // without running.
    if (channel < 0 || channel >= static_cast<int>(m_channels.size()))
    {
        PlayAtOrigin(clipRef);
        return;
    }
    // A channel whose object was destroyed (the world ending) simply stays silent.
    if (AudioChannel* c = GetChannel(channel))
    {
        // Logged before the channel decides, so an "unless busy" line may belong to a sound the
        // channel then ignored.
        if (clipRef && clipRef->HasClip())
            LogAudio("play " + ClipName(clipRef) + " on channel " + std::to_string(channel) +
                     (looping ? " (looping)" : "") + (force ? "" : " unless busy"));
        c->Play(clipRef, delay, force, looping, std::move(callback), pitch);
    }
}

void AudioManager::PlayOneShot(const AudioClipReference* clip, int channel, float volume, float pitch)
{
    if (channel < 0 || channel >= static_cast<int>(m_channels.size()))
    {
        PlayAtOrigin(clip);
        return;
    }
    if (AudioChannel* c = GetChannel(channel))
    {
        if (clip && clip->HasClip())
            LogAudio("one-shot " + ClipName(clip) + " on channel " + std::to_string(channel));
        c->PlayOneShot(clip, volume, pitch);
    }
}

void AudioManager::Stop(int channel)
{
    if (AudioChannel* c = GetChannel(channel))
    {
        LogAudio("stop channel " + std::to_string(channel));
        c->Stop();
    }
}

void AudioManager::SetLooping(int channel, bool looping)
{
    if (AudioChannel* c = GetChannel(channel))
        c->SetLooping(looping);
}

void AudioManager::SetChannelVolumeInTime(int channel, float volume, float time)
{
    // Only the source's volume moves, so a later fading Unpause heads for the base volume, not
    // this one.
    if (AudioChannel* c = GetChannel(channel))
        c->FadeVolume(volume, time);
}

void AudioManager::PauseChannel(int channel, float time)
{
    if (AudioChannel* c = GetChannel(channel))
        c->Pause(time);
}

void AudioManager::UnpauseChannel(int channel, float time)
{
    // A fading resume replaces a running pause fade and starts from the volume reached: cut off at
    // 0.5, it climbs from 0.5.
    if (AudioChannel* c = GetChannel(channel))
        c->Unpause(time);
}

}  // namespace VXAudio
