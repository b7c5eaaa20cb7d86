#include "core/services/nexum.h"

#include "engine/runtime/world_local.h"

namespace VXCore
{
Nexum& Nexum::Instance()
{
    // One facade per world: each world's start-up registers its own services, and they go with
    // the world. Never destroyed as a static, so that objects torn down during static destruction
    // can still ask it (they get the fallback).
    static auto* s_instance = new engine::WorldLocal<Nexum>();
    return s_instance->get();
}

CoreAccess* Nexum::Core()
{
    // Shared by every caller before registration; it holds no services, so nothing leaks in it.
    static CoreAccess s_unregistered;
    Nexum& nexum = Instance();
    return nexum.m_coreAccess ? nexum.m_coreAccess.get() : &s_unregistered;
}

void Nexum::InitialiseCoreNexum(SaveData::SaveDataManager* saveDataManager, UseStatsManager* useStatsManager,
                                DeviceSettingsManager* deviceSettingsManager,
                                LocalPushNotification* localPushNotification, ICoreUI* coreUI,
                                NetworkSettingsManager* networkSettingsManager,
                                VXInputController* inputController)
{
    Nexum& nexum = Instance();
    // A repeated call keeps the first set of service pointers, so new services take effect only
    // after Reset.
    if (nexum.m_coreAccess)
        return;
    nexum.m_coreAccess =
        std::make_unique<CoreAccess>(saveDataManager, useStatsManager, deviceSettingsManager,
                                     localPushNotification, coreUI, networkSettingsManager, inputController);
}

void Nexum::InitialiseAnalyticsNexum(std::unique_ptr<AnalyticsAccess> analyticsAccess)
{
    Nexum& nexum = Instance();
    if (!nexum.m_analyticsAccess)
        nexum.m_analyticsAccess = std::move(analyticsAccess);
}

void Nexum::InitialiseAudioNexum(std::unique_ptr<AudioAccess> audioAccess)
{
    Nexum& nexum = Instance();
    if (!nexum.m_audioAccess)
        nexum.m_audioAccess = std::move(audioAccess);
}

void Nexum::InitialiseHapticsNexum(std::unique_ptr<HapticsAccess> hapticsAccess)
{
    Nexum& nexum = Instance();
    if (!nexum.m_hapticsAccess)
        nexum.m_hapticsAccess = std::move(hapticsAccess);
}

void Nexum::Reset()
{
    Nexum& nexum = Instance();
    // Core goes after analytics and audio, so Core() still reaches the registered services while
    // those two are destroyed.
    nexum.m_analyticsAccess.reset();
    nexum.m_audioAccess.reset();
    nexum.m_coreAccess.reset();
    nexum.m_hapticsAccess.reset();
}

}  // namespace VXCore
