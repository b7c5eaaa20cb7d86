/*
 * Ties the names used in scenes and assets to C++ classes and members. Each Reflect pairs a
 * content name with a member pointer, and RegisterCoreTypes gives the registry the name of each
 * class. The strings are keys of saved content, so a member may be renamed in C++ as long as its
 * string stays the same.
 */
#include "core/services/core_types.h"

#include "core/debugging/debugger_settings.h"
#include "core/periphery/app_delegate_loudspeaker.h"
#include "core/periphery/device_settings_manager.h"
#include "core/save_data/save_data_interface.h"
#include "core/services/bootstrap.h"
#include "core/services/core_interfaces.h"
#include "core/services/vx_input_controller.h"
#include "engine/content/resources.h"
#include "engine/content/type_registry.h"

namespace VXCore
{
void CoreInputInterface::Reflect(engine::TypeBuilder<CoreInputInterface>& b)
{
    // A new setting needs an entry here as well as a member, or content has no name by which to
    // set it.
    b.Field("m_maxFingerCount", &CoreInputInterface::m_maxFingerCount)
        .Field("m_stopInputDuringAds", &CoreInputInterface::m_stopInputDuringAds)
        .Field("m_popUpsToStopInput", &CoreInputInterface::m_popUpsToStopInput);
}

void CoreUIInterface::Reflect(engine::TypeBuilder<CoreUIInterface>& b)
{
    b.Field("m_prefabDebugMenu", &CoreUIInterface::m_prefabDebugMenu)
        .Field("m_prefabInfoPopUp", &CoreUIInterface::m_prefabInfoPopUp)
        .Field("m_prefabForceConnectionPopUp", &CoreUIInterface::m_prefabForceConnectionPopUp)
        .Field("m_canvas", &CoreUIInterface::m_canvas);
}

void Bootstrap::Reflect(engine::TypeBuilder<Bootstrap>& b)
{
    // The last entry binds a method instead of a field, so it can be referred to by name; its
    // exact spelling is part of the key.
    b.Field("m_coreUIInterface", &Bootstrap::m_coreUIInterface)
        .Field("m_coreDebuggingInterface", &Bootstrap::m_coreDebuggingInterface)
        .Field("m_inputInterface", &Bootstrap::m_inputInterface)
        .Field("m_saveDataInterface", &Bootstrap::m_saveDataInterface)
        .Field("m_audioInterface", &Bootstrap::m_audioInterface)
        .Field("m_sceneExecutionOrder", &Bootstrap::m_sceneExecutionOrder)
        .Binding("HandleRecievedMemoryWarning", &Bootstrap::HandleRecievedMemoryWarning);
}

void RegisterCoreTypes()
{
    // The debug log's types are registered by their own function, so they are not repeated in the
    // list below.
    Debugging::RegisterDebuggingTypes();
    auto& registry = engine::TypeRegistry::Instance();
    // Configuration classes go through RegisterDataAsset and classes attached to scene objects
    // through RegisterComponent.
    registry.RegisterDataAsset<SaveData::SaveDataInterface>("SaveDataInterface");
    registry.RegisterDataAsset<CoreInputInterface>("CoreInputInterface");
    registry.RegisterDataAsset<CoreUIInterface>("CoreUIInterface");
    registry.RegisterComponent<Bootstrap>("Bootstrap");
    registry.RegisterComponent<VXInputController>("VXInputController");
    registry.RegisterComponent<DeviceSettingsManager>("DeviceSettingsManager");
    registry.RegisterComponent<AppDelegateLoudspeaker>("AppDelegateLoudspeaker");
}

}  // namespace VXCore
