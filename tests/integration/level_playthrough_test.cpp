// Every shipped level, loaded as the level assembly loads it, played through the pointer path:
// its solution script wins it, and drawing nothing loses it. The run control is stood in for by
// sending GameStarted where the script presses the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/ui/ui_animator.h"
#include "engine/animation/animator.h"
#include "engine/animation/register_animation.h"
#include "engine/content/scene_manager.h"
#include "engine/math/random.h"
#include "engine/physics/register_physics_types.h"
#include "engine/platform/log.h"
#include "engine/render/camera.h"
#include "engine/render/render.h"
#include "engine/runtime/world.h"
#include "game/actors/camera_controller.h"
#include "game/actors/car.h"
#include "game/actors/president.h"
#include "game/actors/register_actors.h"
#include "game/events/gameplay_events.h"
#include "game/levels/register_levels.h"

namespace
{
using namespace engine;

struct ScriptLine
{
    int frame = 0;
    PointerAction action = PointerAction::Down;
    bool isScreen = false;
    Vector3 point;
};

std::vector<ScriptLine> ReadScript(const std::string& path)
{
    std::vector<ScriptLine> lines;
    std::ifstream in(path);
    std::string text;
    while (std::getline(in, text))
    {
        if (text.empty())
            continue;
        const auto j = nlohmann::json::parse(text);
        ScriptLine l;
        l.frame = j.at("frame").get<int>();
        const std::string p = j.at("pointer").get<std::string>();
        l.action = p == "down" ? PointerAction::Down : p == "up" ? PointerAction::Up : PointerAction::Move;
        if (j.contains("screen"))
        {
            l.isScreen = true;
            l.point = {j["screen"][0].get<float>(), j["screen"][1].get<float>(), 0};
        }
        else
        {
            l.point = {j["world"][0].get<float>(), j["world"][1].get<float>(), j["world"][2].get<float>()};
        }
        lines.push_back(l);
    }
    return lines;
}

enum class Outcome
{
    WON,
    LOST,
    UNDECIDED
};

class LevelPlaythrough : public ::testing::TestWithParam<const char*>
{
public:
    void SetUp() override
    {
        RegisterPhysicsTypes();
        RegisterAnimationTypes();
        RegisterRenderTypes();
        RegisterActorTypes();
        VXGameplay::RegisterLevelTypes();
        GameplayEvents::ClearAllForTests();
        WorldSettings settings;
        settings.assetsPath = GUARDLINE_ASSETS_DIR;
        world = std::make_unique<World>(settings);
        Random::InitState(1);
        GameObject* cam = world->CreateGameObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 20, -6});
        cam->transform().SetRotation(Quaternion::Euler(62, 0, 0));
        cam->AddComponent<Camera>();
        cam->AddComponent<CameraController>();
        Log::ResetContentErrorCount();
        ASSERT_TRUE(world->scenes().LoadSceneNow(GetParam(), LoadSceneMode::Additive));
        EXPECT_EQ(Log::ContentErrorCount(), 0) << GetParam();
        world->RunFrame(1.0 / 60);
    }
    void TearDown() override
    {
        world.reset();
        GameplayEvents::ClearAllForTests();
    }

    // Plays `script` (empty: draw nothing and press run at frame 60); returns the outcome.
    Outcome Play(const std::vector<ScriptLine>& script, int maxFrames, int* outFrames)
    {
        President* president = world->FindObjectOfType<President>();
        Car* car = world->FindObjectOfType<Car>();
        if (!president || !car)
            return Outcome::UNDECIDED;
        size_t next = 0;
        bool started = false;
        for (int frame = 0; frame < maxFrames; ++frame)
        {
            for (; next < script.size() && script[next].frame <= frame; ++next)
            {
                const ScriptLine& l = script[next];
                if (l.isScreen)
                {
                    if (l.action == PointerAction::Down && !started)
                    {
                        started = true;
                        GameplayEvents::SendGameStartedEvent();
                    }
                    continue;
                }
                const Vector3 s = Camera::main()->WorldToScreenPoint(l.point);
                world->input().QueuePointer(l.action, {s.x, s.y});
            }
            if (script.empty() && frame == 60)
                GameplayEvents::SendGameStartedEvent();
            world->RunFrame(1.0 / 60);
            if (!president->IsAlive())
            {
                *outFrames = frame;
                return Outcome::LOST;
            }
            const auto info = car->m_carAnim->GetCurrentAnimatorStateInfo(0);
            if (president->IsInCar() && info.shortNameHash == Animator::StringToHash("ShutDoor") && info.normalizedTime >= 1.0f)
            {
                // A sniper could still fire at the seat: give the door's end a moment.
                *outFrames = frame;
                return Outcome::WON;
            }
        }
        *outFrames = maxFrames;
        return Outcome::UNDECIDED;
    }

    std::unique_ptr<World> world;
};

TEST_P(LevelPlaythrough, SolutionWins)
{
    const auto script = ReadScript(std::string(GUARDLINE_ASSETS_DIR) + "/solutions/" + GetParam() + ".json");
    ASSERT_FALSE(script.empty());
    int frames = 0;
    EXPECT_EQ(Play(script, 60 * 40, &frames), Outcome::WON) << GetParam() << " after " << frames << " frames";
    std::printf("level %s: won in %d frames\n", GetParam(), frames);
}

TEST_P(LevelPlaythrough, NothingDrawnLoses)
{
    int frames = 0;
    EXPECT_EQ(Play({}, 60 * 40, &frames), Outcome::LOST) << GetParam();
    std::printf("level %s: lost in %d frames\n", GetParam(), frames);
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, LevelPlaythrough,
                         ::testing::Values("B03", "B04", "B05", "B06", "B01", "B02", "QX01", "Template"));
}  // namespace
