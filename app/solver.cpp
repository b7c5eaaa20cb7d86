// The route solver (see solver.h). Sections:
//   1. small helpers: the solver's random numbers, ground geometry
//   2. reading a level's facts
//   3. candidate routes per bodyguard
//   4. playing plans: effects, outcomes, robustness
//   5. the search and the report
#include "app/solver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "engine/physics/collider.h"
#include "engine/runtime/world.h"
#include "game/actors/bodyguard.h"
#include "game/actors/car.h"
#include "game/actors/enemy_base.h"
#include "game/actors/gunman.h"
#include "game/actors/obstacle.h"
#include "game/actors/president.h"
#include "game/actors/sniper.h"
#include "game/actors/thug.h"

namespace guardline
{
namespace
{
// ---- 1. Helpers ----

// splitmix64: the same sequence on every platform, unlike the standard distributions.
class SolverRandom
{
public:
    explicit SolverRandom(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t Next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // An integer in [0, count).
    int Below(int count) { return count <= 1 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(count)); }

private:
    uint64_t m_state;
};

// A scene's point on the ground, rid of the float's tail (-4.2f reads -4.2): reports and the
// press points of scripts stay as the level file wrote them.
GroundPoint Ground(const engine::Vector3& v)
{
    return {std::round(static_cast<double>(v.x) * 1e4) / 1e4,
            std::round(static_cast<double>(v.z) * 1e4) / 1e4};
}
GroundPoint Add(GroundPoint a, GroundPoint b)
{
    return {a.x + b.x, a.z + b.z};
}
GroundPoint Sub(GroundPoint a, GroundPoint b)
{
    return {a.x - b.x, a.z - b.z};
}
GroundPoint Scale(GroundPoint a, double s)
{
    return {a.x * s, a.z * s};
}
GroundPoint Lerp(GroundPoint a, GroundPoint b, double t)
{
    return Add(a, Scale(Sub(b, a), t));
}
double Length(GroundPoint a)
{
    return std::sqrt(a.x * a.x + a.z * a.z);
}
double Distance(GroundPoint a, GroundPoint b)
{
    return Length(Sub(a, b));
}
GroundPoint Unit(GroundPoint a)
{
    const double l = Length(a);
    return l > 1e-9 ? Scale(a, 1.0 / l) : GroundPoint{0, 1};
}
// `a` turned by `degrees` counter-clockwise seen from above (x right, z up the screen).
GroundPoint Turn(GroundPoint a, double degrees)
{
    const double r = degrees * 3.14159265358979323846 / 180.0;
    return {a.x * std::cos(r) - a.z * std::sin(r), a.x * std::sin(r) + a.z * std::cos(r)};
}
// Way-points are kept to two decimals: solution files and records stay readable.
GroundPoint Rounded(GroundPoint a)
{
    return {std::round(a.x * 100.0) / 100.0, std::round(a.z * 100.0) / 100.0};
}

// The part of the ground where routes can be drawn: on screen, with room round the edges.
constexpr double MIN_X = -5.8, MAX_X = 5.8, MIN_Z = -1.0, MAX_Z = 12.5;
// How far a way-point keeps from furniture: a body radius and a little.
constexpr double FURNITURE_MARGIN = 0.4;

// Distance from `p` to a piece's footprint (0 inside).
double DistanceToPiece(GroundPoint p, const LevelFacts::Piece& piece)
{
    const GroundPoint local = Turn(Sub(p, piece.centre), piece.yawDegrees);
    if (piece.radius > 0)
        return std::max(Length(local) - piece.radius, 0.0);
    const double dx = std::max(std::abs(local.x) - piece.halfExtents.x, 0.0);
    const double dz = std::max(std::abs(local.z) - piece.halfExtents.z, 0.0);
    return std::sqrt(dx * dx + dz * dz);
}

bool Drawable(GroundPoint p, const LevelFacts& facts)
{
    if (p.x < MIN_X || p.x > MAX_X || p.z < MIN_Z || p.z > MAX_Z)
        return false;
    for (const LevelFacts::Piece& piece : facts.furniture)
        if (DistanceToPiece(p, piece) < FURNITURE_MARGIN)
            return false;
    return true;
}

// The first piece the segment a-b passes within a body's width of, or nullptr.
const LevelFacts::Piece* PieceAcross(GroundPoint a, GroundPoint b, const LevelFacts& facts)
{
    const double length = Distance(a, b);
    const int steps = std::max(2, static_cast<int>(length / 0.1));
    for (const LevelFacts::Piece& piece : facts.furniture)
        for (int i = 1; i < steps; ++i)
            if (DistanceToPiece(Lerp(a, b, static_cast<double>(i) / steps), piece) < OBSTACLE_CLEARANCE)
                return &piece;
    return nullptr;
}

// ---- 2. Facts ----

LevelFacts FactsOf(engine::World& world)
{
    LevelFacts facts;
    for (Bodyguard* guard : world.FindObjectsOfType<Bodyguard>())
    {
        LevelFacts::Guard g;
        g.position = Ground(guard->transform().position());
        g.armed = guard->WieldingGun();
        if (engine::GameObject* range = guard->m_range.Get())
            if (auto* sphere = range->GetComponent<engine::SphereCollider>())
                g.range = sphere->radius();
        facts.guards.push_back(g);
    }
    for (EnemyBase* enemy : world.FindObjectsOfType<EnemyBase>())
    {
        LevelFacts::Attacker a;
        a.kind =
            dynamic_cast<Thug*>(enemy) ? LevelFacts::AttackerKind::THUG : LevelFacts::AttackerKind::GUNMAN;
        a.position = Ground(enemy->transform().position());
        a.forward = Unit(Ground(enemy->transform().forward()));
        a.radius = enemy->m_radius;
        facts.attackers.push_back(a);
    }
    if (Sniper* sniper = world.FindObjectOfType<Sniper>())
    {
        facts.sniper = true;
        facts.sniperPosition = Ground(sniper->transform().position());
    }
    if (President* president = world.FindObjectOfType<President>())
    {
        facts.presidentStart = Ground(president->transform().position());
        if (Car* car = president->m_car.Get(); car && car->CarSeat())
            facts.seat = Ground(car->CarSeat()->position());
    }
    if (const Obstacles* obstacles = world.FindSystem<Obstacles>())
        for (const Obstacle* o : obstacles->All())
        {
            LevelFacts::Piece piece;
            piece.centre = Ground(o->transform().position());
            const engine::Vector3 scale = o->transform().lossyScale();
            piece.yawDegrees = o->transform().eulerAngles().y;
            if (o->m_radius > 0)
                piece.radius = o->m_radius * std::max(std::abs(scale.x), std::abs(scale.z));
            else
                piece.halfExtents = {0.5 * o->m_size.x * std::abs(scale.x),
                                     0.5 * o->m_size.y * std::abs(scale.z)};
            facts.furniture.push_back(piece);
        }
    return facts;
}

// ---- 3. Candidates ----

struct Candidate
{
    Route route;
    std::string label;
};

void AddCandidate(std::vector<Candidate>& out, const LevelFacts& facts, GroundPoint start,
                  std::vector<GroundPoint> waypoints, std::string label, bool endsOnAttacker)
{
    for (size_t i = 0; i < waypoints.size(); ++i)
    {
        waypoints[i] = Rounded(waypoints[i]);
        // An attacker's own spot is where the route ends on him; every other point must be
        // free ground on screen.
        const bool last = i + 1 == waypoints.size();
        if (!(last && endsOnAttacker) && !Drawable(waypoints[i], facts))
            return;
    }
    for (const Candidate& c : out)
        if (c.route.waypoints == waypoints)
            return;
    out.push_back({Route{start, std::move(waypoints)}, std::move(label)});
}

// The President's walk, from his start to the seat.
GroundPoint Walk(const LevelFacts& facts, double fraction)
{
    return Lerp(facts.presidentStart, facts.seat, fraction);
}

std::vector<Candidate> CandidatesFor(const LevelFacts& facts, size_t guardIndex)
{
    const LevelFacts::Guard& guard = facts.guards[guardIndex];
    const GroundPoint g = guard.position;
    std::vector<Candidate> out;
    for (size_t a = 0; a < facts.attackers.size(); ++a)
    {
        const LevelFacts::Attacker& attacker = facts.attackers[a];
        const std::string name =
            (attacker.kind == LevelFacts::AttackerKind::THUG ? "thug " : "gunman ") + std::to_string(a);
        AddCandidate(out, facts, g, {attacker.position}, "straight at " + name, true);
        // Round a piece of furniture across the straight way, by either side.
        if (const LevelFacts::Piece* piece = PieceAcross(g, attacker.position, facts))
        {
            const GroundPoint across = Turn(Unit(Sub(attacker.position, g)), 90);
            const double reach =
                (piece->radius > 0 ? piece->radius : Length(piece->halfExtents)) + OBSTACLE_CLEARANCE + 0.35;
            for (double side : {1.0, -1.0})
                AddCandidate(out, facts, g,
                             {Add(piece->centre, Scale(across, side * reach)), attacker.position},
                             "round the furniture to " + name, true);
        }
        if (attacker.kind == LevelFacts::AttackerKind::GUNMAN)
        {
            // Out of his sight: to his back or his side first.
            for (double angle : {180.0, 115.0, -115.0})
                AddCandidate(
                    out, facts, g,
                    {Add(attacker.position, Scale(Turn(attacker.forward, angle), 1.4)), attacker.position},
                    "behind " + name, true);
            if (guard.armed && guard.range > 0)
            {
                // Close enough for his range to take the gunman in, and stand.
                const double reach = std::max(guard.range - 0.6, 0.8);
                AddCandidate(out, facts, g,
                             {Add(attacker.position, Scale(Unit(Sub(g, attacker.position)), reach))},
                             "in range of " + name, false);
                for (double angle : {100.0, -100.0})
                    AddCandidate(out, facts, g,
                                 {Add(attacker.position, Scale(Turn(attacker.forward, angle), reach))},
                                 "in range of " + name + " from the side", false);
            }
        }
        else
        {
            // Across his run: between him and the nearest point of the President's walk.
            double best = 0;
            double bestDistance = std::numeric_limits<double>::max();
            for (int i = 0; i <= 20; ++i)
            {
                const double d = Distance(Walk(facts, i / 20.0), attacker.position);
                if (d < bestDistance)
                {
                    bestDistance = d;
                    best = i / 20.0;
                }
            }
            for (double t : {0.35, 0.6})
                AddCandidate(out, facts, g, {Lerp(attacker.position, Walk(facts, best), t)},
                             "across the run of " + name, false);
        }
    }
    if (facts.sniper)
    {
        // Onto the sniper's line to the President at a moment of his walk, low enough on the
        // line for a body to meet it.
        for (double walk : {0.3, 0.6, 0.9})
            for (double along : {0.7, 0.85})
                AddCandidate(out, facts, g, {Lerp(facts.sniperPosition, Walk(facts, walk), along)},
                             "into the sniper's line", false);
    }
    return out;
}

// ---- 4. Playing plans ----

// What one play showed.
struct Play
{
    RoundOutcome outcome = RoundOutcome::UNFINISHED;
    int frames = 0;
    int deathFrame = -1;
    bool ran = true;  // false when the solve was cancelled before it
    // Frame each threat was removed (attackers in order, then the sniper), -1 when it was not.
    std::vector<int> removed;
    int RemovedCount() const
    {
        return static_cast<int>(std::count_if(removed.begin(), removed.end(), [](int f) { return f >= 0; }));
    }
    uint32_t Mask() const
    {
        uint32_t mask = 0;
        for (size_t i = 0; i < removed.size(); ++i)
            if (removed[i] >= 0)
                mask |= 1u << i;
        return mask;
    }
    // Better plays first: won, then more threats removed, then a later death.
    bool BetterThan(const Play& other) const
    {
        if ((outcome == RoundOutcome::WON) != (other.outcome == RoundOutcome::WON))
            return outcome == RoundOutcome::WON;
        if (RemovedCount() != other.RemovedCount())
            return RemovedCount() > other.RemovedCount();
        return deathFrame > other.deathFrame;
    }
};

// One play to run: a plan and how it is played (see Player::Run).
struct Job
{
    RoutePlan plan;
    // Wait for the loss notification instead of stopping at the death (to see what the routes
    // still do meanwhile).
    bool untilOutcome = false;
    int shift = 0;    // frames the drawing is moved by
    int retries = 0;  // attempts given up before the played one
};

class Player
{
public:
    Player(const SolverOptions& options, std::string scene, size_t threats)
        : m_options(options),
          m_scene(std::move(scene)),
          m_threats(threats),
          m_threads(ThreadCount(options.threads))
    {
    }

