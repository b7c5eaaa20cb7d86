// A world over the level and UI test content with the engine's UI and animation types and the
// framework's UI types registered, errors captured, and class-wide UI state cleared around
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
#include "core/ui/register_core_ui.h"
#include "core/ui/screen_manager.h"
#include "core/ui/ui_events.h"
#include "engine/animation/register_animation.h"
#include "engine/platform/log.h"
#include "engine/ui/register_ui.h"

namespace ui_test
{
// Shared base for UI tests. Type registration and the clearing of class-wide state come before the
// world is built, and teardown runs in the opposite order.
class UiWorldTest : public testing_support::WorldTest
{
protected:
    void SetUp() override
    {
        engine::RegisterAnimationTypes();
        engine::RegisterUiTypes();
        VXCore::UI::RegisterCoreUiTypes();
        ClearClassState();
        // The lambda holds its own shared pointer to the error list, so the list stays valid for
        // as long as the sink exists. The earlier sink is kept to be put back.
        m_previousSink = engine::Log::SetSink(
            [errors = m_errors](engine::LogLevel level, std::string_view text)
            {
                if (level == engine::LogLevel::Error)
                    errors->push_back(std::string(text));
                return level != engine::LogLevel::Info;
            });
        engine::WorldSettings settings;
        settings.assetsPath = std::string(GUARDLINE_ASSETS_DIR) + "/test_levels";
        // A derived fixture may call Reset again with other content, as the settings test does.
        Reset(settings);
    }
    void TearDown() override
    {
        // The world goes first, while the services it may use are still set. The sink is restored
        // last, so errors logged during teardown are captured too.
        testing_support::WorldTest::TearDown();
        ClearClassState();
        engine::Log::SetSink(m_previousSink);
    }
    static void ClearClassState()
    {
        VXCore::Nexum::Reset();
        VXCore::CoreEvents::ClearAllForTests();
        VXCore::UI::UIEvents::ClearAllForTests();
        VXUserInterface::ScreenManager::ResetForTests();
    }
    // Searches every error since the list was last cleared, not just the newest.
    bool HasError(const std::string& fragment) const
    {
        return std::any_of(m_errors->begin(), m_errors->end(),
                           [&](const std::string& e) { return e.find(fragment) != std::string::npos; });
    }

    std::shared_ptr<std::vector<std::string>> m_errors = std::make_shared<std::vector<std::string>>();
    engine::Log::Sink m_previousSink;
};
}  // namespace ui_test
