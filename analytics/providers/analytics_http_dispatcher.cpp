#include "analytics/providers/analytics_http_dispatcher.h"

#include "engine/runtime/world.h"

namespace VXAnalytics::Analytics
{

void AnalyticsHttpDispatcher::Update()
{
    // The world delivers its own client's completions after input; only a client of another
    // owner is polled here.
    std::shared_ptr<engine::HttpClient> client = m_client.lock();
    if (client && !(engine::World::Current() && engine::World::Current()->DeliversHttp(client.get())))
        client->Poll();
}

AnalyticsHttpDispatcher* AnalyticsHttpDispatcher::Create(std::weak_ptr<engine::HttpClient> client)
{
    engine::World* world = engine::World::Current();
    if (world == nullptr)
        return nullptr;
    engine::GameObject* object = world->CreateGameObject(OBJECT_NAME);
    world->DontDestroyOnLoad(object);
    auto* dispatcher = object->AddComponent<AnalyticsHttpDispatcher>();
    dispatcher->SetClient(std::move(client));
    return dispatcher;
}

}  // namespace VXAnalytics::Analytics
