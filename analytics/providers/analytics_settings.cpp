/*
 * Builds the analytics settings in layers: the struct's defaults, then a JSON file, then
 * environment variables, then a check of the endpoint URLs. One table pairs each file key with its
 * variable and target field, so the file pass and the environment pass walk the same rows and the
 * later one overwrites the earlier. A file that cannot be used is logged and leaves the defaults
 * standing. The only state shared between loads is the flag that limits the warning about file
 * permissions to one per run.
 */
#include "analytics/providers/analytics_settings.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/utils/json_serializer.h"
#include "engine/net/http_client.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"

namespace VXAnalytics::Analytics
{
namespace
{
struct Entry
{
    const char* key;  // file key
    const char* env;  // environment variable
    std::string AnalyticsSettings::*field;
};

// ReadFile and Load both walk this table, so a new text setting needs one row here, plus one in
// ENDPOINTS if it is a URL to be checked. recordLogPath has no row, which is why a file cannot set
// it.
constexpr Entry ENTRIES[] = {
    {"kinesis_stream", "GUARDLINE_KINESIS_STREAM", &AnalyticsSettings::streamName},
    {"kinesis_region", "GUARDLINE_KINESIS_REGION", &AnalyticsSettings::region},
    {"cognito_identity_pool", "GUARDLINE_COGNITO_IDENTITY_POOL", &AnalyticsSettings::identityPoolId},
    {"analytics_https_endpoint", "GUARDLINE_ANALYTICS_HTTPS_ENDPOINT", &AnalyticsSettings::httpsEndpoint},
    {"kinesis_endpoint", "GUARDLINE_KINESIS_ENDPOINT", &AnalyticsSettings::kinesisEndpoint},
    {"cognito_endpoint", "GUARDLINE_COGNITO_ENDPOINT", &AnalyticsSettings::cognitoEndpoint},
    {"ga_game_key", "GUARDLINE_GA_GAME_KEY", &AnalyticsSettings::gaGameKey},
    {"ga_secret_key", "GUARDLINE_GA_SECRET_KEY", &AnalyticsSettings::gaSecretKey},
    {"ga_url", "GUARDLINE_GA_URL", &AnalyticsSettings::gaUrl},
    {"facebook_app_id", "GUARDLINE_FACEBOOK_APP_ID", &AnalyticsSettings::facebookAppId},
    {"facebook_client_token", "GUARDLINE_FACEBOOK_CLIENT_TOKEN", &AnalyticsSettings::facebookClientToken},
    {"facebook_url", "GUARDLINE_FACEBOOK_URL", &AnalyticsSettings::facebookUrl},
};

// A settings file that holds a secret should be the user's alone; says so once per run.
void WarnIfShared(const std::string& filePath, const AnalyticsSettings& settings)
{
    // Worlds on several threads may load their settings at once.
    static std::atomic<bool> s_warned{false};
    if (s_warned.load(std::memory_order_relaxed) ||
        (settings.gaSecretKey.empty() && settings.facebookClientToken.empty()))
        return;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::perms perms = fs::status(filePath, ec).permissions();
    constexpr fs::perms SHARED =
        fs::perms::group_read | fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
    // A failed status call reports unknown permissions, whose bits would all look set, so ec is
    // tested first. Mode 0640 leaves group_read after the mask and warns, while 0600 leaves
    // nothing.
    if (ec || (perms & SHARED) == fs::perms::none)
        return;
    // Several threads can get past the first test together; the exchange lets just one of them
    // log.
    if (s_warned.exchange(true))
        return;
    engine::Log::Warning("analytics settings: " + filePath +
                         " holds secrets but other users can read or change it; make it private (chmod 600)");
}

// An endpoint that is neither https nor plain http to a loopback address switches its service
// off, with one message naming the setting; the records of a data stream that is off go to the
// local store.
struct EndpointRule
{
    const char* key;
    const char* env;
    std::string AnalyticsSettings::*field;
    const char* service;
};

constexpr EndpointRule ENDPOINTS[] = {
    {"analytics_https_endpoint", "GUARDLINE_ANALYTICS_HTTPS_ENDPOINT", &AnalyticsSettings::httpsEndpoint,
     "the suspend-time fallback post"},
    {"kinesis_endpoint", "GUARDLINE_KINESIS_ENDPOINT", &AnalyticsSettings::kinesisEndpoint,
     "the data stream"},
    {"cognito_endpoint", "GUARDLINE_COGNITO_ENDPOINT", &AnalyticsSettings::cognitoEndpoint,
     "the data stream"},
    {"ga_url", "GUARDLINE_GA_URL", &AnalyticsSettings::gaUrl, "GameAnalytics"},
    {"facebook_url", "GUARDLINE_FACEBOOK_URL", &AnalyticsSettings::facebookUrl, "Facebook"},
};

void CheckEndpoints(AnalyticsSettings& settings)
{
    for (const EndpointRule& rule : ENDPOINTS)
    {
        std::string& url = settings.*rule.field;
        if (url.empty())
            continue;
        const std::string why = engine::CheckUrl(url);
        if (why.empty())
            continue;
        engine::Log::Warning(std::string("analytics settings: \"") + rule.key + "\" (" + rule.env +
                             "): " + why + "; " + rule.service + " is off");
        // An empty gaUrl makes GameAnalyticsEnabled() false, and an empty facebookUrl does the
        // same for FacebookEnabled(), so clearing the URL is enough for those two.
        url.clear();
        // The stream's endpoints fall back to the public ones when empty: switch the stream
        // itself off instead.
        if (rule.field == &AnalyticsSettings::kinesisEndpoint ||
            rule.field == &AnalyticsSettings::cognitoEndpoint)
            settings.identityPoolId.clear();
    }
}

void ReadFile(const std::string& filePath, AnalyticsSettings& settings)
{
    std::error_code ec;
    if (!std::filesystem::exists(filePath, ec))
        return;
    const auto size = std::filesystem::file_size(filePath, ec);
    // The limit is inclusive: 65536 bytes are read, 65537 are refused before the text is loaded.
    if (ec || size > AnalyticsSettings::MAX_FILE_BYTES)
    {
        engine::Log::Warning("analytics settings: " + filePath +
                             " is unreadable or too large; using defaults");
        return;
    }
    std::ifstream in(filePath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof())
    {
        engine::Log::Warning("analytics settings: cannot read " + filePath + "; using defaults");
        return;
    }
    bool success = false;
    const VXCore::Utils::Value root = VXCore::Utils::JsonSerializer::JsonDecode(text.str(), success);
    if (!success || !root.IsMap())
    {
        engine::Log::Warning("analytics settings: " + filePath + " is not a JSON object; using defaults");
        return;
    }
    // Each key stands alone: a missing one keeps its default, a wrongly typed one costs only
    // itself, and an empty string replaces the default, so an empty "kinesis_region" makes
    // StreamEnabled() false.
    for (const Entry& entry : ENTRIES)
    {
        const VXCore::Utils::Value* value = root.Find(entry.key);
        if (value == nullptr)
            continue;
        if (const std::string* textValue = value->AsString())
            settings.*entry.field = *textValue;
        else
            engine::Log::Warning(std::string("analytics settings: ") + filePath + ": \"" + entry.key +
                                 "\" is not a string; ignored");
    }
    // Runs before the environment is applied, so secrets that come only from variables do not
    // raise the warning about the file.
    WarnIfShared(filePath, settings);
}
}  // namespace

// A variable set to nothing gives an optional holding an empty string, not nullopt, which lets
// Load blank a default. The text is copied because a later change of the environment may
// invalidate getenv's pointer.
std::optional<std::string> AnalyticsSettings::ProcessEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

AnalyticsSettings AnalyticsSettings::Load(const std::string& filePath, const Environment& environment)
{
    AnalyticsSettings settings;
    if (!filePath.empty())
        ReadFile(filePath, settings);
    // Calling an empty std::function would throw; passing one leaves the environment out.
    if (environment)
    {
        for (const Entry& entry : ENTRIES)
            if (std::optional<std::string> value = environment(entry.env))
                settings.*entry.field = *value;
        if (std::optional<std::string> value = environment(RECORD_LOG_VARIABLE))
            settings.recordLogPath = *value;
    }
    // Checked only after both sources, so a bad URL in the file does no harm when a variable has
    // replaced it with a good one.
    CheckEndpoints(settings);
    return settings;
}

AnalyticsSettings AnalyticsSettings::LoadFromDataFolder()
{
    const std::string& folder = engine::Application::persistentDataPath();
    // Without a data folder the path stays empty and Load skips the file; joining an empty folder
    // would instead name a file in the working directory.
    return Load(folder.empty() ? std::string() : (std::filesystem::path(folder) / SETTINGS_FILE).string());
}

}  // namespace VXAnalytics::Analytics
