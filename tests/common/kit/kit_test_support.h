// A world with the framework started (save store with the game's buckets, so the kit's keys
// route), an analytics stand-in that records what the kit reports, errors captured, and the
// kit's class-wide state cleared around each test. Restart() quits (which saves) and starts a
// new world over the same data folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "analytics/schemas/base_schema.h"
#include "common/world/null_analytics.h"
#include "common/world/world_fixture.h"
#include "core/debugging/debugger.h"
#include "core/services/bootstrap.h"
#include "core/services/core_events.h"
#include "core/services/core_interfaces.h"
#include "core/services/nexum.h"
#include "engine/content/resources.h"
#include "engine/platform/log.h"
#include "engine/platform/wall_clock.h"
#include "game/save/game_buckets.h"

namespace kit_test
{
// Records typed records and named events.
class RecordingAnalytics : public testing_support::NullAnalytics
{
public:
    struct NamedEvent
    {
        std::string name;
        std::vector<VXCore::Param> params;
    };
    std::vector<SchemaPtr> records;
    std::vector<NamedEvent> events;

    void SendEvent(const std::string& name) override { events.push_back({name, {}}); }
    void SendEvent(const std::string& name, const std::string& param,
                   const VXCore::Utils::Value& value) override
    {
        events.push_back({name, {{param, value}}});
    }
    void SendEvent(const std::string& name, const std::vector<VXCore::Param>& params) override
    {
        events.push_back({name, params});
    }
    void AddEvent(SchemaPtr schema) override { records.push_back(std::move(schema)); }

    // Records whose event name is `name`.
    std::vector<SchemaPtr> RecordsNamed(const std::string& name) const
    {
        std::vector<SchemaPtr> out;
        for (const auto& r : records)
            if (r->EventName() == name)
                out.push_back(r);
        return out;
    }
};

class KitWorldTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        ClearStatics();
        m_previousSink = engine::Log::SetSink(
            [errors = m_errors](engine::LogLevel level, std::string_view text)
            {
                if (level == engine::LogLevel::Error)
                    errors->push_back(std::string(text));
                return level != engine::LogLevel::Info;
            });
        WorldTest::SetUp();
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        ClearStatics();
        engine::Log::SetSink(m_previousSink);
        engine::WallClock::Reset();
    }
    virtual void ClearStatics()
    {
        VXCore::Nexum::Reset();
        VXCore::Debugging::Debugger::Shutdown();
        VXCore::CoreEvents::ClearAllForTests();
    }
    // Starts the framework: the save store with the game's buckets and the analytics stand-in.
    // With `withPopUps` also the screen and pop-up layer over the shipped framework canvas (the
    // core and engine UI types must be registered then).
    void Boot(bool withPopUps = false)
    {
        m_withPopUps = withPopUps;
        engine::GameObject* object = world->CreateGameObject("Bootstrap");
        object->SetActive(false);
        auto* boot = object->AddComponent<VXCore::Bootstrap>();
        boot->SetSaveDataInterface(std::make_shared<ProjectSaveDataInterface>());
        if (withPopUps)
            boot->SetCoreUIInterface(
                engine::Resources::Load<VXCore::CoreUIInterface>("Config/CoreUIInterface"));
        object->SetActive(true);
        auto access = std::make_unique<RecordingAnalytics>();
        analytics = access.get();
        VXCore::Nexum::InitialiseAnalyticsNexum(std::move(access));
    }
    // Quit (the start-up component saves), then a new world over the same data folder, booted.
    void Restart()
    {
        world->SendApplicationQuit();
        ClearStatics();
        Reset();
        Boot(m_withPopUps);
    }
    bool HasError(const std::string& fragment) const
    {
        return std::any_of(m_errors->begin(), m_errors->end(),
                           [&](const std::string& e) { return e.find(fragment) != std::string::npos; });
    }

    RecordingAnalytics* analytics = nullptr;
    bool m_withPopUps = false;
    std::shared_ptr<std::vector<std::string>> m_errors = std::make_shared<std::vector<std::string>>();
    engine::Log::Sink m_previousSink;
};
}  // namespace kit_test
