// A fresh world per test, with its own data folder, stepped by exact 1/60 s frames.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "common/world/temp_dir.h"
#include "engine/runtime/world.h"

namespace testing_support
{
class WorldTest : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { world.reset(); }

    // Replaces the world by a new one over the same data folder (a "restart").
    void Reset(engine::WorldSettings settings = {})
    {
        world.reset();
        if (settings.dataPath.empty())
            settings.dataPath = data.path();
        world = std::make_unique<engine::World>(settings);
    }
    void Step(int frames = 1) { world->RunFrames(frames); }

    TempDir data;
    std::unique_ptr<engine::World> world;
};
}  // namespace testing_support
