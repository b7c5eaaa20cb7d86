#pragma once
// Temporary AWS credentials for an unauthenticated identity of a Cognito identity pool.
//
// GetId (once; the identity id is cached and can be restored from a save) then
// GetCredentialsForIdentity, both unsigned JSON 1.1 calls. Credentials are cached and fetched
// again when they are within `refreshMarginSeconds` of expiring; concurrent requests share one
// fetch. If a refresh fails while the old credentials have not yet expired, those are still
// handed out.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/cloud/credentials_source.h"
#include "analytics/cloud/detail/cloud_http.h"
#include "engine/net/http_client.h"

namespace VXAnalytics::Cloud
{

// Where the pool lives and how eagerly to refresh.
struct CognitoSettings
{
    std::string region = "us-west-2";
    std::string identityPoolId;  // "region:uuid", at most 55 characters
    std::string endpoint;        // empty: https://cognito-identity.{region}.amazonaws.com/
    std::string identityId;      // a saved identity id to reuse; empty to ask GetId first
    double refreshMarginSeconds = 300.0;
    double timeoutSeconds = 15.0;
};

// Main thread only. Holds a reference to the HTTP client, which must outlive it; answers still in
// flight when it is destroyed are ignored. Not copyable (in-flight calls refer to it).
class CognitoCredentials final : public ICredentialsSource
{
public:
    // `clock` gives epoch seconds (tests move it); empty means the system clock.
    CognitoCredentials(engine::HttpClient& http, CognitoSettings settings, Detail::EpochClock clock = {});
    ~CognitoCredentials() override;
    CognitoCredentials(const CognitoCredentials&) = delete;
    CognitoCredentials& operator=(const CognitoCredentials&) = delete;

    std::optional<AwsCredentials> CurrentCredentials() const override;
    void GetCredentials(CredentialsCallback done) override;
    void InvalidateCredentials() override;

    // The identity id in use (empty until GetId answered or one was restored); save it to keep
    // the same identity across launches.
    const std::string& IdentityId() const { return m_identityId; }

    // Whether a fetch is under way.
    bool Fetching() const { return !m_waiting.empty(); }

    // True for a pool id of the documented form ("[\w-]+:[0-9a-f-]+", at most 55 characters).
    static bool IsValidIdentityPoolId(std::string_view id);

private:
    void StartFetch();
    void RequestCredentials();
    void Post(std::string target, std::string body, std::function<void(const engine::HttpResponse&)> handle);
    void OnGetId(const engine::HttpResponse& response);
    void OnCredentials(const engine::HttpResponse& response);
    void Finish(CloudError error);
    CloudError Redacted(CloudError error) const;

    CognitoSettings m_settings;
    Detail::EpochClock m_clock;
    std::string m_endpoint;
    std::string m_identityId;
    std::optional<AwsCredentials> m_credentials;
    std::vector<CredentialsCallback> m_waiting;  // non-empty exactly while a fetch runs
    engine::HttpRequestScope m_scope;            // last: its callbacks use the members above
};

}  // namespace VXAnalytics::Cloud