    // Plays `job` on the level clock in a world of its own; any thread (it only reads the
    // player). A cancelled solve gets an unfinished play that did not run.
    Play Run(const Job& job) const
    {
        if (m_options.cancel && m_options.cancel->load())
        {
            Play stopped;
            stopped.ran = false;
            stopped.removed.assign(m_threats, -1);
            return stopped;
        }
        SimulationOptions options;
        options.assetsPath = m_options.assetsPath;
        options.scene = m_scene;
        options.clock = ScriptClock::LEVEL_START;
        options.maxFrames = 60 * 30;
        options.stopAtDeath = !job.untilOutcome;
        options.retries = job.retries;
        InputScript script = PlanScript(job.plan);
        for (ScriptEvent& e : script.events)
            e.frame += job.shift;
        script.lastFrame += job.shift;

        Play play;
        play.removed.assign(m_threats, -1);
        std::vector<engine::Handle<EnemyBase>> enemies;
        engine::Handle<Sniper> sniper;
        engine::Handle<President> president;
        const SimulationResult result = Simulation(options).Run(
            script,
            [&](engine::World& world, int frame)
            {
                if (frame == 0)
                {
                    for (EnemyBase* e : world.FindObjectsOfType<EnemyBase>())
                        enemies.emplace_back(e);
                    sniper = engine::Handle<Sniper>(world.FindObjectOfType<Sniper>());
                    president = engine::Handle<President>(world.FindObjectOfType<President>());
                }
                for (size_t i = 0; i < enemies.size() && i < m_threats; ++i)
                    if (play.removed[i] < 0 && enemies[i].Get() && !enemies[i]->IsAlive())
                        play.removed[i] = frame;
                // The sniper is out of the game once his one shot went into a bodyguard.
                if (Sniper* s = sniper.Get(); s && s->HasShot() && m_threats > enemies.size())
                {
                    const President* p = president.Get();
                    if (play.removed.back() < 0 && p && p->IsAlive())
                        play.removed.back() = frame;
                }
                return true;
            });
        play.outcome = result.outcome;
        play.frames = result.frames;
        play.deathFrame = result.deathFrame;
        return play;
    }

