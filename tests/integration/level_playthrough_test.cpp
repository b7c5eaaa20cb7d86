// Every shipped level, loaded as the level assembly loads it, played through the pointer path:
// its solution script wins it, and drawing nothing loses it. The run control is stood in for by
// sending GameStarted where the script releases its press on the screen (a click ends on the
// release). A solution must not hang on one exact frame: it is replayed shifted in time up to
// its level's measured edges and under several generator seeds (the crowd's looks, facings and
// idles are drawn from it), and must win every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "core/ui/ui_animator.h"
#include "engine/animation/animator.h"
#include "engine/animation/register_animation.h"
#include "engine/content/scene_manager.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/register_physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/log.h"
#include "engine/render/camera.h"
#include "engine/render/render.h"
#include "engine/runtime/world.h"
#include "game/actors/bodyguard.h"
#include "game/actors/camera_controller.h"
#include "game/actors/car.h"
#include "game/actors/gunman.h"
#include "game/actors/president.h"
#include "game/actors/register_actors.h"
#include "game/actors/sniper.h"
#include "game/actors/spectator.h"
#include "game/actors/thug.h"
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

// What happened during one run, gathered from the actors' states after every frame.
struct RunRecord
{
    int gunshots = 0;
    int attackersTackled = 0;  // brought down by a bodyguard's tackle
    int attackersShot = 0;     // brought down by a shot (only bodyguards shoot attackers)
    int gunmenTackled = 0;
    int thugsTackled = 0;
    bool thugRan = false;  // a thug set off towards the President
    bool thugTackledPresident = false;
    bool sniperShot = false;
    bool sniperLineBlocked = false;  // the sniper spent his shot on a bodyguard, the President alive
    int bodyguardsDown = 0;
    int spectatorsPushed = 0;     // spectators seen in their push reaction
    int spectatorsOffGround = 0;  // living spectators with no ground under their feet
    bool presidentShot = false;
    bool presidentTackled = false;
};

// Samples the level's actors once per frame into a RunRecord.
class RunRecorder
{
public:
    explicit RunRecorder(World& world)
        : m_world(world),
          m_onShot(GameplayEvents::BasicDelegate::FromCallable(this, [this] { ++record.gunshots; }))
    {
        GameplayEvents::GunFiredEvent.Subscribe(m_onShot);
    }
    ~RunRecorder() { GameplayEvents::GunFiredEvent.Unsubscribe(m_onShot); }
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    void Sample()
    {
        const auto enemies = m_world.FindObjectsOfType<EnemyBase>();
        int tackled = 0;
        int shot = 0;
        int gunmenTackled = 0;
        int thugsTackled = 0;
        for (EnemyBase* enemy : enemies)
        {
            if (auto* thug = dynamic_cast<Thug*>(enemy))
            {
                record.thugRan = record.thugRan || thug->IsRunning();
                record.thugTackledPresident = record.thugTackledPresident || thug->HasTackledPresident();
            }
            if (enemy->IsAlive())
                continue;
            // A tackle leaves the body capsule on; a shot turns it off for the ragdoll.
            const bool byTackle = enemy->m_capsule && enemy->m_capsule->enabled();
            (byTackle ? tackled : shot) += 1;
            if (byTackle && dynamic_cast<Gunman*>(enemy))
                ++gunmenTackled;
            if (byTackle && dynamic_cast<Thug*>(enemy))
                ++thugsTackled;
        }
        record.attackersTackled = std::max(record.attackersTackled, tackled);
        record.attackersShot = std::max(record.attackersShot, shot);
        record.gunmenTackled = std::max(record.gunmenTackled, gunmenTackled);
        record.thugsTackled = std::max(record.thugsTackled, thugsTackled);

        int down = 0;
        for (Bodyguard* guard : m_world.FindObjectsOfType<Bodyguard>())
            down += guard->IsAlive() ? 0 : 1;
        President* president = m_world.FindObjectOfType<President>();
        const bool presidentAlive = president && president->IsAlive();
        if (Sniper* sniper = m_world.FindObjectOfType<Sniper>())
        {
            if (sniper->HasShot() && !record.sniperShot)
                record.sniperLineBlocked = presidentAlive && down > record.bodyguardsDown;
            record.sniperShot = record.sniperShot || sniper->HasShot();
        }
        record.bodyguardsDown = std::max(record.bodyguardsDown, down);
        int offGround = 0;
        for (Spectator* spectator : m_world.FindObjectsOfType<Spectator>())
        {
            if (spectator->IsBeingPushed() && m_pushed.insert(spectator).second)
                ++record.spectatorsPushed;
            // Pushed spectators slide on their kinematic bodies: the ground must reach them.
            const Vector3 feet = spectator->transform().position();
            if (spectator->IsAlive() &&
                !Physics::Raycast(feet + Vector3(0, 0.5f, 0), Vector3(0, -1, 0), 1.0f, 1))
                ++offGround;
        }
        record.spectatorsOffGround = std::max(record.spectatorsOffGround, offGround);
        if (president && !president->IsAlive() && !record.presidentShot && !record.presidentTackled)
        {
            // A shot makes his body fall; a tackle leaves it kinematic.
            const bool falling = president->m_rigidbody && !president->m_rigidbody->isKinematic();
            (falling ? record.presidentShot : record.presidentTackled) = true;
        }
    }

