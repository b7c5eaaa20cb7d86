/*
 * Forwards static calls to the core facade or to a service looked up through Nexum on each call,
 * keeping no state between calls. Save, pop-up and connection calls go straight to the core.
 * Analytics, audio and haptics calls first test the service pointer and drop the request when it
 * is null. Setting a value and calling Save are separate steps, so code that needs a value on disk
 * at once must do both.
 */
#include "game/save/vorlix.h"

#include <memory>
#include <typeinfo>

#include "analytics/schemas/schemas.h"

using VXCore::Nexum;

// Here and in the accessors below, bucketKey takes an entry's key, such as PROGRESS_MANAGER_LEVEL,
// and not a bucket's own BUCKET_KEY.
int Vorlix::GetInt(std::string_view bucketKey, int defaultValue, std::string_view subKey)
{
    return Nexum::Core()->GetInt(bucketKey, defaultValue, subKey);
}
void Vorlix::SetInt(std::string_view bucketKey, int value, std::string_view subKey)
{
    Nexum::Core()->SetInt(bucketKey, value, subKey);
}
float Vorlix::GetFloat(std::string_view bucketKey, float defaultValue, std::string_view subKey)
{
    return Nexum::Core()->GetFloat(bucketKey, defaultValue, subKey);
}
void Vorlix::SetFloat(std::string_view bucketKey, float value, std::string_view subKey)
{
    Nexum::Core()->SetFloat(bucketKey, value, subKey);
}
bool Vorlix::GetBool(std::string_view bucketKey, bool defaultValue, std::string_view subKey)
{
    return Nexum::Core()->GetBool(bucketKey, defaultValue, subKey);
}
void Vorlix::SetBool(std::string_view bucketKey, bool value, std::string_view subKey)
{
    Nexum::Core()->SetBool(bucketKey, value, subKey);
}
int64_t Vorlix::GetLong(std::string_view bucketKey, int64_t defaultValue, std::string_view subKey)
{
    return Nexum::Core()->GetLong(bucketKey, defaultValue, subKey);
}
void Vorlix::SetLong(std::string_view bucketKey, int64_t value, std::string_view subKey)
{
    Nexum::Core()->SetLong(bucketKey, value, subKey);
}
// The text is returned by value, so the caller's copy is unaffected by later writes to the key.
std::string Vorlix::GetString(std::string_view bucketKey, const std::string& defaultValue,
                              std::string_view subKey)
{
    return Nexum::Core()->GetString(bucketKey, defaultValue, subKey);
}
void Vorlix::SetString(std::string_view bucketKey, const std::string& value, std::string_view subKey)
{
    Nexum::Core()->SetString(bucketKey, value, subKey);
}

int Vorlix::IncrementAndSetInt(std::string_view bucketKey, std::string_view subKey, int increment)
{
    // An absent entry counts as 0: a first increment of 1 stores 1, and 5 with an increment of -2
    // stores 3. The sum is not clamped and must fit an int. While no save store runs, the result
    // is the bare increment and nothing is kept.
    const int sum = GetInt(bucketKey, 0, subKey) + increment;
    SetInt(bucketKey, sum, subKey);
    return sum;
}

bool Vorlix::Save()
{
    return Nexum::Core()->SaveBucketData();
}

void Vorlix::SendEvent(const std::string& eventName)
{
    if (auto* analytics = Nexum::Analytics())
        analytics->SendEvent(eventName);
}

// All five arguments are ints, so a swapped pair still compiles. GameProgressManager passes its
// level, stage, phase 0, the state and a score of 0.
void Vorlix::SendProgressionEvent(int level, int stage, int phase, int progressState, int score)
{
    if (auto* analytics = Nexum::Analytics())
        analytics->SendProgressionEvent(level, stage, phase, progressState, score);
}

void Vorlix::IncreaseRewardAdOfferedCount()
{
    using VXAnalytics::Analytics::RewardAdOfferedSchema;
    auto* analytics = Nexum::Analytics();
    if (!analytics)
        return;
    auto open = analytics->GetOrJoinEvent(typeid(RewardAdOfferedSchema),
                                          [] { return std::make_shared<RewardAdOfferedSchema>(); });
    // The cast recovers the schema type from the returned pointer. A null pointer or a record of
    // another type yields null, and nothing is counted; otherwise a count of 2 becomes 3.
    if (auto* record = dynamic_cast<RewardAdOfferedSchema*>(open.get()))
        record->SetOfferedCount(record->OfferedCount() + 1);
}

void Vorlix::PlaySFX(const VXAudio::AudioClipReference* clipRef, float delay, bool force, bool looping,
                     std::function<void()> callback, int channel, float pitch)
{
    // Without an audio service the callback is destroyed uncalled, so a caller must not depend on
    // it to continue.
    if (auto* audio = Nexum::Audio())
        audio->PlaySFX(clipRef, delay, force, looping, std::move(callback), channel, pitch);
}

// Differs from PlaySFX in its declared defaults: music loops on channel 1, effects play once on
// channel 2.
void Vorlix::PlayMusic(const VXAudio::AudioClipReference* clipRef, float delay, bool force, bool looping,
                       std::function<void()> callback, int channel, float pitch)
{
    if (auto* audio = Nexum::Audio())
        audio->PlayMusic(clipRef, delay, force, looping, std::move(callback), channel, pitch);
}

void Vorlix::PlayOneShotSFX(const VXAudio::AudioClipReference* clip, float volume, int channel, float pitch)
{
    if (auto* audio = Nexum::Audio())
        audio->PlayOneShotSFX(clip, volume, channel, pitch);
}

void Vorlix::SetChannelVolume(int channel, float volume)
{
    if (auto* audio = Nexum::Audio())
        audio->SetChannelVolume(channel, volume);
}

void Vorlix::SetChannelVolumeInTime(int channel, float volume, float time)
{
    if (auto* audio = Nexum::Audio())
        audio->SetChannelVolumeInTime(channel, volume, time);
}

void Vorlix::StopSFX(int channel)
{
    // Only the channel is passed on, so the choice of channel decides what stops, not the kind of
    // sound.
    if (auto* audio = Nexum::Audio())
        audio->Stop(channel);
}

void Vorlix::TriggerHaptics(int type)
{
    if (auto* haptics = Nexum::Haptics())
        haptics->Trigger(type);
}

void Vorlix::ShowPopUpInfo(std::function<void()> closedCallback, const std::string& overrideBodyText)
{
    Nexum::Core()->ShowPopUpInfo(std::move(closedCallback), overrideBodyText);
}

bool Vorlix::CheckCanPlay(std::function<void()> closeCallback)
{
    Nexum::Core()->CheckForConnectionToPlay(std::move(closeCallback));
    // The result does not carry the outcome of the connection check, so true is no proof of a
    // connection.
    return true;
}

bool Vorlix::IsInAirplaneMode()
{
    return Nexum::Core()->IsAirplaneMode();
}
