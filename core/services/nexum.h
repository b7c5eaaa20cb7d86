// The static service facade: how every component reaches the save store, analytics, audio and
// haptics. Each access object is registered once by start-up (a second registration is ignored)
// and dropped by Reset when the start-up component goes away.
//
// Core() is never null: before registration it is an access object without services, whose
// getters give their defaults and whose setters do nothing. Analytics(), Audio() and Haptics()
// are null until their service registers. The facade belongs to the calling thread's current
// world (engine::WorldLocal): each world registers its own services, which go with the world;
// without a world one process-wide facade is used (main-thread code only).
#pragma once

#include <memory>

#include "core/services/core_access.h"
#include "core/services/service_access.h"

namespace engine
{
template <class>
class WorldLocal;
}  // namespace engine

namespace VXCore
{
class Nexum
{
public:
    Nexum(const Nexum&) = delete;
    Nexum& operator=(const Nexum&) = delete;

    // The facade object, created on first use.
    static Nexum& Instance();

    // The core access (never null; see the file comment).
    static CoreAccess* Core();
    static AnalyticsAccess* Analytics() { return Instance().m_analyticsAccess.get(); }
    static AudioAccess* Audio() { return Instance().m_audioAccess.get(); }
    static HapticsAccess* Haptics() { return Instance().m_hapticsAccess.get(); }
    // True once InitialiseCoreNexum has registered the core services.
    static bool IsCoreRegistered() { return Instance().m_coreAccess != nullptr; }

    // Registers the core services (none owned). Ignored when already registered.
    static void InitialiseCoreNexum(SaveData::SaveDataManager* saveDataManager,
                                    UseStatsManager* useStatsManager,
                                    DeviceSettingsManager* deviceSettingsManager,
                                    LocalPushNotification* localPushNotification, ICoreUI* coreUI,
                                    NetworkSettingsManager* networkSettingsManager,
                                    VXInputController* inputController);
    // Registers the access objects built by their layers (owned by the facade from here on).
    // Each is ignored (and destroyed) when one is registered already.
    static void InitialiseAnalyticsNexum(std::unique_ptr<AnalyticsAccess> analyticsAccess);
    static void InitialiseAudioNexum(std::unique_ptr<AudioAccess> audioAccess);
    static void InitialiseHapticsNexum(std::unique_ptr<HapticsAccess> hapticsAccess);

    // Drops every access object (the start-up component's end, and tests).
    static void Reset();

private:
    template <class>
    friend class engine::WorldLocal;
    Nexum() = default;

    std::unique_ptr<AnalyticsAccess> m_analyticsAccess;
    std::unique_ptr<AudioAccess> m_audioAccess;
    std::unique_ptr<CoreAccess> m_coreAccess;
    std::unique_ptr<HapticsAccess> m_hapticsAccess;
};

}  // namespace VXCore