    RunRecord record;

private:
    World& m_world;
    GameplayEvents::BasicDelegate m_onShot;
    std::set<const Spectator*> m_pushed;
};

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
    Outcome Play(std::vector<ScriptLine> script, int maxFrames, int* outFrames, int shift = 0,
                 RunRecord* outRecord = nullptr)
    {
        RunRecorder recorder(*world);
        const Outcome outcome = PlayRecorded(std::move(script), maxFrames, outFrames, shift, recorder);
        if (outRecord)
            *outRecord = recorder.record;
        return outcome;
    }

    Outcome PlayRecorded(std::vector<ScriptLine> script, int maxFrames, int* outFrames, int shift,
                         RunRecorder& recorder)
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
            recorder.Sample();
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

    // At the win: the President's head is over the car's seat, below the top of every part
    // of the car above it (no roof through which it would show) and below the windscreen's top,
    // so the camera sees him sitting in the open car.
    void ExpectSeatedInOpenCar()
    {
        President* president = world->FindObjectOfType<President>();
        Car* car = world->FindObjectOfType<Car>();
        ASSERT_TRUE(president && car);
        Transform* head = president->transform().Find("Torso/Head");
        ASSERT_NE(head, nullptr);
        const Vector3 headTop = head->position() + Vector3(0, 0.15f, 0);
        const Vector3 inCar = car->transform().InverseTransformPoint(headTop);
        EXPECT_LT(std::abs(inCar.x), 2.1f) << "the head is not over the car";
        EXPECT_LT(std::abs(inCar.z), 0.95f) << "the head is beside the car, not in it";
        EXPECT_LT(inCar.y, 1.45f) << "the head is higher than a sitting man's";
        int partsAbove = 0;
        for (Transform* part : car->transform().children())
        {
            const Vector3 local = part->InverseTransformPoint(headTop);
            // Over the head and reaching higher than its top (boxes are unit cubes scaled).
            const bool over = std::abs(local.x) < 0.5f && std::abs(local.z) < 0.5f && local.y < 0.5f;
            if (over && part->gameObject().activeInHierarchy())
                ++partsAbove;  // a part over the head that reaches higher than its top
        }
        EXPECT_EQ(partsAbove, 0) << "something of the car covers the President's head";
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

// How far each level's solution may be moved in time and still win, in frames, measured. The
// level waits for the player, so a later start only lets the crowd idle longer: `latest` is two
// seconds of that. An earlier start runs into the level's first frames, where the first presses
// of the routes fall together on frame 0 and the drawing is cut short: `earliest` is the last
// shift that still wins for every seed, and one frame more must lose for some seed, so that the
// row says where the level's edge is (B04's first route is short enough to survive more of it).
struct ShiftCase
{
    const char* scene;
    int earliest;
    int latest;
};
const ShiftCase SHIFTS[] = {
    {"B03", -25, 120}, {"B04", -29, 120}, {"B05", -25, 120},  {"B06", -25, 120},
    {"B01", -25, 120}, {"B02", -25, 120}, {"QX01", -25, 120}, {"Template", -25, 120},
};

class SolutionShift : public LevelPlaythrough
{
};

TEST_P(SolutionShift, WinsAtEveryShiftAndSeedUpToItsEdge)
{
    const std::string scene = GetParam();
    const auto script = SolutionOf(scene);
    ASSERT_FALSE(script.empty());
    const ShiftCase* c = nullptr;
    for (const ShiftCase& s : SHIFTS)
        if (scene == s.scene)
            c = &s;
    ASSERT_NE(c, nullptr) << scene << " has no row in SHIFTS";
    // The early edge and its neighbour, the unshifted neighbourhood and the late edge: the
    // outcome does not change inside the window, so these stand for all of it.
    const std::set<int> shifts = {c->earliest, c->earliest + 1, -1, 0, 1, c->latest};
    int failures = 0;
    for (int shift : shifts)
        for (uint32_t seed : SEEDS)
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
                static_cast<int>(std::size(SEEDS) * shifts.size()));

    int pastTheEdge = 0;
    for (uint32_t seed : SEEDS)
    {
        Load(scene, seed);
        int frames = 0;
        pastTheEdge += Play(script, 60 * 40, &frames, c->earliest - 1) == Outcome::WON ? 0 : 1;
    }
    EXPECT_GT(pastTheEdge, 0) << scene << " still wins for every seed shifted " << c->earliest - 1
                              << ": its row in SHIFTS no longer gives the level's edge";
}

