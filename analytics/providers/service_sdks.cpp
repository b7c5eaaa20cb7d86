/*
 * Carries GameAnalytics and Facebook calls over a shared HTTP client. Both classes build their
 * service client only when the settings enable it, and a null client is the off state that later
 * calls test. GameAnalytics events are built on the spot, pass through one queue and leave in
 * batches once init has been answered, with init itself retried after a back-off. Facebook events
 * are not queued: they are refused until the posted initialisation has run, then go out one per
 * activity.
 */
#include "analytics/providers/service_sdks.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "engine/platform/application.h"
#include "engine/platform/log.h"

namespace VXAnalytics::Analytics
{
using VXCore::Utils::Value;

std::string NewLowerCaseGuid()
{
    static thread_local std::mt19937_64 s_generator{std::random_device{}()};
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 32; ++i)
    {
        if (i == 8 || i == 12 || i == 16 || i == 20)
            text.push_back('-');
        unsigned digit = static_cast<unsigned>(s_generator() & 0xF);
        // Digits 12 and 16 carry fixed bits: the first is 4 outright, the second keeps two random
        // bits below a set top bit, so a draw of 15 becomes 8 | 3 = 11, written as b.
        if (i == 12)
            digit = 4;  // version 4
        else if (i == 16)
            digit = 8 | (digit & 3);  // variant 1
        text.push_back(HEX[digit]);
    }
    return text;
}

GameAnalyticsSdk::GameAnalyticsSdk(std::shared_ptr<engine::HttpClient> http,
                                   const AnalyticsSettings& settings, std::string userId)
    : m_http(std::move(http)), m_scope(*m_http)
{
    // Leaving m_client null makes Enabled() false and turns the later calls into no-ops.
    if (!settings.GameAnalyticsEnabled())
        return;
    Cloud::GameAnalyticsSettings ga;
    ga.gameKey = settings.gaGameKey;
    ga.secretKey = settings.gaSecretKey;
    ga.baseUrl = settings.gaUrl;
    m_client = std::make_unique<Cloud::GameAnalyticsClient>(*m_http, ga);
    // A user id made up here lives only in this object's session, so another instance given an
    // empty id reports a different user.
    m_session.userId = userId.empty() ? NewLowerCaseGuid() : std::move(userId);
    m_session.sessionId = NewLowerCaseGuid();
    m_session.buildVersion = engine::Application::version();
}

GameAnalyticsSdk::~GameAnalyticsSdk() = default;

void GameAnalyticsSdk::Initialize()
{
    // The flag stays set through retries and after the last failure, so a second call cannot start
    // a parallel chain of attempts.
    if (!m_client || m_initStarted)
        return;
    m_initStarted = true;
    StartInit();
}

void GameAnalyticsSdk::StartInit()
{
    ++m_initAttempts;
    // The client is ours: it calls back only while it (and so this) lives.
    m_client->Init(m_session,
                   [this](const Cloud::GaInitResult& result)
                   {
                       if (result.error.Failed())
                       {
                           // No answer, throttling or a server fault are worth asking again, after a
                           // back-off; a refusal of the key or the request stays a refusal.
                           const bool passing =
                               result.httpStatus == 0 || result.httpStatus == 429 || result.httpStatus >= 500;
                           // Attempts are counted before each request, so the fourth failure is
                           // the last and schedules nothing more.
                           const bool again = passing && m_initAttempts < MAX_INIT_ATTEMPTS;
                           // The wait doubles with each attempt: 2, 4 and 8 seconds after failures
                           // one, two and three. A Retry-After answer replaces it, cut to 60
                           // seconds, so 120 becomes 60.
                           double delay = INIT_RETRY_SECONDS * static_cast<double>(1 << (m_initAttempts - 1));
                           if (result.retryAfterSeconds >= 0.0)
                               delay = std::min(result.retryAfterSeconds, MAX_RETRY_AFTER_SECONDS);
                           engine::Log::Warning(
                               "analytics: GameAnalytics init failed (" + result.error.Describe() + ")" +
                               (again ? "; trying again in " + std::to_string(delay) + " s" : std::string()));
                           if (again)
                           {
                               // Returning before m_initAnswered is set keeps events waiting in
                               // the queue until a later attempt settles the matter.
                               m_scope.PostAfter(delay, [this] { StartInit(); });
                               return;
                           }
                       }
                       // Reached on success, on a refusal and when the attempts run out; the
                       // client's Enabled() then decides whether waiting events are sent or
                       // discarded.
                       m_initAnswered = true;
                       if (m_client->Enabled())
                           SendPending();
                       else
                           m_pending.clear();
                   });
}