    // Plays every job; the plays in the jobs' order.
    std::vector<Play> RunAll(std::vector<Job> jobs);

    // True when `plan` wins with its drawing moved by every shift, and as a retry.
    bool Robust(const RoutePlan& plan);

    // Simulations played side by side (1: each on the calling thread when it is needed).
    int threads() const { return m_threads; }

    // Plays the solve read, counted on the calling thread: the same for any number of threads.
    int simulations = 0;
    // Plays run ahead on worker threads that the solve never needed (0 on one thread).
    int discarded = 0;

private:
    static int ThreadCount(int requested)
    {
        if (requested > 0)
            return requested;
        return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
    }

    const SolverOptions& m_options;
    std::string m_scene;
    size_t m_threats;
    int m_threads;
};

// A list of jobs whose plays a reader takes one by one, in the jobs' order, and may stop reading
// at any point (a win found, a shift lost). On one thread a play is run as it is taken, on the
// calling thread. On more, as many worker threads run the jobs ahead of the reader, each play in
// a world of its own, at most twice their number past the one being read; the plays that are
// never taken are thrown away when the lookahead goes. Either way the reader sees the same plays
// in the same order, so whatever it decides from them does not depend on the threads. A reader
// may open another lookahead while one is open (a probe's win checked at every shift): the
// outer one's workers go on within their window beside the inner one's, so for a moment up to
// twice the threads play at once.
class Lookahead
{
public:
    Lookahead(Player& player, std::vector<Job> jobs)
        : m_player(player),
          m_jobs(std::move(jobs)),
          m_plays(m_jobs.size()),
          m_errors(m_jobs.size()),
          m_state(m_jobs.size(), State::WAITING)
    {
        const size_t workers =
            m_player.threads() > 1 ? std::min(static_cast<size_t>(m_player.threads()), m_jobs.size()) : 0;
        m_window = 2 * workers;
        for (size_t t = 0; t < workers; ++t)
            m_workers.emplace_back([this] { Work(); });
    }
    // Stops the workers, after the plays they are in.
    ~Lookahead()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread& worker : m_workers)
            worker.join();
        for (size_t i = 0; i < m_jobs.size(); ++i)
            if (m_state[i] == State::DONE && m_plays[i].ran)
                ++m_player.discarded;
    }
    Lookahead(const Lookahead&) = delete;
    Lookahead& operator=(const Lookahead&) = delete;

