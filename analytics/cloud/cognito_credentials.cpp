// CognitoCredentials: GetId, GetCredentialsForIdentity, caching and refresh.

#include "analytics/cloud/cognito_credentials.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <utility>

#include "core/utils/value.h"

namespace VXAnalytics::Cloud
{

namespace
{

using VXCore::Utils::Value;

// Obtains temporary AWS credentials in up to two chained HTTP calls and shares each outcome among
// all callers waiting for it. GetCredentials answers from the cache or queues the callback; the
// first one queued starts a fetch, which asks for an identity id if none is known and then for
// credentials. Every path of a fetch must end in Finish, which empties the queue; a path that
// skipped it would leave the callers waiting and block later fetches. Callbacks from the HTTP
// client check a liveness token before they touch the object.
constexpr const char* TARGET_GET_ID = "AWSCognitoIdentityService.GetId";
constexpr const char* TARGET_GET_CREDENTIALS = "AWSCognitoIdentityService.GetCredentialsForIdentity";

CloudError NoCredentials(CloudError cause)
{
    // The caller sees one kind; the cause's code, status and retry flag tell it what happened.
    cause.kind = CloudErrorKind::NO_CREDENTIALS;
    return cause;
}

}  // namespace

bool CognitoCredentials::IsValidIdentityPoolId(std::string_view id)
{
    // A form such as "us-west-2:0a1b-2c" passes. An empty side, upper-case hex digits or a second
    // colon fail, the last because the loop behind the first colon does not accept one.
    const std::size_t colon = id.find(':');
    if (id.size() > 55 || colon == std::string_view::npos || colon == 0 || colon + 1 == id.size())
    {
        return false;
    }
    for (std::size_t i = 0; i < colon; ++i)
    {
        // The character functions need a value in unsigned char range; a negative char would be
        // undefined behaviour.
        const auto c = static_cast<unsigned char>(id[i]);
        if (!(std::isalnum(c) || c == '_' || c == '-'))
        {
            return false;
        }
    }
    for (std::size_t i = colon + 1; i < id.size(); ++i)
    {
        const char c = id[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-'))
        {
            return false;
        }
    }
    return true;
}

CognitoCredentials::CognitoCredentials(engine::HttpClient& http, CognitoSettings settings,
                                       Detail::EpochClock clock)
    : m_settings(std::move(settings)),
      m_clock(std::move(clock)),
      m_identityId(m_settings.identityId),
      m_scope(http)
{
    if (!m_clock)
    {
        m_clock = &Detail::SystemEpochSeconds;
    }
    m_endpoint = m_settings.endpoint.empty()
                     ? "https://cognito-identity." + m_settings.region + ".amazonaws.com/"
                     : m_settings.endpoint;
}

CognitoCredentials::~CognitoCredentials() = default;

std::optional<AwsCredentials> CognitoCredentials::CurrentCredentials() const
{
    // With an expiration of 10000 and a margin of 300, the cache answers until just before 9700.
    // From then on callers start a refresh, though the old credentials are kept for Finish to fall
    // back on until 10000.
    if (m_credentials && m_clock() < m_credentials->expiration - m_settings.refreshMarginSeconds)
    {
        return m_credentials;
    }
    return std::nullopt;
}

void CognitoCredentials::GetCredentials(CredentialsCallback done)
{
    if (std::optional<AwsCredentials> current = CurrentCredentials())
    {
        CredentialsResult result;
        result.credentials = std::move(*current);
        m_scope.Post([done = std::move(done), result = std::move(result)] { done(result); });
        return;
    }
    m_waiting.push_back(std::move(done));
    if (m_waiting.size() == 1)
    {
        StartFetch();
    }
}

void CognitoCredentials::InvalidateCredentials()
{
    // The identity id is kept, so the next fetch can go straight to the credentials call. A fetch
    // already under way is not stopped, and its result will fill the cache again. With the old
    // credentials gone, Finish has nothing to fall back on if that fetch fails.
    m_credentials.reset();
}

void CognitoCredentials::StartFetch()
{
    if (!IsValidIdentityPoolId(m_settings.identityPoolId))
    {
        // Deferred like every other answer, so the caller is never re-entered.
        m_scope.Post(
            [this] {
                Finish(NoCredentials(InvalidRequest("the identity pool id is not of the form region:uuid")));
            });
        return;
    }
    if (!m_identityId.empty())
    {
        RequestCredentials();
        return;
    }
    Value body = Value::MakeMap();
    body["IdentityPoolId"] = m_settings.identityPoolId;
    Post(TARGET_GET_ID, Detail::EncodeJson(body).value_or("{}"),
         [this](const engine::HttpResponse& response) { OnGetId(response); });
}

void CognitoCredentials::RequestCredentials()
{
    Value body = Value::MakeMap();
    body["IdentityId"] = m_identityId;
    Post(TARGET_GET_CREDENTIALS, Detail::EncodeJson(body).value_or("{}"),
         [this](const engine::HttpResponse& response) { OnCredentials(response); });
}

void CognitoCredentials::Post(std::string target, std::string body,
                              std::function<void(const engine::HttpResponse&)> handle)
{
    engine::HttpRequest request;
    request.method = "POST";
    request.url = m_endpoint;
    request.timeoutSeconds = m_settings.timeoutSeconds;
    // Unauthenticated identities call both operations unsigned: no Authorization header at all.
    request.headers = {
        {"Content-Type", "application/x-amz-json-1.1"},
        {"X-Amz-Target", std::move(target)},
    };
    request.body = std::move(body);
    m_scope.Send(std::move(request), std::move(handle));
}

void CognitoCredentials::OnGetId(const engine::HttpResponse& response)
{
    if (response.transportError)
    {
        Finish(NoCredentials(TransportFailure(response)));
        return;
    }
    if (!response.Ok())
    {
        Finish(NoCredentials(Detail::AwsErrorFromResponse(response, {})));
        return;
    }
    // `identityId` points into `answer`, so the decoded value has to stay in scope until the id is
    // copied.
    const std::optional<Value> answer = Detail::DecodeJsonObject(response.body);
    const std::string* identityId = answer ? Detail::StringMember(*answer, "IdentityId") : nullptr;
    if (identityId == nullptr || identityId->empty())
    {
        Finish(NoCredentials(Detail::BadAnswer(response, "GetId answer has no IdentityId")));
        return;
    }
    // The id is stored first because RequestCredentials reads it from the member. The waiting
    // callers stay queued, as the fetch is only half done.
    m_identityId = *identityId;
    RequestCredentials();
}

void CognitoCredentials::OnCredentials(const engine::HttpResponse& response)
{
    if (response.transportError)
    {
        Finish(NoCredentials(TransportFailure(response)));
        return;
    }
    if (!response.Ok())
    {
        CloudError error = Detail::AwsErrorFromResponse(response, {});
        // This attempt still reports the failure. Clearing the id only changes the path of the
        // next StartFetch, which then begins with GetId.
        if (error.code == "ResourceNotFoundException")
        {
            // The saved identity no longer exists: the next attempt asks for a new one.
            m_identityId.clear();
        }
        Finish(NoCredentials(std::move(error)));
        return;
    }
    const std::optional<Value> answer = Detail::DecodeJsonObject(response.body);
    const Value* credentials = answer ? answer->Find("Credentials") : nullptr;
    const std::string* accessKeyId =
        credentials ? Detail::StringMember(*credentials, "AccessKeyId") : nullptr;
    const std::string* secretKey = credentials ? Detail::StringMember(*credentials, "SecretKey") : nullptr;
    const std::string* sessionToken =
        credentials ? Detail::StringMember(*credentials, "SessionToken") : nullptr;
    const Value* expiration = credentials ? credentials->Find("Expiration") : nullptr;
    const bool hasExpiration = expiration != nullptr && expiration->IsNumber();
    double expiresAt = hasExpiration ? expiration->AsDouble().value_or(0.0) : 0.0;
    if (hasExpiration && expiration->IsFloat())
    {
        // The framework's JSON reader keeps decimal numbers in single precision, which near
        // 1.7e9 s is a step of 128 s. Take the earliest time the text could have meant, so that
        // a rounding never makes us use credentials after they expired.
        const float rounded = expiration->AsFloat().value_or(0.0f);
        // Around 1.7e9 a float holds only multiples of 128, so a read value of 1700000000 may
        // stand for a time up to 64 s earlier. Subtracting the whole step gives 1699999872, which
        // is before all of them. Integer answers skip this and stay exact.
        expiresAt =
            static_cast<double>(rounded) -
            static_cast<double>(std::nextafter(rounded, std::numeric_limits<float>::infinity()) - rounded);
    }
    // All parts are checked before any member changes, so an incomplete answer leaves the earlier
    // credentials in place for Finish.
    if (accessKeyId == nullptr || accessKeyId->empty() || secretKey == nullptr || secretKey->empty() ||
        sessionToken == nullptr || sessionToken->empty() || !hasExpiration)
    {
        Finish(
            NoCredentials(Detail::BadAnswer(response, "GetCredentialsForIdentity answer lacks credentials")));
        return;
    }
    // `answer` holds a value here, because the key pointers checked above could not be set
    // otherwise. The service's id replaces ours, so IdentityId() returns the one these credentials
    // belong to.
    if (const std::string* identityId = Detail::StringMember(*answer, "IdentityId");
        identityId && !identityId->empty())
    {
        m_identityId = *identityId;
    }
    AwsCredentials fresh;
    fresh.accessKeyId = *accessKeyId;
    fresh.secretKey = *secretKey;
    fresh.sessionToken = *sessionToken;
    fresh.expiration = expiresAt;
    // The cache is filled before Finish, which hands out the member and not the local copy.
    m_credentials = std::move(fresh);
    Finish(CloudError{});
}

CloudError CognitoCredentials::Redacted(CloudError error) const
{
    // Response errors were built without known secrets, so the cached key and token are taken out
    // here. With nothing cached the message passes unchanged.
    if (m_credentials)
    {
        error.message =
            RedactSecrets(std::move(error.message), {m_credentials->secretKey, m_credentials->sessionToken});
    }
    return error;
}

void CognitoCredentials::Finish(CloudError error)
{
    CredentialsResult result;
    // The test uses the real expiration, without the refresh margin. With an expiration of 10000,
    // a refresh that fails at 9800 still gives the callers the old credentials and no error; at
    // 10000 or later they get the error.
    if (error.Failed() && m_credentials && m_clock() < m_credentials->expiration)
    {
        // The refresh failed early enough that the old credentials still work: use them.
        error = CloudError{};
    }
    if (error.Failed())
    {
        result.error = Redacted(std::move(error));
    }
    else if (m_credentials)
    {
        result.credentials = *m_credentials;
    }
    std::vector<CredentialsCallback> waiting;
    // The queue is emptied before the callbacks run. One of them may call GetCredentials again,
    // which must find an empty queue to start a new fetch and must not grow the vector being
    // walked.
    waiting.swap(m_waiting);
    for (CredentialsCallback& done : waiting)
    {
        if (done)
        {
            done(result);
        }
    }
}

}  // namespace VXAnalytics::Cloud
