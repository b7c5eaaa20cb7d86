// The facade's access objects for services built in the layers above the core (analytics, audio,
// haptics), and the screen layer's face towards the core. The core declares what it calls; each
// layer implements the interface and registers it with Nexum (or returns it from its start-up
// hook, see bootstrap.h). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "core/utils/value.h"
#include "engine/scene/fwd.h"

namespace VXAnalytics::Analytics
{
class BaseSchema;
}
namespace VXAudio
{
class AudioClipReference;
class AudioSoundList;
}  // namespace VXAudio

namespace VXCore
{
// One named analytics parameter.
struct Param
{
    std::string name;
    Utils::Value value;
};

// Nexum::Analytics(): the analytics front end and record manager.
class AnalyticsAccess
{
public:
    virtual ~AnalyticsAccess() = default;
    // A named event without parameters, to every provider that accepts the name.
    virtual void SendEvent(const std::string& eventName) = 0;
    // A named event with one parameter.
    virtual void SendEvent(const std::string& eventName, const std::string& paramName,
                           const Utils::Value& paramVal) = 0;
    // A named event with parameters, in order.
    virtual void SendEvent(const std::string& eventName, const std::vector<Param>& moreParams) = 0;
    // A progression event (phase and state are the front end's enumeration values).
    virtual void SendProgressionEvent(int levelNumber, int stageNumber, int progressPhase, int progressState,
                                      int score) = 0;
    virtual void SetPlayerID(const std::string& playerID) = 0;
    // A typed record logged at once.
    virtual void AddEvent(std::shared_ptr<VXAnalytics::Analytics::BaseSchema> baseSchema) = 0;
    // A typed record kept open as the open event of its type (unless one is open already).
    virtual void AddOpenEvent(std::shared_ptr<VXAnalytics::Analytics::BaseSchema> openSchema) = 0;
    // A typed record filed under the next integer key; that key, or -1 when taken.
    virtual int AddEventWithKey(std::shared_ptr<VXAnalytics::Analytics::BaseSchema> baseSchema) = 0;
    // The open record of `type`, created by `create` when none is open.
    virtual std::shared_ptr<VXAnalytics::Analytics::BaseSchema> GetOrJoinEvent(
        std::type_index type,
        const std::function<std::shared_ptr<VXAnalytics::Analytics::BaseSchema>()>& create) = 0;
    // The record filed under `key`, created by `create` when there is none.
    virtual std::shared_ptr<VXAnalytics::Analytics::BaseSchema> GetOrJoinEventWithKey(
        int key, const std::function<std::shared_ptr<VXAnalytics::Analytics::BaseSchema>()>& create) = 0;
    // Closes (logs and forgets) the open record of `type` / the record under `key`.
    virtual void CloseEvent(std::type_index type) = 0;
    virtual void CloseEventWithKey(int key) = 0;
};

// Nexum::Audio(): the audio manager's channels and switches.
class AudioAccess
{
public:
    virtual ~AudioAccess() = default;
    virtual void PlaySFX(const VXAudio::AudioClipReference* clipRef, float delay, bool force, bool looping,
                         std::function<void()> callback, int channel, float pitch) = 0;
    virtual void PlayMusic(const VXAudio::AudioClipReference* clipRef, float delay, bool force, bool looping,
                           std::function<void()> callback, int channel, float pitch) = 0;
    virtual void PlayOneShotSFX(const VXAudio::AudioClipReference* clip, float volume, int channel,
                                float pitch) = 0;
    virtual void SetChannelVolume(int channel, float volume) = 0;
    virtual void SetChannelVolumeInTime(int channel, float volume, float time) = 0;
    virtual void Stop(int channel) = 0;
    virtual const VXAudio::AudioSoundList* AudioSoundList() const = 0;
    virtual bool SFXEnabled() const = 0;
    virtual void SetSFXEnabled(bool enabled) = 0;
    virtual bool MusicEnabled() const = 0;
    virtual void SetMusicEnabled(bool enabled) = 0;
};

// Nexum::Haptics(): the haptics manager (haptic types are its enumeration's values).
class HapticsAccess
{
public:
    virtual ~HapticsAccess() = default;
    virtual void Trigger(int hapticType) = 0;
    virtual void TriggerBurst(int hapticBurstAmount, float timeBetweenHapticsBurst, int hapticType,
                              bool useRealTime) = 0;
    virtual bool GetSupported() const = 0;
    virtual bool GetEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
};

// What the core asks of the screen layer's CoreUI (the framework pop-ups).
class ICoreUI
{
public:
    virtual ~ICoreUI() = default;
    // Shows the information pop-up; a non-empty `overrideBodyText` replaces its body text.
    virtual void ShowPopUpInfo(std::function<void()> closedCallback, const std::string& overrideBodyText) = 0;
    // The canvas object framework pop-ups are placed on (nullptr when none).
    virtual engine::GameObject* GetCanvas() const = 0;
};

// What the start-up component relays to analytics on pause and quit (implemented by the
// analytics layer; each call covers the handler or the manager as named).
class IAnalyticsLifecycle
{
public:
    virtual ~IAnalyticsLifecycle() = default;
    // AnalyticsManager.AppSuspendHasBegun.
    virtual void AppSuspendHasBegun(bool suspended) = 0;
    // AnalyticsHandler.FlushSession.
    virtual void HandlerFlushSession() = 0;
    // AnalyticsManager.DoOnApplicationPause.
    virtual void ManagerDoOnApplicationPause(bool pause) = 0;
    // AnalyticsManager.FlushSession.
    virtual void ManagerFlushSession() = 0;
    // The services are about to go: whatever they hold unsent goes to storage while the save
    // store is still registered. Called by the start-up component's end, before the facade resets.
    virtual void StoreBeforeShutdown() {}
};

}  // namespace VXCore