    size_t size() const { return m_jobs.size(); }
    const Job& job(size_t i) const { return m_jobs[i]; }

    // The play of job `i`, waiting for it when a worker is still on it; `i` grows from one call
    // to the next. Rethrows what the play threw.
    Play Take(size_t i)
    {
        Play play;
        if (m_workers.empty())
            play = m_player.Run(m_jobs[i]);
        else
        {
            std::unique_lock lock(m_mutex);
            m_reading = i;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_state[i] == State::DONE; });
            m_state[i] = State::TAKEN;
            if (m_errors[i])
                std::rethrow_exception(m_errors[i]);
            play = std::move(m_plays[i]);
        }
        if (play.ran)
            ++m_player.simulations;
        return play;
    }

private:
    enum class State
    {
        WAITING,  // not started
        RUNNING,  // a worker is on it
        DONE,     // played, not taken
        TAKEN
    };

    void Work()
    {
        std::unique_lock lock(m_mutex);
        for (;;)
        {
            m_changed.wait(
                lock, [&] { return m_stop || m_next >= m_jobs.size() || m_next < m_reading + m_window; });
            if (m_stop || m_next >= m_jobs.size())
                return;
            const size_t i = m_next++;
            m_state[i] = State::RUNNING;
            lock.unlock();
            Play play;
            std::exception_ptr error;
            try
            {
                play = m_player.Run(m_jobs[i]);
            }
            catch (...)
            {
                error = std::current_exception();
            }
            lock.lock();
            m_plays[i] = std::move(play);
            m_errors[i] = error;
            m_state[i] = State::DONE;
            m_changed.notify_all();
        }
    }

    Player& m_player;
    const std::vector<Job> m_jobs;
    // Guarded by m_mutex while there are workers.
    std::vector<Play> m_plays;
    std::vector<std::exception_ptr> m_errors;
    std::vector<State> m_state;
    size_t m_next = 0;     // the first job no worker has started
    size_t m_reading = 0;  // the job the reader takes next
    bool m_stop = false;
    size_t m_window = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::thread> m_workers;  // last: they start once the rest is set up
};

