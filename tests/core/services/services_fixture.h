// A fresh world per test with every class-wide service state of the core reset.
#pragma once

#include <optional>

#include "common/world/world_fixture.h"
#include "core/debugging/debugger.h"
#include "core/periphery/use_stats_manager.h"
#include "core/services/bootstrap.h"
#include "core/services/core_events.h"
#include "core/services/nexum.h"

class ServicesTest : public testing_support::WorldTest
{
protected:
    // Statics are cleared before the world is built, so nothing left by another test can affect
    // it.
    void SetUp() override
    {
        ResetStatics();
        WorldTest::SetUp();
    }
    // The world goes first, so whatever its teardown still leaves in the statics is cleared as
    // well.
    void TearDown() override
    {
        WorldTest::TearDown();
        ResetStatics();
    }
    static void ResetStatics()
    {
        VXCore::Nexum::Reset();
        VXCore::Debugging::Debugger::Shutdown();
        // The system names are registered again after every Shutdown, so each test starts with the
        // same list.
        VXCore::Debugging::Debugger::RegisterSystemNames({"CORE", "SAVE_DATA", "MAX_SYSTEMS"});
        VXCore::Bootstrap::Hooks() = {};
        VXCore::CoreEvents::ClearAllForTests();
        VXCore::UseStatsManager::SetVersionOverrideForTests(std::nullopt);
    }
    // A start-up component, configured by `configure` before its creation hook runs.
    template <class F>
    VXCore::Bootstrap* MakeBootstrap(F configure, const char* name = "Bootstrap")
    {
        // Adding the component to an inactive object holds back its creation hook. configure can
        // then set the inputs, and SetActive(true) runs the whole start-up before this returns.
        engine::GameObject* object = world->CreateGameObject(name);
        object->SetActive(false);
        auto* boot = object->AddComponent<VXCore::Bootstrap>();
        configure(*boot);
        object->SetActive(true);
        return boot;
    }
    VXCore::Bootstrap* MakeBootstrap()
    {
        return MakeBootstrap([](VXCore::Bootstrap&) {});
    }
};
