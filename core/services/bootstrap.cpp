/*
 * Runs the whole framework start-up synchronously inside Awake, then passes later engine callbacks
 * on to what it built. Plain managers are owned through unique_ptr, while those that are
 * components live on world objects and are reached through weak handles. Core managers are
 * registered with Nexum before the analytics, audio and haptics hooks run, so those hooks can
 * already use the facade. After that, pause, quit and destruction act only when m_isLive is set,
 * and each follows its own order around saving and analytics. OnDestroy undoes the subscriptions
 * and the facade before the destructor releases the managers.
 */
#include "core/services/bootstrap.h"

#include <algorithm>

#include "core/debugging/debugger.h"
#include "core/debugging/debugger_settings.h"
#include "core/periphery/app_delegate_loudspeaker.h"
#include "core/periphery/device_settings_manager.h"
#include "core/periphery/local_push_notification.h"
#include "core/periphery/network_settings_manager.h"
#include "core/periphery/use_stats_manager.h"
#include "core/save_data/save_data_interface.h"
#include "core/save_data/save_data_manager.h"
#include "core/services/core_events.h"
#include "core/services/core_interfaces.h"
#include "core/services/nexum.h"
#include "core/services/service_access.h"
#include "core/services/vx_input_controller.h"
#include "engine/content/resources.h"
#include "engine/platform/application.h"
#include "engine/platform/player_prefs.h"
#include "engine/runtime/world.h"