std::vector<Play> Player::RunAll(std::vector<Job> jobs)
{
    Lookahead lookahead(*this, std::move(jobs));
    std::vector<Play> plays;
    for (size_t i = 0; i < lookahead.size(); ++i)
        plays.push_back(lookahead.Take(i));
    return plays;
}

bool Player::Robust(const RoutePlan& plan)
{
    std::vector<Job> jobs;
    for (int shift : m_options.shifts)
        jobs.push_back({plan, false, shift, 0});
    if (m_options.retry)
        jobs.push_back({plan, false, 0, 1});
    Lookahead lookahead(*this, std::move(jobs));
    for (size_t i = 0; i < lookahead.size(); ++i)
        if (lookahead.Take(i).outcome != RoundOutcome::WON)
            return false;
    return true;
}

RoutePlan PlanOf(const std::vector<const Candidate*>& chosen)
{
    RoutePlan plan;
    for (const Candidate* c : chosen)
        if (c)
            plan.push_back(c->route);
    return plan;
}

// The way-points of a plan for the report.
nlohmann::json RoutesJson(const RoutePlan& plan)
{
    nlohmann::json routes = nlohmann::json::array();
    for (const Route& route : plan)
    {
        nlohmann::json waypoints = nlohmann::json::array();
        for (const GroundPoint& p : route.waypoints)
            waypoints.push_back({p.x, p.z});
        routes.push_back({{"start", {route.start.x, route.start.z}}, {"waypoints", waypoints}});
    }
    return routes;
}
}  // namespace

namespace
{
// The measured difficulty: `samples` random route sets, one candidate per bodyguard.
void Sample(SolveReport& report, const std::vector<std::vector<Candidate>>& candidates, Player& player,
            SolverRandom& random, int samples)
{
    // Every route set is drawn first, in order on this thread: the one played as the i-th
    // sample depends on the seed and i only, not on which thread plays it or when.
    std::vector<Job> jobs;
    for (int s = 0; s < samples; ++s)
    {
        RoutePlan plan;
        for (const std::vector<Candidate>& own : candidates)
            if (!own.empty())
                plan.push_back(own[static_cast<size_t>(random.Below(static_cast<int>(own.size())))].route);
        if (plan.empty())
            break;
        jobs.push_back({std::move(plan)});
    }
    for (const Play& play : player.RunAll(std::move(jobs)))
    {
        ++report.samples;
        if (play.outcome == RoundOutcome::WON)
            ++report.sampleWins;
    }
    report.difficulty =
        report.samples > 0 ? 1.0 - static_cast<double>(report.sampleWins) / report.samples : 1.0;
}
}  // namespace

// ---- 2. Facts (public) ----