void GameAnalyticsSdk::Queue(Value event)
{
    // The cap bounds memory while init is unanswered: with 200 events waiting, the next one pushes
    // out the oldest.
    if (m_pending.size() >= MAX_PENDING)
        m_pending.pop_front();
    m_pending.push_back(std::move(event));
    if (m_initAnswered && m_client->Enabled())
        SendPending();
}

void GameAnalyticsSdk::SendPending()
{
    if (m_pending.empty())
        return;
    Value batch = Value::MakeList();
    for (Value& event : m_pending)
        batch.Push(std::move(event));
    // The elements were moved from above, so the queue must be emptied before anything reads it
    // again. The count rises as events are handed over, whatever the collector answers later.
    m_pending.clear();
    m_eventsSent += batch.Size();
    m_client->SendEvents(batch,
                         [](const Cloud::GaSubmitResult& result)
                         {
                             if (result.error.Failed())
                                 engine::Log::Warning("analytics: GameAnalytics refused events (" +
                                                      result.error.Describe() + ")");
                         });
}

void GameAnalyticsSdk::NewProgressionEvent(Cloud::GaProgressionStatus status, const std::string& progression1,
                                           const std::string& progression2, const std::string& progression3,
                                           std::optional<int> score)
{
    if (!m_client)
        return;
    // The collector refuses a score on a start event; the event itself is still worth having.
    if (status == Cloud::GaProgressionStatus::START)
        score.reset();
    std::optional<Value> event =
        m_client->ProgressionEvent(m_session, status, progression1, progression2, progression3, score);
    if (!event)
    {
        engine::Log::Warning("analytics: GameAnalytics progression event has invalid parts; dropped");
        return;
    }
    Queue(std::move(*event));
}

void GameAnalyticsSdk::NewDesignEvent(const std::string& eventId)
{
    if (!m_client)
        return;
    std::optional<Value> event = m_client->DesignEvent(m_session, eventId);
    if (!event)
    {
        engine::Log::Warning("analytics: GameAnalytics design event id \"" + eventId.substr(0, 64) +
                             "\" is invalid; dropped");
        return;
    }
    Queue(std::move(*event));
}

FacebookSdk::FacebookSdk(std::shared_ptr<engine::HttpClient> http, const AnalyticsSettings& settings,
                         std::string anonId)
    : m_http(std::move(http)), m_anonId(std::move(anonId)), m_scope(*m_http)
{
    if (!settings.FacebookEnabled())
        return;
    Cloud::FacebookSettings facebook;
    facebook.appId = settings.facebookAppId;
    facebook.clientToken = settings.facebookClientToken;
    facebook.baseUrl = settings.facebookUrl;
    m_client = std::make_unique<Cloud::FacebookClient>(*m_http, facebook);
    if (m_anonId.empty())
        m_anonId = NewLowerCaseGuid();
}

FacebookSdk::~FacebookSdk() = default;

void FacebookSdk::Init(std::function<void()> onInitComplete)
{
    if (!m_client)
        return;
    // Completion is posted, not called here, so Init returns before onInitComplete can run. The
    // flag is set first because ActivateApp and LogAppEvent do nothing without it, and the
    // callback may call them.
    m_scope.Post(
        [this, done = std::move(onInitComplete)]
        {
            m_initialized = true;
            if (done)
                done();
        });
}

void FacebookSdk::ActivateApp()
{
    if (!m_client || !m_initialized)
        return;
    Cloud::FacebookAppEvent event;
    event.name = Cloud::FacebookClient::ACTIVATE_APP_EVENT;
    Send(std::move(event));
}

bool FacebookSdk::LogAppEvent(const std::string& eventName, const Value::Map* parameters)
{
    if (!m_client || !m_initialized)
        return false;
    Cloud::FacebookAppEvent event;
    event.name = eventName;
    if (parameters != nullptr)
        event.parameters = Value(*parameters);
    return Send(std::move(event));
}

bool FacebookSdk::Send(Cloud::FacebookAppEvent event)
{
    event.logTime =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    Cloud::FacebookActivity activity;
    activity.anonId = m_anonId;
    activity.events.push_back(std::move(event));
    std::string problem;
    // Checking for an empty form before the counter and the request lets the caller get false with
    // nothing sent. True means only that the request was handed over, since a refusal arrives
    // later in the callback.
    if (m_client->BuildForm(activity, problem).empty())
        return false;
    ++m_activitiesSent;
    m_client->SendActivity(activity,
                           [](const Cloud::FacebookResult& result)
                           {
                               if (result.error.Failed())
                                   engine::Log::Warning("analytics: Facebook refused an app event (" +
                                                        result.error.Describe() + ")");
                           });
    return true;
}

}  // namespace VXAnalytics::Analytics