namespace VXCore
{
using Debugging::Debugger;

// The function-local static is built on the first call, so another file's static initialiser can
// set hooks without depending on initialisation order between files.
BootstrapHooks& Bootstrap::Hooks()
{
    static BootstrapHooks s_hooks;
    return s_hooks;
}

Bootstrap::Bootstrap() = default;

AppDelegateLoudspeaker* Bootstrap::GetAppDelegateLoudspeaker() const
{
    return m_appDelegateLoudspeaker.Get();
}
DeviceSettingsManager* Bootstrap::GetDeviceSettingsManager() const
{
    return m_deviceSettingsManager.Get();
}
VXInputController* Bootstrap::GetInputController() const
{
    return m_inputController.Get();
}
// Defaulted here because the header only forward-declares the types held by unique_ptr, and
// deleting them needs their full definitions. Members go in reverse declaration order, so
// m_useStatsManager dies before the m_saveDataManager it was built on.
Bootstrap::~Bootstrap() = default;

engine::Transform* Bootstrap::GetParentForManagers() const
{
    return transform().parent();
}

// Only a parentless object is marked persistent; a parented one shares the lifetime of its parent.
engine::GameObject* Bootstrap::CreateManagerObject(const char* name)
{
    engine::World& world = gameObject().GetWorld();
    engine::GameObject* object = world.CreateGameObject(name);
    if (engine::Transform* parent = GetParentForManagers())
        object->transform().SetParent(parent);
    else
        world.DontDestroyOnLoad(object);
    return object;
}

void Bootstrap::Awake()
{
    Bootstrap* live = s_instance->Get();
    // A duplicate returns before m_isLive is set, so its Start, pause, quit and OnDestroy
    // callbacks do nothing and cannot disturb the live instance's subscriptions or facade.
    if (live && live != this)
    {
        m_isDuplicate = true;
        engine::Destroy(&gameObject());
        return;
    }
    // Set before AwakeOnce so that hooks calling Bootstrap::Instance() already get this component.
    s_instance = engine::Handle<Bootstrap>(this);
    m_isLive = true;
    if (!transform().parent())
        gameObject().GetWorld().DontDestroyOnLoad(&gameObject());
    AwakeOnce();
}

void Bootstrap::AwakeOnce()
{
    if (m_started)
        return;
    // Raised before the steps run, so HasStarted() is already true inside the hooks, and a nested
    // call cannot start everything twice.
    m_started = true;
    InitDebugger();
    InitCore();
    InitLocalPushNotification();
    InitAnalytics();
    InitAudio();
    InitHaptics();
    InitSceneExecutionOrder();
    // One line per run on the core channel, so the previous run's log always says how it started.
    const auto& names = Debugger::GetRegisteredSystemNames();
    // The position in the name list is the system index: with "CORE" as the third name, core -
    // begin gives 2. If the name is absent, the line goes to DEFAULT_SYSTEM.
    const auto core = std::find(names.begin(), names.end(), "CORE");
    const int system =
        core == names.end() ? Debugger::DEFAULT_SYSTEM : static_cast<int>(core - names.begin());
    Debugger::Log("start-up complete: version " + engine::Application::version() +
                      (Nexum::Analytics() ? ", analytics" : "") + (Nexum::Audio() ? ", audio" : "") +
                      (Nexum::Haptics() ? ", haptics" : ""),
                  system);
}

void Bootstrap::InitDebugger()
{
    // This game's log systems are the framework's (see Debugger::RegisterSystemNames).
    Debugger::Init(Debugger::GetRegisteredSystemNames());
    if (!m_coreDebuggingInterface)
        return;
    if (auto settings = m_coreDebuggingInterface->GetDebuggerSettingsScriptable())
        for (const Debugging::DebuggerSetting& setting : settings->DebuggerSettings())
            Debugger::SetLoggingEnabled(setting.IsEnabled(), setting.DebugSystem());
}

// InitCoreUI runs before Nexum is filled, so its hook must take what it needs from the Bootstrap
// argument rather than from Nexum::Core(). The registration comes last because it copies out the
// pointers made above it; a step that was skipped contributes null.
void Bootstrap::InitCore()
{
    InitSaveData();
    InitAppDelegateLoudspeaker();
    InitDeviceSettingsManager();
    InitCoreUI();
    InitInput();
    InitNetworkManager();
    m_localPushNotification = std::make_unique<LocalPushNotification>();
    Nexum::InitialiseCoreNexum(m_saveDataManager.get(), m_useStatsManager.get(),
                               m_deviceSettingsManager.Get(), m_localPushNotification.get(), m_coreUI.get(),
                               m_networkSettingsManager.get(), m_inputController.Get());
}

void Bootstrap::InitSaveData()
{
    m_saveDataManager = std::make_unique<SaveData::SaveDataManager>();
    m_saveDataManager->Initialise(m_saveDataInterface.get());
    // Said now rather than only when the first save fails at pause or quit.
    std::string why;
    // A store that cannot be written does not stop start-up; the reason is reported and the
    // remaining steps run as usual.
    if (!gameObject().GetWorld().prefs().CanWrite(why))
        SaveData::SaveDataManager::ReportSaveFailure(why + "; nothing will be saved");
    m_useStatsManager = std::make_unique<UseStatsManager>(*m_saveDataManager);
    m_useStatsManager->RecordBoot();
    // The delegate is tied to `this`, which OnDestroy uses to remove it.
    CoreEvents::newPlayRecorded.Subscribe(
        engine::Delegate<void()>::FromCallable(this,
                                               [this]
                                               {
                                                   if (m_useStatsManager)
                                                       m_useStatsManager->RecordPlay();
                                               }));
}

// Low memory takes two hops: the world event reaches HandlePlatformLowMemory, which tells the
// loudspeaker, whose MemoryWarning event leads back to HandleRecievedMemoryWarning. Other code can
// therefore subscribe to the loudspeaker alone.
void Bootstrap::InitAppDelegateLoudspeaker()
{
    engine::World& world = gameObject().GetWorld();
    engine::GameObject* object = world.CreateGameObject("AppDelegateLoudspeaker");
    world.DontDestroyOnLoad(object);
    auto* loudspeaker = object->AddComponent<AppDelegateLoudspeaker>();
    loudspeaker->SetReadyForMessages(true);
    loudspeaker->MemoryWarning.Subscribe(this, &Bootstrap::HandleRecievedMemoryWarning);
    m_appDelegateLoudspeaker = loudspeaker;
    world.lowMemory.Subscribe(this, &Bootstrap::HandlePlatformLowMemory);
    world.backPressed.Subscribe(this, &Bootstrap::HandlePlatformBackPressed);
}

void Bootstrap::InitDeviceSettingsManager()
{
    m_deviceSettingsManager =
        CreateManagerObject("DeviceSettingsManager")->AddComponent<DeviceSettingsManager>();
}

void Bootstrap::InitCoreUI()
{
    if (Hooks().initCoreUI)
        m_coreUI = Hooks().initCoreUI(*this);
}

void Bootstrap::InitInput()
{
    // Without an input interface no gate is made, and m_inputController stays empty.
    if (!m_inputInterface)
        return;
    engine::World& world = gameObject().GetWorld();
    engine::GameObject* object = world.CreateGameObject("VXInputController");
    auto* gate = object->AddComponent<VXInputController>();
    gate->Initialise(m_inputInterface);
    world.DontDestroyOnLoad(object);
    m_inputController = gate;
}

void Bootstrap::InitNetworkManager()
{
    m_networkSettingsManager =
        std::make_unique<NetworkSettingsManager>(m_coreUIInterface, std::make_unique<NetworkSettings>());
}

// Separate from construction, which InitCore does so that the object can be registered; by now
// Nexum::Core() is ready for use.
void Bootstrap::InitLocalPushNotification()
{
    if (m_localPushNotification)
        m_localPushNotification->Initialise();
}

void Bootstrap::InitAnalytics()
{
    if (Hooks().initAnalytics)
        Hooks().initAnalytics(*this);
}

void Bootstrap::InitAudio()
{
    if (Hooks().initAudio)
        Hooks().initAudio(*this);
}

void Bootstrap::InitHaptics()
{
    if (Hooks().initHaptics)
        Hooks().initHaptics(*this);
}

// Activates in list order, once the services exist, so code triggered by activation can use them.
// Entries whose object is gone are skipped.
void Bootstrap::InitSceneExecutionOrder()
{
    for (const auto& entry : m_sceneExecutionOrder)
        if (engine::GameObject* object = entry.Get())
            object->SetActive(true);
}

void Bootstrap::Start()
{
    if (IsLiveInstance())
        AskAndroidPermissions();
}

void Bootstrap::AskAndroidPermissions()
{
    DeviceSettingsManager* device = m_deviceSettingsManager.Get();
    // The mark is written only when the permission is found missing. A run without device
    // settings, or with the permission granted, leaves it at 0, and the next run checks again.
    if (engine::PlayerPrefs::GetInt(PERMISSIONS_ASKED_KEY, 0) != 0 || !device ||
        device->GetDeviceSettings().IsStoragePermissionGranted())
        return;
    engine::PlayerPrefs::SetInt(PERMISSIONS_ASKED_KEY, 1);
    // No platform in this build has a runtime permission dialog; the mark above keeps the
    // request to once per installation when one does.
    Debugger::Warning(std::string("storage permission ") + STORAGE_PERMISSION + " is not granted");
}

void Bootstrap::OnApplicationPause(bool pause)
{
    if (!IsLiveInstance())
        return;
    Debugger::Log(pause ? "application paused" : "application resumed",
                  Debugger::FindSystemIndex(Debugger::ENGINE_SYSTEM));
    if (m_analyticsLifecycle)
        m_analyticsLifecycle->AppSuspendHasBegun(pause);
    // On pause, the high-priority handlers, use statistics and analytics all run before Save, so
    // what they put in the store is written with it. Low-priority handlers run after it, and their
    // changes wait for a later save. On resume, the flush and the save are skipped.
    CoreEvents::SendHighPriorityOnApplicationPauseEvent(pause);
    if (m_useStatsManager)
        m_useStatsManager->DoOnApplicationPause(pause);
    if (pause && m_analyticsLifecycle)
        m_analyticsLifecycle->HandlerFlushSession();
    if (m_analyticsLifecycle)
        m_analyticsLifecycle->ManagerDoOnApplicationPause(pause);
    if (pause && m_saveDataManager)
        m_saveDataManager->Save();
    if (m_localPushNotification)
        m_localPushNotification->DoOnApplicationPause(pause);
    CoreEvents::SendLowPriorityOnApplicationPauseEvent(pause);
}

void Bootstrap::OnApplicationQuit()
{
    if (!IsLiveInstance())
        return;
    Debugger::Log("application quitting", Debugger::FindSystemIndex(Debugger::ENGINE_SYSTEM));
    if (m_analyticsLifecycle)
        m_analyticsLifecycle->AppSuspendHasBegun(true);
    // Handlers with values to store must use this tier, since Save follows directly.
    CoreEvents::SendHighPriorityOnApplicationQuitEvent();
    if (m_saveDataManager)
        m_saveDataManager->Save();
    if (m_analyticsLifecycle)
    {
        m_analyticsLifecycle->HandlerFlushSession();
        m_analyticsLifecycle->ManagerFlushSession();
    }
    CoreEvents::SendLowPriorityOnApplicationQuitEvent();
}

void Bootstrap::HandleRecievedMemoryWarning()
{
    engine::Resources::UnloadUnusedAssets();
}

void Bootstrap::HandlePlatformBackPressed()
{
    CoreEvents::SendSystemBackPressedEvent();
}

void Bootstrap::HandlePlatformLowMemory()
{
    if (AppDelegateLoudspeaker* loudspeaker = m_appDelegateLoudspeaker.Get())
        loudspeaker->ReceivedMemoryWarning();
}

void Bootstrap::OnDestroy()
{
    // Handles may already read as empty while the world tears down; the flag does not.
    if (!m_isLive)
        return;
    m_isLive = false;
    // The empty lambda is a different callable from the subscribed one, so removal relies on
    // delegates matching by the `this` pointer.
    CoreEvents::newPlayRecorded.Unsubscribe(engine::Delegate<void()>::FromCallable(this, [] {}));
    if (AppDelegateLoudspeaker* loudspeaker = m_appDelegateLoudspeaker.Get())
        loudspeaker->MemoryWarning.Unsubscribe(this, &Bootstrap::HandleRecievedMemoryWarning);
    // The world events were subscribed during AwakeOnce, so m_started tells whether there is
    // anything to remove.
    if (m_started)
    {
        gameObject().GetWorld().lowMemory.Unsubscribe(this, &Bootstrap::HandlePlatformLowMemory);
        gameObject().GetWorld().backPressed.Unsubscribe(this, &Bootstrap::HandlePlatformBackPressed);
    }
    // Records still held by analytics must reach the save store while it is registered.
    if (m_analyticsLifecycle)
        m_analyticsLifecycle->StoreBeforeShutdown();
    // The facade points into what this component owns; it must let go first.
    Nexum::Reset();
    // Cleared before the kept services go, as one of them may own the lifecycle object.
    m_analyticsLifecycle = nullptr;
    // Popping from the back releases the newest service first; the order in which a vector
    // destroys its own elements is not something to rely on.
    while (!m_keptAlive.empty())
        m_keptAlive.pop_back();
    // Closed after the services are released, so their destructors can still log.
    Debugger::CloseFileStream();
    if (s_instance->Get() == this)
        s_instance->Reset();
}

}  // namespace VXCore