LevelFacts ReadLevelFacts(const std::string& assetsPath, const std::string& scene, std::string& outError)
{
    SimulationOptions options;
    options.assetsPath = assetsPath;
    options.scene = scene;
    options.clock = ScriptClock::LEVEL_START;
    LevelFacts facts;
    bool read = false;
    const SimulationResult result = Simulation(options).Run({},
                                                            [&](engine::World& world, int)
                                                            {
                                                                facts = FactsOf(world);
                                                                read = true;
                                                                return false;
                                                            });
    if (!result.error.empty())
        outError = result.error;
    else if (!read)
        outError = "the level '" + scene + "' did not appear";
    else if (facts.guards.empty())
        outError = "the level '" + scene + "' has no bodyguard";
    else if (Distance(facts.presidentStart, facts.seat) < 1e-6)
        outError = "the level '" + scene + "' has no President walking to a car";
    if (!outError.empty())
        facts.guards.clear();
    return facts;
}

RoutePlan NothingPlan(const LevelFacts& facts)
{
    if (facts.guards.empty())
        return {};
    return {Route{facts.guards[0].position, {}}};
}

RoutePlan NaivePlan(const LevelFacts& facts)
{
    RoutePlan plan;
    for (const LevelFacts::Guard& guard : facts.guards)
    {
        const LevelFacts::Attacker* nearest = nullptr;
        for (const LevelFacts::Attacker& a : facts.attackers)
            if (!nearest ||
                Distance(a.position, guard.position) < Distance(nearest->position, guard.position))
                nearest = &a;
        if (nearest)
            plan.push_back(Route{guard.position, {Rounded(nearest->position)}});
        else if (facts.sniper)
            plan.push_back(Route{guard.position, {Rounded(facts.sniperPosition)}});
    }
    return plan;
}

// ---- 5. Search and report ----