// The solution without the routes that start on the bodyguards at `dropped` (ground points):
// a run that leaves the level's point undone.
std::vector<ScriptLine> WithoutRoutesFrom(const std::vector<ScriptLine>& script,
                                          const std::vector<Vector3>& dropped)
{
    std::vector<ScriptLine> out;
    bool skipping = false;
    for (const ScriptLine& l : script)
    {
        if (!l.isScreen && l.action == PointerAction::Down)
        {
            skipping = false;
            for (const Vector3& start : dropped)
                skipping = skipping ||
                           (std::abs(l.point.x - start.x) < 0.01f && std::abs(l.point.z - start.z) < 0.01f);
        }
        if (!skipping || l.isScreen)
            out.push_back(l);
        if (!l.isScreen && l.action == PointerAction::Up)
            skipping = false;
    }
    return out;
}

// What each level exists to teach, seen in the events of its winning run and of a run that
// leaves the point undone (nothing drawn, or the solution without some routes). A content
// change that wins or loses a level some other way fails here.
struct PointCase
{
    const char* scene;
    std::vector<Vector3> lossWithoutRoutesFrom;  // empty: the losing run draws nothing
    void (*won)(const RunRecord&);
    void (*lost)(const RunRecord&);
};

const Vector3 SNIPER_BLOCKER{-2.2f, 0, 2.0f};
const Vector3 ARMED_BODYGUARD{4.5f, 0, 1.5f};

