// Start-up switches of the debug log's channels: one setting per log system, kept in an
// editor-made asset and handed to the start-up component through CoreDebuggingInterface.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "engine/content/fwd.h"

namespace VXCore::Debugging
{
// One channel switch: a log-system value and whether it starts enabled.
class DebuggerSetting
{
public:
    DebuggerSetting() = default;
    DebuggerSetting(int debugSystem, bool isEnabled) : m_debugSystem(debugSystem), m_isEnabled(isEnabled) {}

    int DebugSystem() const { return m_debugSystem; }
    bool IsEnabled() const { return m_isEnabled; }
    void SetEnabled(bool enabled) { m_isEnabled = enabled; }
    // The log system's registered name (see Debugger::RegisterSystemNames); the number as text
    // when it has none.
    std::string SystemName() const;
    DebuggerSetting Clone() const { return *this; }

    // Content fields: m_debugSystem, m_isEnabled.
    static void Reflect(engine::TypeBuilder<DebuggerSetting>& b);

private:
    int m_debugSystem = 0;
    bool m_isEnabled = false;
};

// The settings asset. Built without arguments it lists every registered log system (count
// sentinel included), all off, sorted by name.
class DebuggerSettingsScriptable : public engine::DataAsset
{
public:
    // Every new default setting starts with this switch.
    static constexpr bool DEFAULT_SETTINGS = false;

    DebuggerSettingsScriptable();
    explicit DebuggerSettingsScriptable(std::vector<DebuggerSetting> settings)
        : m_debuggerSettings(std::move(settings))
    {
    }

    const std::vector<DebuggerSetting>& DebuggerSettings() const { return m_debuggerSettings; }
    std::vector<DebuggerSetting>& DebuggerSettings() { return m_debuggerSettings; }
    void SetAllEnabled(bool value);

    // Content field: m_debuggerSettings (a list of {"m_debugSystem": n, "m_isEnabled": b}).
    static void Reflect(engine::TypeBuilder<DebuggerSettingsScriptable>& b);

private:
    std::vector<DebuggerSetting> m_debuggerSettings;
};

// The start-up component's debugging configuration.
class CoreDebuggingInterface : public engine::DataAsset
{
public:
    std::shared_ptr<DebuggerSettingsScriptable> GetDebuggerSettingsScriptable() const
    {
        return m_debuggerSettingsScriptable;
    }
    void SetDebuggerSettingsScriptable(std::shared_ptr<DebuggerSettingsScriptable> settings)
    {
        m_debuggerSettingsScriptable = std::move(settings);
    }

    // Content field: m_debuggerSettingsScriptable (a resource path).
    static void Reflect(engine::TypeBuilder<CoreDebuggingInterface>& b);

private:
    std::shared_ptr<DebuggerSettingsScriptable> m_debuggerSettingsScriptable;
};

// Registers the debug log's data-asset and record types with the engine (idempotent).
void RegisterDebuggingTypes();

}  // namespace VXCore::Debugging