SolveReport SolveLevel(const std::string& scene, const SolverOptions& options)
{
    const auto begin = std::chrono::steady_clock::now();
    SolveReport report;
    report.scene = scene;
    report.facts = ReadLevelFacts(options.assetsPath, scene, report.error);
    const LevelFacts& facts = report.facts;
    if (!report.error.empty())
        return report;
    const size_t threats = facts.attackers.size() + (facts.sniper ? 1 : 0);
    const uint32_t everyThreat = threats >= 32 ? ~0u : (1u << threats) - 1u;
    Player player(options, scene, threats);
    // Separate draws for the search and for the samples, so that the measured difficulty does
    // not depend on how long the search took (MeasureLevel gives the same).
    SolverRandom random(options.seed * 0x9E3779B97F4A7C15ull + 1);
    SolverRandom sampling(options.seed);

    const RoutePlan naive = NaivePlan(facts);
    const std::vector<Play> baselines = player.RunAll({{NothingPlan(facts)}, {naive}});
    report.nothingLoses = baselines[0].outcome != RoundOutcome::WON;
    const Play& naivePlay = baselines[1];
    report.naiveWins = naivePlay.outcome == RoundOutcome::WON;

    // Candidates, and what each does alone.
    const size_t guards = facts.guards.size();
    std::vector<std::vector<Candidate>> candidates(guards);
    struct Kept
    {
        const Candidate* candidate;
        Play play;
    };
    std::vector<std::vector<Kept>> kept(guards);
    std::vector<std::pair<RoutePlan, Play>> tried;
    auto solvedBy = [&](const RoutePlan& plan, const Play& play)
    {
        if (play.outcome != RoundOutcome::WON || !player.Robust(plan))
            return false;
        report.solved = true;
        report.solution = plan;
        report.solutionFrames = play.frames;
        return true;
    };
    if (naivePlay.outcome == RoundOutcome::WON)
        solvedBy(naive, naivePlay);
    for (size_t g = 0; g < guards; ++g)
    {
        candidates[g] = CandidatesFor(facts, g);
        report.candidates += static_cast<int>(candidates[g].size());
    }
    // What each candidate does alone; per distinct set of threats it removes, the candidate
    // that removes them soonest is kept. Every bodyguard's candidates in one list, so that the
    // workers go on from one bodyguard's to the next.
    std::vector<Job> probes;
    std::vector<size_t> firstProbe(guards);  // index of each bodyguard's first candidate in it
    for (size_t g = 0; g < guards; ++g)
    {
        firstProbe[g] = probes.size();
        for (const Candidate& c : candidates[g])
            probes.push_back({RoutePlan{c.route}, true});
    }
    std::optional<Lookahead> probed;
    if (!report.solved)
        probed.emplace(player, std::move(probes));
    for (size_t g = 0; g < guards && !report.solved; ++g)
    {
        std::map<uint32_t, size_t> bestByMask;
        auto latest = [](const Play& p) { return *std::max_element(p.removed.begin(), p.removed.end()); };
        for (size_t i = 0; i < candidates[g].size(); ++i)
        {
            const Candidate& c = candidates[g][i];
            const RoutePlan& alone = probed->job(firstProbe[g] + i).plan;
            const Play play = probed->Take(firstProbe[g] + i);
            tried.emplace_back(alone, play);
            if (solvedBy(alone, play))
                break;
            const uint32_t mask = play.Mask();
            if (mask == 0)
                continue;
            auto it = bestByMask.find(mask);
            if (it == bestByMask.end())
            {
                bestByMask[mask] = kept[g].size();
                kept[g].push_back({&c, play});
            }
            else if (latest(play) < latest(kept[g][it->second].play))
                kept[g][it->second] = {&c, play};
        }
        report.kept += static_cast<int>(kept[g].size());
    }
    probed.reset();

    // Sets of kept candidates (or no route) that remove every threat, soonest first.
    if (!report.solved)
    {
        struct Cover
        {
            std::vector<int> pick;  // per guard: index into kept, -1 for no route
            uint32_t mask = 0;
            int done = 0;  // frame by which every covered threat is removed, alone
            int routes = 0;
        };
        std::vector<Cover> covers;
        std::vector<int> pick(guards, -1);
        auto recurse = [&](auto&& self, size_t g) -> void
        {
            if (g == guards)
            {
                Cover c;
                c.pick = pick;
                std::vector<int> earliest(threats, -1);
                for (size_t i = 0; i < guards; ++i)
                {
                    if (pick[i] < 0)
                        continue;
                    ++c.routes;
                    const Play& p = kept[i][static_cast<size_t>(pick[i])].play;
                    for (size_t t = 0; t < threats; ++t)
                        if (p.removed[t] >= 0 && (earliest[t] < 0 || p.removed[t] < earliest[t]))
                            earliest[t] = p.removed[t];
                }
                for (size_t t = 0; t < threats; ++t)
                    if (earliest[t] >= 0)
                    {
                        c.mask |= 1u << t;
                        c.done = std::max(c.done, earliest[t]);
                    }
                if (c.routes > 0)
                    covers.push_back(std::move(c));
                return;
            }
            for (int k = -1; k < static_cast<int>(kept[g].size()); ++k)
            {
                pick[g] = k;
                self(self, g + 1);
            }
            pick[g] = -1;
        };
        recurse(recurse, 0);
        auto coverCount = [](uint32_t mask) { return __builtin_popcount(mask); };
        std::stable_sort(covers.begin(), covers.end(),
                         [&](const Cover& a, const Cover& b)
                         {
                             if (coverCount(a.mask) != coverCount(b.mask))
                                 return coverCount(a.mask) > coverCount(b.mask);
                             if ((a.mask == everyThreat) != (b.mask == everyThreat))
                                 return a.mask == everyThreat;
                             if (a.done != b.done)
                                 return a.done < b.done;
                             return a.routes < b.routes;
                         });
        int budget = options.searchBudget;
        {
            // The covers the budget allows, read in order until one wins.
            std::vector<Job> jobs;
            for (size_t i = 0; i < covers.size() && static_cast<int>(i) < budget; ++i)
            {
                std::vector<const Candidate*> chosen;
                for (size_t g = 0; g < guards; ++g)
                    chosen.push_back(covers[i].pick[g] < 0
                                         ? nullptr
                                         : kept[g][static_cast<size_t>(covers[i].pick[g])].candidate);
                jobs.push_back({PlanOf(chosen)});
            }
            budget -= static_cast<int>(jobs.size());
            Lookahead combined(player, std::move(jobs));
            for (size_t i = 0; i < combined.size() && !report.solved; ++i)
            {
                const Play play = combined.Take(i);
                tried.emplace_back(combined.job(i).plan, play);
                solvedBy(combined.job(i).plan, play);
            }
        }
        // A local search over every candidate from the best play so far, with what is left of
        // the budget: one bodyguard's route changed at a time, kept when the play is better.
        if (!report.solved && !tried.empty())
        {
            size_t best = 0;
            for (size_t i = 1; i < tried.size(); ++i)
                if (tried[i].second.BetterThan(tried[best].second))
                    best = i;
            RoutePlan current = tried[best].first;
            Play currentPlay = tried[best].second;
            // The plan per guard: the route that starts on him, if any.
            auto routeOf = [&](const RoutePlan& plan, size_t g) -> const Route*
            {
                for (const Route& r : plan)
                    if (r.start == facts.guards[g].position)
                        return &r;
                return nullptr;
            };
            bool improved = true;
            while (improved && budget > 0 && !report.solved)
            {
                improved = false;
                for (size_t step = 0; step < guards && budget > 0 && !report.solved; ++step)
                {
                    const size_t g =
                        (step + static_cast<size_t>(random.Below(static_cast<int>(guards)))) % guards;
                    // The plan with guard g's route replaced by his k-th candidate (no route
                    // past the last), the others' as in `current`.
                    auto variant = [&](size_t k)
                    {
                        RoutePlan plan;
                        for (size_t other = 0; other < guards; ++other)
                        {
                            if (other == g)
                            {
                                if (k < candidates[g].size())
                                    plan.push_back(candidates[g][k].route);
                            }
                            else if (const Route* r = routeOf(current, other))
                                plan.push_back(*r);
                        }
                        return plan;
                    };
                    // The variants from k on, as many as the budget allows, built on `current`:
                    // a better play changes `current`, so the rest are built again from there.
                    size_t k = 0;
                    while (k <= candidates[g].size() && budget > 0 && !report.solved)
                    {
                        std::vector<Job> jobs;
                        std::vector<size_t> ks;
                        for (size_t j = k;
                             j <= candidates[g].size() && static_cast<int>(jobs.size()) < budget; ++j)
                            if (RoutePlan plan = variant(j); !plan.empty())
                            {
                                jobs.push_back({std::move(plan)});
                                ks.push_back(j);
                            }
                        k = candidates[g].size() + 1;
                        Lookahead variants(player, std::move(jobs));
                        for (size_t i = 0; i < variants.size(); ++i)
                        {
                            --budget;
                            const Play play = variants.Take(i);
                            const RoutePlan& plan = variants.job(i).plan;
                            if (solvedBy(plan, play))
                                break;
                            if (play.BetterThan(currentPlay))
                            {
                                current = plan;
                                currentPlay = play;
                                improved = true;
                                k = ks[i] + 1;
                                break;
                            }
                        }
                    }
                }
            }
        }
    }

    Sample(report, candidates, player, sampling, options.samples);
    report.simulations = player.simulations;
    report.discarded = player.discarded;
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    return report;
}

