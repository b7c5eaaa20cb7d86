// Every shipped level, loaded as the level assembly loads it, played through the pointer path:
// its solution script wins it, and drawing nothing loses it. The run control is stood in for by
// sending GameStarted where the script releases its press on the screen (a click ends on the
// release). A solution must not hang on one exact frame: it is replayed shifted by a few frames
// either way and under several generator seeds (the crowd's looks, facings and idles are drawn
// from it), and must win every time.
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
    }
    void TearDown() override
    {
        world.reset();
        GameplayEvents::ClearAllForTests();
    }

    // A fresh world holding the level, its actors created under `seed`.
    void Load(const std::string& scene, uint32_t seed)
    {
        world.reset();
        GameplayEvents::ClearAllForTests();
        WorldSettings settings;
        settings.assetsPath = GUARDLINE_ASSETS_DIR;
        world = std::make_unique<World>(settings);
        Random::InitState(static_cast<int>(seed));
        GameObject* cam = world->CreateGameObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 20, -6});
        cam->transform().SetRotation(Quaternion::Euler(62, 0, 0));
        cam->AddComponent<Camera>();
        cam->AddComponent<CameraController>();
        Log::ResetContentErrorCount();
        ASSERT_TRUE(world->scenes().LoadSceneNow(scene, LoadSceneMode::Additive));
        EXPECT_EQ(Log::ContentErrorCount(), 0) << scene;
        world->RunFrame(1.0 / 60);
    }

    // Plays `script` (empty: draw nothing and press run at frame 60) with every line moved by
    // `shift` frames; returns the outcome.
    Outcome Play(std::vector<ScriptLine> script, int maxFrames, int* outFrames, int shift = 0)
    {
        for (ScriptLine& l : script)
            l.frame += shift;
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
                    if (l.action == PointerAction::Up && !started)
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
            if (president->IsInCar() && info.shortNameHash == Animator::StringToHash("ShutDoor") &&
                info.normalizedTime >= 1.0f)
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

std::vector<ScriptLine> SolutionOf(const std::string& scene)
{
    return ReadScript(std::string(GUARDLINE_ASSETS_DIR) + "/solutions/" + scene + ".json");
}

// The seeds a level meets: the headless default, the assembler's per-level seeds, a few others.
// Under the real start-up the generator has also been drawn from by every earlier level, so
// the state a level starts from is not fixed; a handful of unrelated seeds stands in for that.
const uint32_t SEEDS[] = {20261223u, 360u, 361u, 362u, 363u, 364u, 365u, 366u, 1u, 2u, 7u, 99u, 12345u};

TEST_P(LevelPlaythrough, SolutionWins)
{
    const auto script = SolutionOf(GetParam());
    ASSERT_FALSE(script.empty());
    Load(GetParam(), 1);
    int frames = 0;
    EXPECT_EQ(Play(script, 60 * 40, &frames), Outcome::WON) << GetParam() << " after " << frames << " frames";
    std::printf("level %s: won in %d frames\n", GetParam(), frames);
}

TEST_P(LevelPlaythrough, NothingDrawnLoses)
{
    for (uint32_t seed : SEEDS)
    {
        Load(GetParam(), seed);
        int frames = 0;
        EXPECT_EQ(Play({}, 60 * 40, &frames), Outcome::LOST) << GetParam() << " seed " << seed;
    }
}

// How far each level's solution may be moved in time and still win, frames either way.
struct ShiftCase
{
    const char* scene;
    int earliest;
    int latest;
};
const ShiftCase SHIFTS[] = {
    {"B03", -4, 4}, {"B04", -4, 4}, {"B05", -4, 4},  {"B06", -4, 4},
    {"B01", -4, 4}, {"B02", -4, 4}, {"QX01", -4, 4}, {"Template", -4, 4},
};

class SolutionShift : public LevelPlaythrough
{
};

TEST_P(SolutionShift, WinsAtEveryShiftAndSeed)
{
    const std::string scene = GetParam();
    const auto script = SolutionOf(scene);
    ASSERT_FALSE(script.empty());
    const ShiftCase* c = nullptr;
    for (const ShiftCase& s : SHIFTS)
        if (scene == s.scene)
            c = &s;
    ASSERT_NE(c, nullptr) << scene << " has no row in SHIFTS";
    int failures = 0;
    for (uint32_t seed : SEEDS)
        for (int shift = c->earliest; shift <= c->latest; ++shift)
        {
            Load(scene, seed);
            int frames = 0;
            const Outcome outcome = Play(script, 60 * 40, &frames, shift);
            if (outcome != Outcome::WON)
                ++failures;
            EXPECT_EQ(outcome, Outcome::WON)
                << scene << " seed " << seed << " shifted " << shift << ": "
                << (outcome == Outcome::LOST ? "lost" : "undecided") << " at frame " << frames;
        }
    std::printf("level %s: %d of %d shifted replays failed\n", scene.c_str(), failures,
                static_cast<int>(std::size(SEEDS)) * (c->latest - c->earliest + 1));
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, LevelPlaythrough,
                         ::testing::Values("B03", "B04", "B05", "B06", "B01", "B02", "QX01", "Template"));
INSTANTIATE_TEST_SUITE_P(ShippedLevels, SolutionShift,
                         ::testing::Values("B03", "B04", "B05", "B06", "B01", "B02", "QX01", "Template"));
}  // namespace
