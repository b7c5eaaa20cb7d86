// The route solver: finds a set of routes that wins a level, measures how hard the level is, and
// checks the two plans a level must defeat, all by playing the level in the game's own
// simulation (app/simulation.h), never by a model of its rules.
//
//   1. The level's actors are read off its first frame: bodyguards, gunmen, thugs, the sniper,
//      the President's walk to the seat and the street furniture.
//   2. Each bodyguard gets a few candidate routes from way-points on a grid around the actors:
//      straight at an attacker, round to his side or back first (out of a gunman's sight), round
//      a piece of furniture in the way, onto the sniper's line, across a thug's run, within an
//      armed bodyguard's range of a gunman.
//   3. Each candidate is played alone; what it achieves (which threats it removes, how soon) is
//      what the simulation shows, and candidates that achieve nothing new are pruned.
//   4. Sets of candidates that together remove every threat are played, earliest first, until one
//      wins and keeps winning when its drawing is moved a few frames either way; a local search
//      over all candidates follows when none does.
//   5. The measured difficulty is the share of N route sets, one candidate per bodyguard drawn at
//      random, that fail. Doing nothing (one bodyguard tapped where he stands, then run) and the
//      naive plan (every bodyguard straight to the attacker nearest to him) are played as well.
//
// Deterministic: the same scene, options and seed give the same report, on any number of
// threads. With SolverOptions::threads at 1 every simulation runs on the calling thread, one at a
// time; with more, the plays the solver would make one after another (sampled route sets,
// candidates probed, covers, shifts of a solution) are played side by side on worker threads,
// each in a world of its own, and read back in their order, so that every decision is the one
// a single thread makes. Types must be registered (RegisterAllTypes) before. The cost is the
// simulations, about 15 to 25 ms each.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "app/route_plan.h"
#include "app/simulation.h"

namespace guardline
{
// What the solver reads off a level's first frame.
struct LevelFacts
{
    struct Guard
    {
        GroundPoint position;
        bool armed = false;
        float range = 0;  // radius of his range sphere
    };
    enum class AttackerKind
    {
        GUNMAN,
        THUG
    };
    struct Attacker
    {
        AttackerKind kind = AttackerKind::GUNMAN;
        GroundPoint position;
        GroundPoint forward;  // unit facing on the ground
        float radius = 0;     // his area of effect
    };
    struct Piece
    {
        GroundPoint centre;
        GroundPoint halfExtents;  // along the piece's own x and z; zero for a round piece
        double radius = 0;        // round pieces
        double yawDegrees = 0;
    };
    std::vector<Guard> guards;
    std::vector<Attacker> attackers;
    bool sniper = false;
    GroundPoint sniperPosition;
    GroundPoint presidentStart;
    GroundPoint seat;
    std::vector<Piece> furniture;
};

struct SolverOptions
{
    std::string assetsPath;
    uint32_t seed = 1;       // the solver's own choices (sampling, search order)
    int samples = 48;        // route sets sampled for the measured difficulty
    int searchBudget = 160;  // combined plans played at most before giving up
    // Each found solution is replayed with its drawing moved by these frames (a player's hand is
    // not exact); it must win every time. (The level's own random looks and moves are seeded
    // from its scene as it is built, so they are the same in every play.)
    std::vector<int> shifts{-4, -3, -2, -1, 1, 2, 3, 4};
    // And it must win as a retry (Simulation's retries): a level played a second time in one
    // world meets the same rules, but contacts on the edge of an area may fall a physics step
    // apart, which a solution must not hang on.
    bool retry = true;
    // Simulations played side by side, each on a worker thread with a world of its own; 0 takes
    // the machine's cores. Only the wall time and `SolveReport::discarded` depend on it.
    int threads = 1;
    // Set from another thread to stop: no simulation is started once it reads true, and the
    // report comes back unsolved (a proof nobody waits for any more).
    const std::atomic<bool>* cancel = nullptr;
};

struct SolveReport
{
    std::string scene;
    std::string error;  // the level could not be read (empty otherwise)
    LevelFacts facts;
    bool solved = false;
    RoutePlan solution;
    int solutionFrames = 0;  // frames to the win on the level clock
    bool nothingLoses = false;
    bool naiveWins = false;
    int samples = 0;
    int sampleWins = 0;
    // The share of sampled route sets that fail (0 easy, 1 hard).
    double difficulty = 0;
    int candidates = 0;   // routes generated, all bodyguards
    int kept = 0;         // after pruning
    int simulations = 0;  // played and read by the solve (the same for any number of threads)
    // Played ahead on worker threads and not needed, the solve having decided before it came
    // to them (0 on one thread; depends on the threads' timing, so not in the JSON).
    int discarded = 0;
    double seconds = 0;  // wall time
};

// Reads the facts of `scene` (one short simulation); empty guards with `outError` set when the
// level does not load or has no President.
LevelFacts ReadLevelFacts(const std::string& assetsPath, const std::string& scene, std::string& outError);

// Solves `scene` as described in the file comment.
SolveReport SolveLevel(const std::string& scene, const SolverOptions& options);

// The measures of `scene` alone, without looking for a solution: doing nothing, the naive plan
// and the measured difficulty, exactly as SolveLevel reports them for the same options (the
// content checks re-measure shipped levels this way).
SolveReport MeasureLevel(const std::string& scene, const SolverOptions& options);

// The plans the solver plays as its baselines.
RoutePlan NothingPlan(const LevelFacts& facts);
RoutePlan NaivePlan(const LevelFacts& facts);

// The report as one JSON object (facts left out; routes as [[x, z], ...] way-points).
std::string ReportJson(const SolveReport& report);

}  // namespace guardline
