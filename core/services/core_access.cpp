/*
 * Forwards the facade's calls to whichever services it was given and answers with a neutral value
 * when one is absent. Save calls go to the save manager with the sub-key moved ahead of the value
 * or default. Device settings and input are components that may vanish on their own, so their
 * handles are resolved again on each call. The other services are plain pointers with only a null
 * check, so their owner must drop this object before destroying them, as Bootstrap does by calling
 * Nexum::Reset in OnDestroy.
 */
#include "core/services/core_access.h"

#include "core/periphery/local_push_notification.h"
#include "core/periphery/network_settings_manager.h"
#include "core/services/service_access.h"
#include "engine/platform/player_prefs.h"

namespace VXCore
{
// The two component pointers become handles here, while the rest are stored as given. Initialisers
// follow the header's member order, which puts the input controller before the network settings,
// unlike the parameters.
CoreAccess::CoreAccess(SaveData::SaveDataManager* saveDataManager, UseStatsManager* useStatsManager,
                       DeviceSettingsManager* deviceSettingsManager,
                       LocalPushNotification* localPushNotification, ICoreUI* coreUI,
                       NetworkSettingsManager* networkSettingsManager, VXInputController* inputController)
    : m_saveDataManager(saveDataManager),
      m_useStatsManager(useStatsManager),
      m_deviceSettingsManager(deviceSettingsManager),
      m_localPushNotification(localPushNotification),
      m_coreUI(coreUI),
      m_inputController(inputController),
      m_networkSettingsManager(networkSettingsManager)
{
}

// The argument order changes on the way through: GetInt("score", 5, "easy") calls the manager with
// "score", "easy", 5. The other typed accessors do the same.
int CoreAccess::GetInt(std::string_view key, int defaultValue, std::string_view subKey) const
{
    return m_saveDataManager ? m_saveDataManager->GetInt(key, subKey, defaultValue) : defaultValue;
}
// Without a store the value is dropped, not kept for later, so a following GetInt still gives its
// own default.
void CoreAccess::SetInt(std::string_view key, int value, std::string_view subKey)
{
    if (m_saveDataManager)
        m_saveDataManager->SetInt(key, subKey, value);
}
int64_t CoreAccess::GetLong(std::string_view key, int64_t defaultValue, std::string_view subKey) const
{
    return m_saveDataManager ? m_saveDataManager->GetLong(key, subKey, defaultValue) : defaultValue;
}
void CoreAccess::SetLong(std::string_view key, int64_t value, std::string_view subKey)
{
    if (m_saveDataManager)
        m_saveDataManager->SetLong(key, subKey, value);
}
std::string CoreAccess::GetString(std::string_view key, const std::string& defaultValue,
                                  std::string_view subKey) const
{
    return m_saveDataManager ? m_saveDataManager->GetString(key, subKey, defaultValue) : defaultValue;
}
void CoreAccess::SetString(std::string_view key, const std::string& value, std::string_view subKey)
{
    if (m_saveDataManager)
        m_saveDataManager->SetString(key, subKey, value);
}
bool CoreAccess::GetBool(std::string_view key, bool defaultValue, std::string_view subKey) const
{
    return m_saveDataManager ? m_saveDataManager->GetBool(key, subKey, defaultValue) : defaultValue;
}
void CoreAccess::SetBool(std::string_view key, bool value, std::string_view subKey)
{
    if (m_saveDataManager)
        m_saveDataManager->SetBool(key, subKey, value);
}
float CoreAccess::GetFloat(std::string_view key, float defaultValue, std::string_view subKey) const
{
    return m_saveDataManager ? m_saveDataManager->GetFloat(key, subKey, defaultValue) : defaultValue;
}
void CoreAccess::SetFloat(std::string_view key, float value, std::string_view subKey)
{
    if (m_saveDataManager)
        m_saveDataManager->SetFloat(key, subKey, value);
}
void CoreAccess::DeleteKey(std::string_view key, std::string_view subKey)
{
    if (m_saveDataManager)
        m_saveDataManager->DeleteKey(key, subKey);
}
void CoreAccess::DeleteKeys(std::string_view key, const std::vector<std::string>& subKeys)
{
    if (m_saveDataManager)
        m_saveDataManager->DeleteKeys(key, subKeys);
}
bool CoreAccess::SaveBucketData()
{
    // With no store there is nothing to write, so that case counts as success and callers do not
    // report a failed save.
    return m_saveDataManager ? m_saveDataManager->Save() : true;
}

std::string CoreAccess::DeviceGetLanguageCode() const
{
    // Resolved once into a local so that the check and the call use the same pointer.
    DeviceSettingsManager* manager = m_deviceSettingsManager.Get();
    return manager ? manager->GetDeviceSettings().GetLanguageCode() : std::string();
}

std::string CoreAccess::DeviceGetRegion() const
{
    DeviceSettingsManager* manager = m_deviceSettingsManager.Get();
    return manager ? manager->GetDeviceSettings().GetRegion() : std::string();
}

void CoreAccess::CreateLocalPushNotification(int64_t inMilisecons, const std::string& title,
                                             const std::string& messageBody, const std::string& cancelKey)
{
    if (m_localPushNotification)
        m_localPushNotification->CreateLocalPushNotification(inMilisecons, title, messageBody, cancelKey);
}

// Without a UI the callback is dropped and not called, so a caller must not depend on it to
// continue its own flow.
void CoreAccess::ShowPopUpInfo(std::function<void()> closedCallback, const std::string& overrideBodyText)
{
    if (m_coreUI)
        m_coreUI->ShowPopUpInfo(std::move(closedCallback), overrideBodyText);
}

engine::GameObject* CoreAccess::GetCanvas() const
{
    return m_coreUI ? m_coreUI->GetCanvas() : nullptr;
}

// The callback is ignored, so callers must continue from the returned value.
bool CoreAccess::CheckForConnectionToPlay(std::function<void()> /*closedCallback*/)
{
    return true;
}

bool CoreAccess::IsAirplaneMode() const
{
    // Without network settings the device counts as not in airplane mode.
    return m_networkSettingsManager && m_networkSettingsManager->IsAirplaneMode();
}

// The three finger queries read the gate, not the engine's input, so they report false both when
// the gate says so and when it no longer exists.
bool CoreAccess::GetMouseButtonDown(int fingerIndex) const
{
    VXInputController* gate = m_inputController.Get();
    return gate && gate->GetMouseButtonDown(fingerIndex);
}

bool CoreAccess::GetMouseButtonUp(int fingerIndex) const
{
    VXInputController* gate = m_inputController.Get();
    return gate && gate->GetMouseButtonUp(fingerIndex);
}

bool CoreAccess::GetMouseButton(int fingerIndex) const
{
    VXInputController* gate = m_inputController.Get();
    return gate && gate->GetMouseButton(fingerIndex);
}

}  // namespace VXCore
