// Nexum::Core(): the typed save accessors and the small framework services, every one null-safe
// (a getter gives its default, a setter does nothing, while the service is missing). Argument
// order is (key, value or default, subKey). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/periphery/device_settings_manager.h"
#include "core/save_data/save_data_manager.h"
#include "core/services/vx_input_controller.h"
#include "engine/scene/handle.h"

namespace VXCore
{
class UseStatsManager;
class LocalPushNotification;
class NetworkSettingsManager;
class ICoreUI;

class CoreAccess
{
public:
    // Every pointer may be null and none is owned; components are held weakly.
    CoreAccess(SaveData::SaveDataManager* saveDataManager, UseStatsManager* useStatsManager,
               DeviceSettingsManager* deviceSettingsManager, LocalPushNotification* localPushNotification,
               ICoreUI* coreUI, NetworkSettingsManager* networkSettingsManager,
               VXInputController* inputController);
    // With no services (what Nexum::Core() gives before start-up).
    CoreAccess() = default;

    int GetInt(std::string_view key, int defaultValue, std::string_view subKey = {}) const;
    void SetInt(std::string_view key, int value, std::string_view subKey = {});
    int64_t GetLong(std::string_view key, int64_t defaultValue, std::string_view subKey = {}) const;
    void SetLong(std::string_view key, int64_t value, std::string_view subKey = {});
    std::string GetString(std::string_view key, const std::string& defaultValue,
                          std::string_view subKey = {}) const;
    void SetString(std::string_view key, const std::string& value, std::string_view subKey = {});
    bool GetBool(std::string_view key, bool defaultValue, std::string_view subKey = {}) const;
    void SetBool(std::string_view key, bool value, std::string_view subKey = {});
    float GetFloat(std::string_view key, float defaultValue, std::string_view subKey = {}) const;
    void SetFloat(std::string_view key, float value, std::string_view subKey = {});
    template <class T>
    std::vector<T> GetList(std::string_view key, std::string_view subKey = {}) const
    {
        return m_saveDataManager ? m_saveDataManager->GetList<T>(key, subKey) : std::vector<T>{};
    }
    template <class T>
    void SetList(std::string_view key, const std::vector<T>& list, std::string_view subKey = {})
    {
        if (m_saveDataManager)
            m_saveDataManager->SetList(key, subKey, list);
    }
    template <class K, class V>
    std::map<K, V> GetDictionary(std::string_view key, std::string_view subKey = {}) const
    {
        return m_saveDataManager ? m_saveDataManager->GetDictionary<K, V>(key, subKey) : std::map<K, V>{};
    }
    template <class K, class V>
    void SetDictionary(std::string_view key, const std::map<K, V>& dictionary, std::string_view subKey = {})
    {
        if (m_saveDataManager)
            m_saveDataManager->SetDictionary(key, subKey, dictionary);
    }
    void DeleteKey(std::string_view key, std::string_view subKey = {});
    // Removes key + each sub-key in one pass (see SaveDataManager::DeleteKeys).
    void DeleteKeys(std::string_view key, const std::vector<std::string>& subKeys);
    // Writes every changed bucket, then flushes the preference storage. False when something could
    // not be written (reported on the save channel); true without a save store.
    bool SaveBucketData();
    // Holds back SaveBucketData() while the result lives and saves once at its end if anything
    // asked to (see SaveDataManager::SaveBatch): `auto batch = Nexum::Core()->BatchSaves();`.
    [[nodiscard]] SaveData::SaveDataManager::SaveBatch BatchSaves() const
    {
        return SaveData::SaveDataManager::SaveBatch(m_saveDataManager);
    }

    // The registered save store (nullptr before start-up).
    SaveData::SaveDataManager* GetSaveDataManager() const { return m_saveDataManager; }
    UseStatsManager* GetUseStats() const { return m_useStatsManager; }
    // Language code and region of the device; empty when no device settings exist.
    std::string DeviceGetLanguageCode() const;
    std::string DeviceGetRegion() const;
    // Not scheduled in this build.
    void CreateLocalPushNotification(int64_t inMilisecons, const std::string& title,
                                     const std::string& messageBody, const std::string& cancelKey);
    // The framework's information pop-up (nothing without a CoreUI).
    void ShowPopUpInfo(std::function<void()> closedCallback, const std::string& overrideBodyText = {});
    engine::GameObject* GetCanvas() const;
    // Always true: play never waits for a connection in this build.
    bool CheckForConnectionToPlay(std::function<void()> closedCallback);
    bool IsAirplaneMode() const;
    // The input gate's view of finger `fingerIndex`; false without a gate.
    bool GetMouseButtonDown(int fingerIndex) const;
    bool GetMouseButtonUp(int fingerIndex) const;
    bool GetMouseButton(int fingerIndex) const;
    VXInputController* GetInputController() const { return m_inputController.Get(); }

private:
    SaveData::SaveDataManager* m_saveDataManager = nullptr;
    UseStatsManager* m_useStatsManager = nullptr;
    engine::Handle<DeviceSettingsManager> m_deviceSettingsManager;
    LocalPushNotification* m_localPushNotification = nullptr;
    ICoreUI* m_coreUI = nullptr;
    engine::Handle<VXInputController> m_inputController;
    NetworkSettingsManager* m_networkSettingsManager = nullptr;
};

}  // namespace VXCore
