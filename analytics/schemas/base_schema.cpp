/*
 * Fills analytics records with their common fields and turns them into maps or JSON. Construction
 * writes the facts that stay fixed, among them the device identity, which is read from the save
 * store or else derived and stored there. Each conversion first runs the virtual
 * ApplySpecialParams, so type, submission time and, for open records, the shared join id are
 * refreshed at every reading.
 */
#include "analytics/schemas/base_schema.h"

#include <cctype>
#include <random>

#include "analytics/schemas/platform_info.h"
#include "core/save_data/builtin_buckets.h"
#include "core/services/nexum.h"
#include "core/utils/json_serializer.h"
#include "engine/net/crypto.h"

namespace VXAnalytics::Analytics
{
namespace
{
using VXCore::Utils::Value;
using Types = AnalyticParameterTypes;

std::string Md5Upper(std::string_view text)
{
    std::string hex = engine::Md5Hex(text);
    for (char& c : hex)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}
}  // namespace

std::string VendorID::FromDeviceIdentifier(std::string_view deviceIdentifier)
{
    if (deviceIdentifier != PlatformInfo::NO_DEVICE_IDENTIFIER)
        return Md5Upper(deviceIdentifier);
    // No platform identifier: an identity unique enough per installation, fixed once stored.
    // Drawn from its own generator so that the game's seeded sequence is not disturbed.
    static thread_local std::mt19937 s_generator{std::random_device{}()};
    const double random = std::uniform_real_distribution<double>(0.0, 1.0)(s_generator);
    // The seed is the milliseconds followed by the random number with six decimals, so 0.25 adds
    // "0.250000" and two calls in one millisecond can still differ.
    const std::string seed = std::to_string(PlatformInfo::EpochMilliseconds()) + std::to_string(random);
    return std::string(FALLBACK_PREFIX) + Md5Upper(seed);
}

std::string VendorID::Get()
{
    VXCore::CoreAccess* core = VXCore::Nexum::Core();
    const bool saveStoreRunning = core != nullptr && core->GetSaveDataManager() != nullptr;
    if (saveStoreRunning)
    {
        // A stored identity wins over a derived one, which keeps it stable across runs; without
        // the store, a device with no identifier gets a new identity on each call.
        std::string stored = core->GetString(VXCore::SaveData::BucketDevice::VENDOR_ID, std::string());
        if (!stored.empty())
            return stored;
    }
    std::string identity = FromDeviceIdentifier(PlatformInfo::DeviceUniqueIdentifier());
    if (saveStoreRunning)
        core->SetString(VXCore::SaveData::BucketDevice::VENDOR_ID, identity);
    return identity;
}

BaseSchema::BaseSchema(std::string eventName) : m_eventName(std::move(eventName))
{
    // SetDictValue ignores a value whose type is not exactly the descriptor's, so a changed return
    // type in PlatformInfo would leave its field absent without an error.
    SetDictValue<Types::EventInfoCreated>(PlatformInfo::EpochMilliseconds());
    SetDictValue<Types::EventInfoTimezoneOffset>(PlatformInfo::TimezoneOffsetHours());
    SetDictValue<Types::AppSessionID>(PlatformInfo::SessionId());
    SetDictValue<Types::GameInfoID>(std::string(PlatformInfo::COMPANY_NAME) + "." +
                                    PlatformInfo::PRODUCT_NAME);
    SetDictValue<Types::GameVendorID>(VendorID::Get());
}

void BaseSchema::ApplySpecialParams()
{
    SetDictValue<Types::EventInfoType>(m_eventName);
    SetDictValue<Types::EventInfoSubmitted>(PlatformInfo::EpochMilliseconds());
}

const Value::Map& BaseSchema::GetDataDictionary()
{
    ApplySpecialParams();
    // The reference is to the record's own map, so later setters and readings change what the
    // caller sees.
    return m_dataDict;
}

Value BaseSchema::GetDataHastable()
{
    ApplySpecialParams();
    return Value(m_dataDict);
}

std::string BaseSchema::GetDataDictionaryAsJson()
{
    ApplySpecialParams();
    return VXCore::Utils::JsonSerializer::JsonEncode(Value(m_dataDict)).value_or(std::string());
}

void OpenSchema::SetAsNewInstance()
{
    static thread_local std::mt19937_64 s_generator{std::random_device{}()};
    const uint64_t high = s_generator();
    const uint64_t low = s_generator();
    unsigned char bytes[16];
    for (int i = 0; i < 8; ++i)
    {
        bytes[i] = static_cast<unsigned char>(high >> (56 - 8 * i));
        bytes[8 + i] = static_cast<unsigned char>(low >> (56 - 8 * i));
    }
    // Version 4, variant 1: a random GUID.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    // Clears the top two bits and sets them to 10, so 0xFF becomes 0xBF and this group starts with
    // 8, 9, a or b.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i)
    {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(HEX[bytes[i] >> 4]);
        text.push_back(HEX[bytes[i] & 0x0F]);
    }
    s_jointKey = std::move(text);
}

void OpenSchema::ApplySpecialParams()
{
    BaseSchema::ApplySpecialParams();
    // With no join id the field is not touched: a record not yet converted lacks it, and one
    // converted earlier keeps the id written then.
    if (const std::optional<std::string>& key = s_jointKey; key)
        SetDictValue<Types::EventJointID>(*key);
}

}  // namespace VXAnalytics::Analytics