const PointCase POINTS[] = {
    // Level 1: a tackle brings the gunman down before he fires; undrawn, his shot kills.
    {"B03",
     {},
     [](const RunRecord& r)
     {
         EXPECT_EQ(r.gunmenTackled, 1);
         EXPECT_EQ(r.gunshots, 0);
     },
     [](const RunRecord& r)
     {
         EXPECT_GE(r.gunshots, 1);
         EXPECT_TRUE(r.presidentShot);
     }},
    // The thug level: tackled before he gets to the President; undrawn, he runs and tackles him.
    {"B04",
     {},
     [](const RunRecord& r)
     {
         EXPECT_EQ(r.thugsTackled, 1);
         EXPECT_FALSE(r.thugTackledPresident);
         EXPECT_EQ(r.gunshots, 0);
     },
     [](const RunRecord& r)
     {
         EXPECT_TRUE(r.thugRan);
         EXPECT_TRUE(r.thugTackledPresident);
         EXPECT_TRUE(r.presidentTackled);
         EXPECT_EQ(r.gunshots, 0);
     }},
    // Two gunmen, two tackles.
    {"B05",
     {},
     [](const RunRecord& r)
     {
         EXPECT_EQ(r.gunmenTackled, 2);
         EXPECT_EQ(r.gunshots, 0);
     },
     [](const RunRecord& r) { EXPECT_TRUE(r.presidentShot); }},
    // The armed level: his shot downs the gunman no one can reach; without his route the
    // gunman's shot kills.
    {"B06",
     {ARMED_BODYGUARD},
     [](const RunRecord& r)
     {
         EXPECT_GE(r.attackersShot, 1);
         EXPECT_EQ(r.thugsTackled, 1);
     },
     [](const RunRecord& r)
     {
         EXPECT_EQ(r.attackersShot, 0);
         EXPECT_TRUE(r.presidentShot);
     }},
    // The sniper level: a bodyguard blocks the line and takes the shot; without him the sniper
    // shoots the President at the car.
    {"B01",
     {SNIPER_BLOCKER},
     [](const RunRecord& r)
     {
         EXPECT_TRUE(r.sniperLineBlocked);
         EXPECT_EQ(r.bodyguardsDown, 1);
         EXPECT_EQ(r.gunmenTackled, 1);
     },
     [](const RunRecord& r)
     {
         EXPECT_TRUE(r.sniperShot);
         EXPECT_FALSE(r.sniperLineBlocked);
         EXPECT_TRUE(r.presidentShot);
     }},
    // The crowd level: the thug is stopped before he reaches the crowd; undrawn, he pushes
    // through it and the President is tackled.
    {"B02",
     {},
     [](const RunRecord& r)
     {
         EXPECT_EQ(r.thugsTackled, 1);
         EXPECT_FALSE(r.presidentTackled);
     },
     [](const RunRecord& r)
     {
         EXPECT_GE(r.spectatorsPushed, 1);
         EXPECT_TRUE(r.thugRan);
         EXPECT_TRUE(r.presidentTackled);
     }},
    // Everything at once: tackles, the armed bodyguard's shot and the blocked line.
    {"QX01",
     {},
     [](const RunRecord& r)
     {
         EXPECT_GE(r.attackersTackled, 2);
         EXPECT_GE(r.attackersShot, 1);
         EXPECT_TRUE(r.sniperLineBlocked);
     },
     [](const RunRecord& r) { EXPECT_TRUE(r.presidentShot); }},
    {"Template",
     {},
     [](const RunRecord& r) { EXPECT_EQ(r.gunmenTackled, 1); },
     [](const RunRecord& r) { EXPECT_TRUE(r.presidentShot); }},
};

TEST_P(LevelPlaythrough, WinningAndLosingRunsShowTheLevelsPoint)
{
    const std::string scene = GetParam();
    const PointCase* c = nullptr;
    for (const PointCase& p : POINTS)
        if (scene == p.scene)
            c = &p;
    ASSERT_NE(c, nullptr) << scene << " has no row in POINTS";
    const auto solution = SolutionOf(scene);
    int frames = 0;
    for (uint32_t seed : {1u, 360u, 20261223u})
    {
        SCOPED_TRACE(scene + " seed " + std::to_string(seed));
        Load(scene, seed);
        RunRecord won;
        ASSERT_EQ(Play(solution, 60 * 40, &frames, 0, &won), Outcome::WON);
        {
            SCOPED_TRACE("winning run");
            c->won(won);
            EXPECT_EQ(won.spectatorsOffGround, 0);
            ExpectSeatedInOpenCar();
        }
        Load(scene, seed);
        const auto losing = c->lossWithoutRoutesFrom.empty()
                                ? std::vector<ScriptLine>{}
                                : WithoutRoutesFrom(solution, c->lossWithoutRoutesFrom);
        RunRecord lost;
        ASSERT_EQ(Play(losing, 60 * 40, &frames, 0, &lost), Outcome::LOST);
        {
            SCOPED_TRACE("losing run");
            c->lost(lost);
            EXPECT_EQ(lost.spectatorsOffGround, 0);
        }
    }
}

// Cases named after their level ("SolutionWins/B03"), so that one can be run alone by name.
std::string LevelName(const ::testing::TestParamInfo<const char*>& info)
{
    return info.param;
}
INSTANTIATE_TEST_SUITE_P(ShippedLevels, LevelPlaythrough,
                         ::testing::Values("B03", "B04", "B05", "B06", "B01", "B02", "QX01", "Template"),
                         LevelName);
INSTANTIATE_TEST_SUITE_P(ShippedLevels, SolutionShift,
                         ::testing::Values("B03", "B04", "B05", "B06", "B01", "B02", "QX01", "Template"),
                         LevelName);
}  // namespace
