#pragma once
// What the platform tells analytics records about the application, the session and the device.
// On a platform that lacks a fact, a neutral value of the same type stands in (see each call).

#include <cstdint>
#include <string>

namespace VXAnalytics::Analytics
{

// Device and application facts for record envelopes and the player-created record. Every call
// is cheap after its first (values are read once per process) and thread-safe.
class PlatformInfo
{
public:
    // The build's company and product names.
    static constexpr const char* COMPANY_NAME = "Vorlix";
    static constexpr const char* PRODUCT_NAME = "Guardline";
    // What the platform answers when it has no unique device identifier.
    static constexpr const char* NO_DEVICE_IDENTIFIER = "n/a";

    // A 64-bit identifier of this application session, drawn once per process, in [0, 10^15)
    // so that the record JSON writer keeps every digit.
    static int64_t SessionId();
    // The platform's unique device identifier (the machine id), or "n/a".
    static const std::string& DeviceUniqueIdentifier();
    // Device model text ("unknown" when the platform does not say).
    static const std::string& DeviceModel();
    // Operating-system text, e.g. "Linux 6.1.0 x86_64".
    static const std::string& OperatingSystem();
    // Processor description ("unknown" when the platform does not say).
    static const std::string& ProcessorType();
    // System memory in megabytes (0 when unknown).
    static int32_t SystemMemorySize();
    // Milliseconds since 1970-01-01 00:00 UTC, truncated.
    static int64_t EpochMilliseconds();
    // Whole hours of (local time minus UTC) now, truncated toward zero.
    static int32_t TimezoneOffsetHours();
};

}  // namespace VXAnalytics::Analytics
