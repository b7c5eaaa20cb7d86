// The start-up component of the first scene: creates the framework's managers in a fixed order,
// registers them with Nexum, relays pause, quit and memory-warning notifications to them (saving
// on pause and quit), then activates the scene objects of its execution-order list.
//
// Start-up order (Awake): debug log and its settings; save store (every bucket loaded) and the
// boot counters; application-event broadcaster; device settings; the screen and pop-up layer
// (InitCoreUI, through Hooks().initCoreUI); input gate (when an input interface is set);
// network settings; local push notifications; Nexum::Core; analytics, audio and haptics (each
// through its hook, which registers its Nexum access object); the execution-order list.
//
// Layers above the core plug their steps in through Hooks() before the first scene loads:
//   VXCore::Bootstrap::Hooks().initCoreUI = [](VXCore::Bootstrap& b) { return
//   std::make_unique<CoreUI>(b.GetCoreUIInterface()); };
// A hook left empty skips its step (the access object then stays null).
//
// One live instance per world; a second one destroys its own object. Its end (the world's end)
// drops the facade's access objects. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/content/fwd.h"
#include "engine/runtime/world_local.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace VXCore
{
namespace SaveData
{
class SaveDataManager;
class SaveDataInterface;
}  // namespace SaveData
namespace Debugging
{
class CoreDebuggingInterface;
}
class UseStatsManager;
class AppDelegateLoudspeaker;
class DeviceSettingsManager;
class LocalPushNotification;
class VXInputController;
class NetworkSettingsManager;
class CoreUIInterface;
class CoreInputInterface;
class ICoreUI;
class IAnalyticsLifecycle;
class Bootstrap;

// Start-up steps provided by the layers above the core.
struct BootstrapHooks
{
    // The screen and pop-up layer: builds CoreUI (configured by GetCoreUIInterface()); the
    // result is owned by the start-up component and registered with Nexum::Core.
    std::function<std::unique_ptr<ICoreUI>(Bootstrap&)> initCoreUI;
    // Analytics: create and initialise the handler and manager, call
    // Nexum::InitialiseAnalyticsNexum, keep them alive (KeepAlive) and hand the pause and quit
    // relay its lifecycle object (SetAnalyticsLifecycle).
    std::function<void(Bootstrap&)> initAnalytics;
    // Audio (configured by GetAudioInterface()), then Nexum::InitialiseAudioNexum.
    std::function<void(Bootstrap&)> initAudio;
    // Haptics: a "Haptics" object (parent: GetParentForManagers()), then Nexum::InitialiseHapticsNexum.
    std::function<void(Bootstrap&)> initHaptics;
};

class Bootstrap : public engine::Component
{
public:
    // The hooks of the layers above the core (process-wide; set before the first scene loads).
    static BootstrapHooks& Hooks();
    // The live start-up component, or nullptr.
    static Bootstrap* Instance() { return s_instance->Get(); }

    // ---- Configuration (scene fields; setters for code that builds the object by hand before
    //      activating it) ----
    void SetCoreUIInterface(std::shared_ptr<CoreUIInterface> value) { m_coreUIInterface = std::move(value); }
    void SetCoreDebuggingInterface(std::shared_ptr<Debugging::CoreDebuggingInterface> value)
    {
        m_coreDebuggingInterface = std::move(value);
    }
    void SetInputInterface(std::shared_ptr<CoreInputInterface> value) { m_inputInterface = std::move(value); }
    void SetSaveDataInterface(std::shared_ptr<SaveData::SaveDataInterface> value)
    {
        m_saveDataInterface = std::move(value);
    }
    void SetAudioInterface(std::shared_ptr<engine::DataAsset> value) { m_audioInterface = std::move(value); }
    void SetSceneExecutionOrder(std::vector<engine::Handle<engine::GameObject>> value)
    {
        m_sceneExecutionOrder = std::move(value);
    }
    const std::shared_ptr<CoreUIInterface>& GetCoreUIInterface() const { return m_coreUIInterface; }
    const std::shared_ptr<Debugging::CoreDebuggingInterface>& GetCoreDebuggingInterface() const
    {
        return m_coreDebuggingInterface;
    }
    const std::shared_ptr<engine::DataAsset>& GetAudioInterface() const { return m_audioInterface; }
    // Where framework manager objects go: the start-up object's parent (nullptr: scene root).
    engine::Transform* GetParentForManagers() const;

    // ---- What start-up made ----
    SaveData::SaveDataManager* GetSaveDataManager() const { return m_saveDataManager.get(); }
    UseStatsManager* GetUseStatsManager() const { return m_useStatsManager.get(); }
    AppDelegateLoudspeaker* GetAppDelegateLoudspeaker() const;
    DeviceSettingsManager* GetDeviceSettingsManager() const;
    LocalPushNotification* GetLocalPushNotification() const { return m_localPushNotification.get(); }
    ICoreUI* GetCoreUI() const { return m_coreUI.get(); }
    VXInputController* GetInputController() const;
    NetworkSettingsManager* GetNetworkSettingsManager() const { return m_networkSettingsManager.get(); }
    // True once AwakeOnce has run on this instance.
    bool HasStarted() const { return m_started; }

    // For hooks: keeps a service alive as long as this component (released in reverse order,
    // after the facade has dropped its access objects).
    void KeepAlive(std::shared_ptr<void> service) { m_keptAlive.push_back(std::move(service)); }
    // For the analytics hook: who receives the analytics steps of the pause and quit relays.
    void SetAnalyticsLifecycle(IAnalyticsLifecycle* lifecycle) { m_analyticsLifecycle = lifecycle; }

    // Memory-warning handler: unloads assets nothing references.
    void HandleRecievedMemoryWarning();
    // The host's platform notifications: the back control becomes CoreEvents.SystemBackPressed,
    // low memory the broadcaster's memory warning.
    void HandlePlatformBackPressed();
    void HandlePlatformLowMemory();

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool pause) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    Bootstrap();
    ~Bootstrap() override;

    // Content fields: m_coreUIInterface, m_coreDebuggingInterface, m_inputInterface,
    // m_saveDataInterface, m_audioInterface (resource paths), m_sceneExecutionOrder (object refs).
    static void Reflect(engine::TypeBuilder<Bootstrap>& b);

    // Storage permission requested on the first frame when not granted (once per installation).
    static constexpr const char* PERMISSIONS_ASKED_KEY = "permissions_asked";
    static constexpr const char* STORAGE_PERMISSION = "android.permission.WRITE_EXTERNAL_STORAGE";

private:
    // ---- Start-up steps, in call order ----
    void AwakeOnce();
    void InitDebugger();
    void InitCore();
    void InitSaveData();
    void InitAppDelegateLoudspeaker();
    void InitDeviceSettingsManager();
    // The screen and pop-up layer's step: runs Hooks().initCoreUI.
    void InitCoreUI();
    void InitInput();
    void InitNetworkManager();
    void InitLocalPushNotification();
    void InitAnalytics();
    void InitAudio();
    void InitHaptics();
    void InitSceneExecutionOrder();
    // First frame.
    void AskAndroidPermissions();
    // Steps that do nothing in this build and are not called.
    void InitLocalisation() {}
    void InitServer() {}
    void InitAttribution() {}
    void InitAds() {}
    void InitGameTune() {}
    void InitGDPR() {}
    void InitCrossPromotion() {}
    void InitGameSettings() {}
    void InitMarket() {}
    void InitRating() {}
    void InitDebugMenu() {}
    void SetCrossLinks() {}

    bool IsLiveInstance() const { return m_isLive; }
    // Makes a persistent manager object under the managers' parent.
    engine::GameObject* CreateManagerObject(const char* name);

    inline static engine::WorldLocal<engine::Handle<Bootstrap>> s_instance;

    std::shared_ptr<CoreUIInterface> m_coreUIInterface;
    std::shared_ptr<Debugging::CoreDebuggingInterface> m_coreDebuggingInterface;
    std::shared_ptr<CoreInputInterface> m_inputInterface;
    std::shared_ptr<SaveData::SaveDataInterface> m_saveDataInterface;
    std::shared_ptr<engine::DataAsset> m_audioInterface;
    std::vector<engine::Handle<engine::GameObject>> m_sceneExecutionOrder;

    std::unique_ptr<SaveData::SaveDataManager> m_saveDataManager;
    std::unique_ptr<UseStatsManager> m_useStatsManager;
    engine::Handle<AppDelegateLoudspeaker> m_appDelegateLoudspeaker;
    engine::Handle<DeviceSettingsManager> m_deviceSettingsManager;
    std::unique_ptr<LocalPushNotification> m_localPushNotification;
    std::unique_ptr<ICoreUI> m_coreUI;
    engine::Handle<VXInputController> m_inputController;
    std::unique_ptr<NetworkSettingsManager> m_networkSettingsManager;
    IAnalyticsLifecycle* m_analyticsLifecycle = nullptr;
    std::vector<std::shared_ptr<void>> m_keptAlive;
    bool m_started = false;
    bool m_isDuplicate = false;
    bool m_isLive = false;
};

}  // namespace VXCore
