// A world over the shipped content with every type the game scene needs registered, errors
// captured, and the class-wide state of the round (singletons, hubs, catalogue) cleared around
// each test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/world/world_fixture.h"
#include "core/services/core_events.h"
#include "core/services/nexum.h"
#include "core/ui/screen_manager.h"
#include "core/ui/ui_events.h"
#include "engine/animation/register_animation.h"
#include "engine/content/scene_manager.h"
#include "engine/physics/register_physics_types.h"
#include "engine/platform/log.h"
#include "engine/render/render.h"
#include "engine/ui/register_ui.h"
#include "game/actors/register_actors.h"
#include "game/events/gameplay_events.h"
#include "game/levels/chunks.h"
#include "game/levels/scenario_manager.h"
#include "game/progress/game_progress_manager.h"
#include "game/round/game_manager.h"
#include "game/round/register_round.h"

namespace game_test
{
// Base for tests that need a complete round. A derived SetUp or TearDown has to call this one, or
// the types, the error capture and the clean class-wide state are lost.
class GameWorldTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        // Registration comes before any scene is loaded, and runs again for each test in the
        // process, so repeated registration has to be harmless.
        engine::RegisterPhysicsTypes();
        engine::RegisterRenderTypes();
        engine::RegisterAnimationTypes();
        engine::RegisterUiTypes();
        RegisterRoundTypes();
        // The shipped chunk scenes hold the game's characters.
        RegisterActorTypes();
        ClearClassState();
        // The lambda copies the shared pointer instead of capturing the fixture, so the list lives
        // as long as the sink does. Installed ahead of the world, it also collects errors raised
        // during the world's creation.
        m_previousSink = engine::Log::SetSink(
            [errors = m_errors](engine::LogLevel level, std::string_view text)
            {
                if (level == engine::LogLevel::Error)
                    errors->push_back(std::string(text));
                return level != engine::LogLevel::Info;
            });
        testing_support::WorldTest::SetUp();
    }
    void TearDown() override
    {
        // The world goes first, while the hubs and singletons its components may use are still in
        // place. The old sink returns last, so errors during teardown are still captured.
        testing_support::WorldTest::TearDown();
        ClearClassState();
        engine::Log::SetSink(m_previousSink);
    }
    // It needs no world, so a test can also call it between two boots, as the loss test does for
    // each time scale.
    static void ClearClassState()
    {
        GameplayEvents::ClearAllForTests();
        VXCore::CoreEvents::ClearAllForTests();
        VXCore::UI::UIEvents::ClearAllForTests();
        VXCore::Nexum::Reset();
        VXGameplay::Chunks::RestoreDefaults();
        GameManager::ResetForTests();
        VXGameplay::ScenarioManager::ResetForTests();
        VXGameplay::GameProgressManager::ResetForTests();
        VXUserInterface::ScreenManager::ResetForTests();
    }
    // Names of the loaded chunk scenes.
    std::vector<std::string> LoadedChunkScenes() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < world->scenes().sceneCount(); ++i)
        {
            const std::string name = world->scenes().GetSceneAt(i).name;
            // The start scene and scenes that cannot be loaded by name are left out. The order is
            // that of the scene manager, which matters to tests that compare the whole list.
            if (name != "Boot" && world->scenes().CanLoad(name))
                names.push_back(name);
        }
        return names;
    }

    std::shared_ptr<std::vector<std::string>> m_errors = std::make_shared<std::vector<std::string>>();
    engine::Log::Sink m_previousSink;
};
}  // namespace game_test
