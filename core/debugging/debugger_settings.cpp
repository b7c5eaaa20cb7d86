/*
 * Turns the registered log-system names into a list of channel switches and tells the engine's
 * type registry which fields of the settings classes are content. The names are read when a
 * default settings asset is built and again whenever SystemName runs, so RegisterSystemNames has
 * to come first; a default asset built earlier has an empty list.
 */
#include "core/debugging/debugger_settings.h"

#include <algorithm>

#include "core/debugging/assert_manager.h"
#include "core/debugging/debugger.h"
#include "engine/content/type_registry.h"

namespace VXCore::Debugging
{
std::string DebuggerSetting::SystemName() const
{
    const auto& names = Debugger::GetRegisteredSystemNames();
    // With three names registered, 2 gives the third name, while 3 and -1 come back as "3" and
    // "-1".
    if (m_debugSystem >= 0 && static_cast<size_t>(m_debugSystem) < names.size())
        return names[static_cast<size_t>(m_debugSystem)];
    return std::to_string(m_debugSystem);
}

void DebuggerSetting::Reflect(engine::TypeBuilder<DebuggerSetting>& b)
{
    b.Field("m_debugSystem", &DebuggerSetting::m_debugSystem)
        .Field("m_isEnabled", &DebuggerSetting::m_isEnabled);
}

DebuggerSettingsScriptable::DebuggerSettingsScriptable()
{
    const auto& names = Debugger::GetRegisteredSystemNames();
    for (size_t i = 0; i < names.size(); ++i)
        m_debuggerSettings.emplace_back(static_cast<int>(i), DEFAULT_SETTINGS);
    // Once sorted, a setting's place in the list is no longer its system number, so callers must
    // read DebugSystem(); equal names stay in number order.
    std::stable_sort(m_debuggerSettings.begin(), m_debuggerSettings.end(),
                     [](const DebuggerSetting& a, const DebuggerSetting& b)
                     { return a.SystemName() < b.SystemName(); });
}

void DebuggerSettingsScriptable::SetAllEnabled(bool value)
{
    for (DebuggerSetting& setting : m_debuggerSettings)
        setting.SetEnabled(value);
}

void DebuggerSettingsScriptable::Reflect(engine::TypeBuilder<DebuggerSettingsScriptable>& b)
{
    b.Field("m_debuggerSettings", &DebuggerSettingsScriptable::m_debuggerSettings);
}

void CoreDebuggingInterface::Reflect(engine::TypeBuilder<CoreDebuggingInterface>& b)
{
    b.Field("m_debuggerSettingsScriptable", &CoreDebuggingInterface::m_debuggerSettingsScriptable);
}

void RegisterDebuggingTypes()
{
    auto& registry = engine::TypeRegistry::Instance();
    registry.RegisterRecord<DebuggerSetting>("DebuggerSetting");
    registry.RegisterDataAsset<DebuggerSettingsScriptable>("DebuggerSettingsScriptable");
    registry.RegisterDataAsset<CoreDebuggingInterface>("CoreDebuggingInterface");
    registry.RegisterComponent<AssertManager>("AssertManager");
}

}  // namespace VXCore::Debugging
