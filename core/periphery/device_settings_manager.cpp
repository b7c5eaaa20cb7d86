/*
 * Splits a locale text into a lower-case language and an upper-case region, and keeps the member
 * defaults when the text names no language.
 */
#include "core/periphery/device_settings_manager.h"

#include <cctype>
#include <cstdlib>

#include "engine/platform/application.h"

namespace VXCore
{
DeviceSettings::DeviceSettings() : DeviceSettings(ProcessLocale()) {}

DeviceSettings::DeviceSettings(const std::string& locale)
{
    // "ll_RR.codeset@modifier": the language before '_', the region up to '.' or '@'.
    std::string text = locale.substr(0, locale.find_first_of(".@"));
    // The codeset is already cut off, so "C.UTF-8" also ends here and keeps "en" and "US".
    if (text.empty() || text == "C" || text == "POSIX")
        return;
    const size_t separator = text.find_first_of("_-");
    std::string language = text.substr(0, separator);
    // "fr_CA.UTF-8" gives "fr" and "CA"; plain "fr" gives an empty region, which replaces the
    // default "US".
    std::string region = separator == std::string::npos ? std::string() : text.substr(separator + 1);
    for (char& c : language)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : region)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (language.empty())
        return;
    m_languageCode = language;
    m_region = region;
}

bool DeviceSettings::IsStoragePermissionGranted() const
{
    return engine::Application::platform() != engine::RuntimePlatform::Android;
}

std::string DeviceSettings::ProcessLocale()
{
    // The first variable that is set and not empty wins, so LC_ALL overrides LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value)
            return value;
    return std::string();
}

}  // namespace VXCore
