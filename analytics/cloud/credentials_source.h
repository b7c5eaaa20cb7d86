#pragma once
// Where the signed clients get their AWS credentials from.

#include <functional>
#include <optional>

#include "analytics/cloud/aws_sigv4.h"
#include "analytics/cloud/cloud_error.h"

namespace VXAnalytics::Cloud
{

// Credentials or the reason there are none.
struct CredentialsResult
{
    CloudError error;  // kind NO_CREDENTIALS (with the cause's code and retry flag) on failure
    AwsCredentials credentials;
};

// Called with the outcome of a credentials request, on the thread that polls the HTTP client.
using CredentialsCallback = std::function<void(const CredentialsResult&)>;

// Hands out credentials, fetching or refreshing them when needed. Used on the main thread only.
class ICredentialsSource
{
public:
    virtual ~ICredentialsSource() = default;

    // Credentials that can be used right now without a network call, or nullopt.
    virtual std::optional<AwsCredentials> CurrentCredentials() const = 0;

    // Obtains usable credentials and calls `done` from a later HttpClient::Poll (never inside
    // this call).
    virtual void GetCredentials(CredentialsCallback done) = 0;

    // Forgets cached credentials after a service rejected them (expired or unknown token).
    virtual void InvalidateCredentials() = 0;
};

// Fixed credentials (long-term keys, or tests). Never expires, cannot be invalidated.
class StaticCredentials final : public ICredentialsSource
{
public:
    // `post` defers a call to the next poll of the HTTP client the consumer uses
    // (engine::HttpClient::Post bound to that client).
    StaticCredentials(AwsCredentials credentials, std::function<void(std::function<void()>)> post)
        : m_credentials(std::move(credentials)), m_post(std::move(post))
    {
    }

    std::optional<AwsCredentials> CurrentCredentials() const override { return m_credentials; }

    void GetCredentials(CredentialsCallback done) override
    {
        CredentialsResult result;
        result.credentials = m_credentials;
        m_post([done = std::move(done), result = std::move(result)] { done(result); });
    }

    void InvalidateCredentials() override {}

private:
    AwsCredentials m_credentials;
    std::function<void(std::function<void()>)> m_post;
};

}  // namespace VXAnalytics::Cloud
