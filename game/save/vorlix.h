// The game's static accessor class: one-call forms of the facade's save accessors and of the
// analytics, audio, haptics and pop-up services. Save calls give their default or do nothing
// while no save store runs; service calls do nothing while their service is not registered.
// Argument order is (key, value or default, subKey). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/services/nexum.h"

class Vorlix
{
public:
    static int GetInt(std::string_view bucketKey, int defaultValue = 0, std::string_view subKey = {});
    static void SetInt(std::string_view bucketKey, int value, std::string_view subKey = {});
    static float GetFloat(std::string_view bucketKey, float defaultValue = 0.0f,
                          std::string_view subKey = {});
    static void SetFloat(std::string_view bucketKey, float value, std::string_view subKey = {});
    static bool GetBool(std::string_view bucketKey, bool defaultValue = false, std::string_view subKey = {});
    static void SetBool(std::string_view bucketKey, bool value, std::string_view subKey = {});
    static int64_t GetLong(std::string_view bucketKey, int64_t defaultValue = 0,
                           std::string_view subKey = {});
    static void SetLong(std::string_view bucketKey, int64_t value, std::string_view subKey = {});
    static std::string GetString(std::string_view bucketKey, const std::string& defaultValue = {},
                                 std::string_view subKey = {});
    static void SetString(std::string_view bucketKey, const std::string& value, std::string_view subKey = {});
    template <class T>
    static std::vector<T> GetList(std::string_view bucketKey, std::string_view subKey = {})
    {
        return VXCore::Nexum::Core()->GetList<T>(bucketKey, subKey);
    }
    template <class T>
    static void SetList(std::string_view bucketKey, const std::vector<T>& value, std::string_view subKey = {})
    {
        VXCore::Nexum::Core()->SetList(bucketKey, value, subKey);
    }
    template <class K, class V>
    static std::map<K, V> GetDictionary(std::string_view bucketKey, std::string_view subKey = {})
    {
        return VXCore::Nexum::Core()->GetDictionary<K, V>(bucketKey, subKey);
    }
    template <class K, class V>
    static void SetDictionary(std::string_view bucketKey, const std::map<K, V>& value,
                              std::string_view subKey = {})
    {
        VXCore::Nexum::Core()->SetDictionary(bucketKey, value, subKey);
    }
    // Reads the int (default 0), adds `increment`, stores and returns the sum.
    static int IncrementAndSetInt(std::string_view bucketKey, std::string_view subKey, int increment);
    // Writes every changed bucket and flushes the preference storage. False (reported on the
    // save channel) when something could not be written.
    static bool Save();

    static void SendEvent(const std::string& eventName);
    static void SendProgressionEvent(int level, int stage, int phase, int progressState, int score);
    // Gets or joins the open "ad_reward_offered" record and raises its offered count by 1.
    static void IncreaseRewardAdOfferedCount();

    static void PlaySFX(const VXAudio::AudioClipReference* clipRef, float delay = 0.0f, bool force = false,
                        bool looping = false, std::function<void()> callback = {}, int channel = 2,
                        float pitch = 1.0f);
    static void PlayMusic(const VXAudio::AudioClipReference* clipRef, float delay = 0.0f, bool force = false,
                          bool looping = true, std::function<void()> callback = {}, int channel = 1,
                          float pitch = 1.0f);
    static void PlayOneShotSFX(const VXAudio::AudioClipReference* clip, float volume = 1.0f, int channel = -1,
                               float pitch = 1.0f);
    static void SetChannelVolume(int channel, float volume);
    static void SetChannelVolumeInTime(int channel, float volume, float time);
    static void StopSFX(int channel);
    static void TriggerHaptics(int type);

    static void ShowPopUpInfo(std::function<void()> closedCallback, const std::string& overrideBodyText = {});
    // Always true (see CoreAccess::CheckForConnectionToPlay).
    static bool CheckCanPlay(std::function<void()> closeCallback);
    static bool IsInAirplaneMode();
};
