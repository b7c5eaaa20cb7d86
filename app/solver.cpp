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
#include <cstdio>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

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

class Player
{
public:
    Player(const SolverOptions& options, std::string scene, size_t threats)
        : m_options(options), m_scene(std::move(scene)), m_threats(threats)
    {
    }

    // Plays `plan` on the level clock; `untilOutcome` waits for the loss notification instead
    // of stopping at the death (to see what the routes still do meanwhile).
    Play Run(const RoutePlan& plan, bool untilOutcome = false, int shift = 0, int retries = 0)
    {
        if (m_options.cancel && m_options.cancel->load())
        {
            Play stopped;
            stopped.outcome = RoundOutcome::UNFINISHED;
            stopped.removed.assign(m_threats, -1);
            return stopped;
        }
        ++simulations;
        SimulationOptions options;
        options.assetsPath = m_options.assetsPath;
        options.scene = m_scene;
        options.clock = ScriptClock::LEVEL_START;
        options.maxFrames = 60 * 30;
        options.stopAtDeath = !untilOutcome;
        options.retries = retries;
        InputScript script = PlanScript(plan);
        for (ScriptEvent& e : script.events)
            e.frame += shift;
        script.lastFrame += shift;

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

    // True when `plan` wins with its drawing moved by every shift, and as a retry.
    bool Robust(const RoutePlan& plan)
    {
        for (int shift : m_options.shifts)
            if (Run(plan, false, shift).outcome != RoundOutcome::WON)
                return false;
        return !m_options.retry || Run(plan, false, 0, 1).outcome == RoundOutcome::WON;
    }

    int simulations = 0;

private:
    const SolverOptions& m_options;
    std::string m_scene;
    size_t m_threats;
};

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
    for (int s = 0; s < samples; ++s)
    {
        RoutePlan plan;
        for (const std::vector<Candidate>& own : candidates)
            if (!own.empty())
                plan.push_back(own[static_cast<size_t>(random.Below(static_cast<int>(own.size())))].route);
        if (plan.empty())
            break;
        ++report.samples;
        if (player.Run(plan).outcome == RoundOutcome::WON)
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

    report.nothingLoses = player.Run(NothingPlan(facts)).outcome != RoundOutcome::WON;
    const RoutePlan naive = NaivePlan(facts);
    const Play naivePlay = player.Run(naive);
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
    // that removes them soonest is kept.
    for (size_t g = 0; g < guards && !report.solved; ++g)
    {
        std::map<uint32_t, size_t> bestByMask;
        auto latest = [](const Play& p) { return *std::max_element(p.removed.begin(), p.removed.end()); };
        for (const Candidate& c : candidates[g])
        {
            const RoutePlan alone{c.route};
            const Play play = player.Run(alone, true);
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
        for (const Cover& cover : covers)
        {
            if (budget-- <= 0 || report.solved)
                break;
            std::vector<const Candidate*> chosen;
            for (size_t g = 0; g < guards; ++g)
                chosen.push_back(cover.pick[g] < 0 ? nullptr
                                                   : kept[g][static_cast<size_t>(cover.pick[g])].candidate);
            const RoutePlan plan = PlanOf(chosen);
            const Play play = player.Run(plan);
            tried.emplace_back(plan, play);
            solvedBy(plan, play);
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
                    for (size_t k = 0; k <= candidates[g].size() && budget > 0 && !report.solved; ++k)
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
                        if (plan.empty())
                            continue;
                        --budget;
                        const Play play = player.Run(plan);
                        if (solvedBy(plan, play))
                            break;
                        if (play.BetterThan(currentPlay))
                        {
                            current = plan;
                            currentPlay = play;
                            improved = true;
                        }
                    }
                }
            }
        }
    }

    Sample(report, candidates, player, sampling, options.samples);
    report.simulations = player.simulations;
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
    report.nothingLoses = player.Run(NothingPlan(facts)).outcome != RoundOutcome::WON;
    report.naiveWins = player.Run(NaivePlan(facts)).outcome == RoundOutcome::WON;
    std::vector<std::vector<Candidate>> candidates(facts.guards.size());
    for (size_t g = 0; g < facts.guards.size(); ++g)
    {
        candidates[g] = CandidatesFor(facts, g);
        report.candidates += static_cast<int>(candidates[g].size());
    }
    Sample(report, candidates, player, sampling, options.samples);
    report.simulations = player.simulations;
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
