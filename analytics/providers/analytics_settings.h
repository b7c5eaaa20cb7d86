#pragma once
// Deployment settings of the analytics services: the data stream and its identity pool, the
// HTTPS fallback endpoint, and the GameAnalytics and Facebook keys.
//
// Read from "analytics_settings.json" in the data folder, then overridden by environment
// variables (a variable that is set wins, even when empty):
//   GUARDLINE_KINESIS_STREAM, GUARDLINE_KINESIS_REGION, GUARDLINE_COGNITO_IDENTITY_POOL,
//   GUARDLINE_ANALYTICS_HTTPS_ENDPOINT, GUARDLINE_KINESIS_ENDPOINT, GUARDLINE_COGNITO_ENDPOINT,
//   GUARDLINE_GA_GAME_KEY, GUARDLINE_GA_SECRET_KEY, GUARDLINE_GA_URL,
//   GUARDLINE_FACEBOOK_APP_ID, GUARDLINE_FACEBOOK_CLIENT_TOKEN, GUARDLINE_FACEBOOK_URL.
// File keys are the same names in lower case without the prefix ("kinesis_stream", ...).
// An empty value switches its service off (records then go to the local event store). Secrets
// (the GameAnalytics secret key, the Facebook client token) are never logged.
// GUARDLINE_ANALYTICS_RECORD_LOG (environment only) names a file to which the data-stream
// provider appends one line per record it takes, for checking from outside what the game made.

#include <functional>
#include <optional>
#include <string>

namespace VXAnalytics::Analytics
{

struct AnalyticsSettings
{
    // Name of the settings file in the data folder.
    static constexpr const char* SETTINGS_FILE = "analytics_settings.json";
    // Largest settings file read; anything longer is refused as not ours.
    static constexpr std::size_t MAX_FILE_BYTES = 64u * 1024u;

    std::string streamName = "vorlix-prototype-datastream";
    std::string region = "us-west-2";  // of the identity pool and the stream
    std::string identityPoolId;        // "region:uuid"; empty: stream off
    std::string httpsEndpoint;         // suspend-time fallback; empty: off
    std::string kinesisEndpoint;       // empty: the region's public endpoint
    std::string cognitoEndpoint;       // empty: the region's public endpoint
    std::string gaGameKey;             // empty: GameAnalytics off
    std::string gaSecretKey;           // a secret
    std::string gaUrl = "https://api.gameanalytics.com";
    std::string facebookAppId;        // empty: Facebook off
    std::string facebookClientToken;  // a secret
    std::string facebookUrl = "https://graph.facebook.com";
    std::string recordLogPath;  // empty: no record log
    // Pause before shard discovery is tried again after a failure, doubling up to the maximum
    // (seconds; set in code, not read from the file or the environment).
    double discoveryRetrySeconds = 5.0;
    double discoveryRetryMaxSeconds = 300.0;

    // The environment variable of recordLogPath.
    static constexpr const char* RECORD_LOG_VARIABLE = "GUARDLINE_ANALYTICS_RECORD_LOG";

    bool StreamEnabled() const { return !streamName.empty() && !region.empty() && !identityPoolId.empty(); }
    bool GameAnalyticsEnabled() const { return !gaGameKey.empty() && !gaSecretKey.empty() && !gaUrl.empty(); }
    bool FacebookEnabled() const
    {
        return !facebookAppId.empty() && !facebookClientToken.empty() && !facebookUrl.empty();
    }

    // Looks up an environment variable; nullopt when it is not set.
    using Environment = std::function<std::optional<std::string>(const char* name)>;
    // The process environment.
    static std::optional<std::string> ProcessEnvironment(const char* name);

    // Defaults, then the file at `filePath` (missing: fine; unreadable or malformed: logged,
    // skipped), then the environment. Every endpoint is then checked: one that is neither https
    // nor plain http to a loopback address switches its service off with one warning naming the
    // setting (a bad stream or identity endpoint switches the stream off). A file holding secrets
    // that other users can read or change is warned about once.
    static AnalyticsSettings Load(const std::string& filePath,
                                  const Environment& environment = ProcessEnvironment);
    // Load() of SETTINGS_FILE in the application's data folder.
    static AnalyticsSettings LoadFromDataFolder();
};

}  // namespace VXAnalytics::Analytics
