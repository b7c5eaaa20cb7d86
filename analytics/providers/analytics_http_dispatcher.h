#pragma once
// The persistent scene object "FirehoseProvider" of the analytics services. The world's HTTP
// client has its completions delivered by the frame loop; a client of another owner (a test's) is
// polled here once per frame.

#include <memory>

#include "engine/net/http_client.h"
#include "engine/scene/component.h"

namespace VXAnalytics::Analytics
{

class AnalyticsHttpDispatcher : public engine::Component
{
public:
    // The client to poll (held weakly: the services own it).
    void SetClient(std::weak_ptr<engine::HttpClient> client) { m_client = std::move(client); }

    void Update() override;

    // Name of the scene object that carries the dispatcher.
    static constexpr const char* OBJECT_NAME = "FirehoseProvider";
    // A persistent "FirehoseProvider" object with a dispatcher polling `client`; nullptr without
    // a current world.
    static AnalyticsHttpDispatcher* Create(std::weak_ptr<engine::HttpClient> client);

private:
    std::weak_ptr<engine::HttpClient> m_client;
};

}  // namespace VXAnalytics::Analytics