SolveReport MeasureLevel(const std::string& scene, const SolverOptions& options)
{
    const auto begin = std::chrono::steady_clock::now();
    SolveReport report;
    report.scene = scene;
    report.facts = ReadLevelFacts(options.assetsPath, scene, report.error);
    if (!report.error.empty())
        return report;
    const LevelFacts& facts = report.facts;
    Player player(options, scene, facts.attackers.size() + (facts.sniper ? 1 : 0));
    SolverRandom sampling(options.seed);
    const std::vector<Play> baselines = player.RunAll({{NothingPlan(facts)}, {NaivePlan(facts)}});
    report.nothingLoses = baselines[0].outcome != RoundOutcome::WON;
    report.naiveWins = baselines[1].outcome == RoundOutcome::WON;
    std::vector<std::vector<Candidate>> candidates(facts.guards.size());
    for (size_t g = 0; g < facts.guards.size(); ++g)
    {
        candidates[g] = CandidatesFor(facts, g);
        report.candidates += static_cast<int>(candidates[g].size());
    }
    Sample(report, candidates, player, sampling, options.samples);
    report.simulations = player.simulations;
    report.discarded = player.discarded;
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    return report;
}

std::string ReportJson(const SolveReport& report)
{
    nlohmann::ordered_json j;
    j["scene"] = report.scene;
    if (!report.error.empty())
        j["error"] = report.error;
    j["solved"] = report.solved;
    j["solution_frames"] = report.solutionFrames;
    j["routes"] = RoutesJson(report.solution);
    j["nothing_loses"] = report.nothingLoses;
    j["naive_wins"] = report.naiveWins;
    j["samples"] = report.samples;
    j["sample_wins"] = report.sampleWins;
    j["difficulty"] = std::round(report.difficulty * 1000.0) / 1000.0;
    j["candidates"] = report.candidates;
    j["kept"] = report.kept;
    j["simulations"] = report.simulations;
    j["seconds"] = std::round(report.seconds * 1000.0) / 1000.0;
    return j.dump();
}

}  // namespace guardline
