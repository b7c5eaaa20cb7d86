// Device settings: language code and region from the process locale, and the storage permission
// test (always granted off Android). The manager is a component on the persistent object
// "DeviceSettingsManager" created at start-up; its settings object is a plain value.
#pragma once

#include <string>

#include "engine/scene/component.h"

namespace VXCore
{
// What the device says about itself.
class DeviceSettings
{
public:
    // Reads the locale from the environment (LC_ALL, LC_MESSAGES, LANG), e.g. "fr_CA.UTF-8".
    DeviceSettings();
    // From an explicit locale text; "C", "POSIX" and empty read as English, United States.
    explicit DeviceSettings(const std::string& locale);

    // ISO 639-1 language code in lower case ("en").
    const std::string& GetLanguageCode() const { return m_languageCode; }
    // ISO 3166 region in upper case ("US"); empty when the locale names none.
    const std::string& GetRegion() const { return m_region; }
    // Whether the app may write shared storage: true on every platform but Android.
    bool IsStoragePermissionGranted() const;

    // The locale text the process runs under.
    static std::string ProcessLocale();

private:
    std::string m_languageCode = "en";
    std::string m_region = "US";
};

class DeviceSettingsManager : public engine::Component
{
public:
    const DeviceSettings& GetDeviceSettings() const { return m_deviceSettings; }
    // Replaces the settings (tests, or a host that knows better).
    void SetDeviceSettings(DeviceSettings settings) { m_deviceSettings = std::move(settings); }

private:
    DeviceSettings m_deviceSettings;
};

}  // namespace VXCore
