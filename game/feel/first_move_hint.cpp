/*
 * Shows an animated hand dragging along a suggested path, with a line on the ground and a text
 * beneath. Each frame LateUpdate asks WhatThisLevelWants which hint applies, lets ChoosePath fill
 * m_path in world space, projects that path to the canvas and hands it to Place. The line uses the
 * world points and the hand the projected ones. A solution route, offered after enough losses,
 * goes before the first-move hint, which ends for good once a path has been drawn and the saved
 * flag is set.
 */
#include "game/feel/first_move_hint.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/content/scene_manager.h"
#include "engine/math/color.h"
#include "engine/math/mathf.h"
#include "engine/render/line_renderer.h"
#include "engine/runtime/time.h"
#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"
#include "engine/ui/graphic.h"
#include "game/actors/actor_support.h"
#include "game/actors/bodyguard.h"
#include "game/actors/enemy_base.h"
#include "game/events/gameplay_events.h"
#include "game/feel/feel_support.h"
#include "game/feel/solution_routes.h"
#include "game/progress/game_progress_manager.h"
#include "game/round/game_manager.h"
#include "game/save/game_buckets.h"
#include "game/save/vorlix.h"

using namespace engine;

namespace
{
const Color PATH_COLOR{1.0f, 1.0f, 1.0f, 0.8f};
const Color HAND_COLOR{1.0f, 0.96f, 0.9f, 1.0f};
const Color HAND_EDGE{0.1f, 0.1f, 0.15f, 0.85f};
// Just above the drawn routes, so that the hint's line is not hidden under one.
constexpr float PATH_HEIGHT = 0.17f;

// The hand's pieces around the fingertip (which sits on the path): the finger, the palm and
// the thumb, each as (centre, size), drawn over a slightly larger dark edge.
struct Piece
{
    Vector2 centre;
    Vector2 size;
};
// Offsets are in canvas units with y upwards. The finger is 80 high and centred at -40, so its top
// edge lies at 0, exactly on the path point.
constexpr Piece HAND[] = {{{0, -40}, {30, 80}}, {{12, -120}, {84, 90}}, {{-40, -100}, {28, 46}}};
constexpr float EDGE = 6.0f;

// The point at `t` (0 to 1) of the way along a polyline, by length.
Vector2 AlongPath(const std::vector<Vector2>& path, float t)
{
    if (path.empty())
        return {};
    float total = 0.0f;
    for (size_t i = 1; i < path.size(); ++i)
        total += Vector2::Distance(path[i - 1], path[i]);
    float remaining = total * std::clamp(t, 0.0f, 1.0f);
    // Walks the legs, using up the distance left. For (0,0), (10,0), (10,30) and t = 0.5, 20 of 40
    // units remain; the first leg takes 10, and the point lies a third of the way along the
    // second, at (10,10).
    for (size_t i = 1; i < path.size(); ++i)
    {
        const float leg = Vector2::Distance(path[i - 1], path[i]);
        // A leg of no length is skipped, since it would divide by zero.
        if (remaining <= leg && leg > 0.0f)
            return Vector2::Lerp(path[i - 1], path[i], remaining / leg);
        remaining -= leg;
    }
    // Reached when every leg has zero length, or when rounding leaves a little distance over after
    // the last one.
    return path.back();
}
}  // namespace

bool FirstMoveHint::Done()
{
    return Vorlix::GetBool(BucketGameplay::FIRST_MOVE_HINT_DONE, false);
}

void FirstMoveHint::Awake()
{
    GameplayEvents::FinishedDrawing.Subscribe(this, &FirstMoveHint::GameplayEvents_FinishedDrawing);
}

void FirstMoveHint::OnDestroy()
{
    GameplayEvents::FinishedDrawing.Unsubscribe(this, &FirstMoveHint::GameplayEvents_FinishedDrawing);
}

// A path finished on any level retires the first-move hint. m_done makes later calls return early,
// and the save is written only if the flag was not stored yet.
void FirstMoveHint::GameplayEvents_FinishedDrawing()
{
    if (m_done)
        return;
    m_done = true;
    if (!Done())
    {
        Vorlix::SetBool(BucketGameplay::FIRST_MOVE_HINT_DONE, true);
        Vorlix::Save();
    }
}

// False until Build has run, which also means always false when no window shows the world.
bool FirstMoveHint::Shown() const
{
    return m_root && m_root->activeSelf();
}

// Picks, among the scene's solution routes, the one the player's plan departs from most. The list
// must not be empty, as front() is read at once; ChoosePath ensures this.
void FirstMoveHint::ChooseSolutionRoute(const std::vector<Bodyguard*>& bodyguards)
{
    // Once per level build: the routes put back on a retry are the plan it answers.
    Handle<Component> build(bodyguards.front());
    if (m_helpChosenFor == build)
        return;
    // Recorded before the routes are read, so that a level without any does not read them again
    // each frame.
    m_helpChosenFor = build;
    m_helpRoute.clear();
    World* world = World::Current();
    const std::string* scene =
        world ? world->scenes().NameOf(bodyguards.front()->gameObject().scene()) : nullptr;
    if (!scene)
        return;
    // Starts below zero so that a route with difference 0 can still be chosen. With differences
    // 0.4 and 2.5 the second route is kept; on a tie the earlier one stays.
    float worst = -1.0f;
    for (const Feel::Route& route : Feel::ReadSolutionRoutes(world->settings().assetsPath, *scene))
    {
        // The solution route's bodyguard: the one its press lands nearest to.
        const Bodyguard* owner = nullptr;
        float nearest = Mathf::Infinity;
        for (const Bodyguard* b : bodyguards)
        {
            const Vector3 p = b->transform().position();
            // Distance on the ground plane; height is left out.
            const float d = std::hypot(p.x - route.front().x, p.z - route.front().z);
            if (d < nearest)
            {
                nearest = d;
                owner = b;
            }
        }
        const float difference = owner ? Feel::RouteDifference(route, owner->FingerPositions())
                                       : std::numeric_limits<float>::infinity();
        if (difference > worst)
        {
            worst = difference;
            m_helpRoute = route;
        }
    }
    for (Vector3& p : m_helpRoute)
        p.y = PATH_HEIGHT;
}

FirstMoveHint::Wanted FirstMoveHint::WhatThisLevelWants() const
{
    // Without a round manager the level comes from the saved progress, and no solution route is
    // offered because there are no losses to count.
    const GameManager* round = GameManager::PeekInstance();
    const int level =
        round ? round->CurrentScenarioGenerated() : VXGameplay::GameProgressManager::CurrentLevel();
    Wanted wanted;
    wanted.solutionRoute = round && round->LossesOnLevel(level) >= GameManager::HINT_AFTER_LOSSES;
    wanted.firstMove = !m_done && level == 0;
    return wanted;
}

void FirstMoveHint::ChoosePath(const std::vector<Bodyguard*>& bodyguards, Wanted wanted)
{
    // Rebuilt from nothing each frame, so the path follows characters that move and empties when
    // no bodyguard can draw.
    m_path.clear();
    m_helping = false;
    std::vector<Bodyguard*> planning;
    for (Bodyguard* b : bodyguards)
        if (b->IsAlive() && b->CanDraw())
            planning.push_back(b);
    if (planning.empty())
        return;
    if (wanted.solutionRoute)
    {
        ChooseSolutionRoute(planning);
        // With no solution route for the scene, control falls through to the first-move hint, if
        // that is wanted too.
        if (!m_helpRoute.empty())
        {
            m_path = m_helpRoute;
            m_helping = true;
            return;
        }
    }
    if (!wanted.firstMove)
        return;
    // The bodyguard nearest to an attacker, and that attacker.
    float best = Mathf::Infinity;
    const std::vector<EnemyBase*> enemies = FindObjectsOfType<EnemyBase>();
    for (Bodyguard* b : planning)
        for (EnemyBase* e : enemies)
        {
            const float d = Vector3::Distance(b->transform().position(), e->transform().position());
            if (e->IsAlive() && d < best)
            {
                best = d;
                const Vector3 from = b->transform().position();
                const Vector3 to = e->transform().position();
                m_path = {{from.x, PATH_HEIGHT, from.z}, {to.x, PATH_HEIGHT, to.z}};
            }
        }
}

void FirstMoveHint::Build()
{
    GameObject* canvas = Feel::MakeOverlayCanvas("HintCanvas", 40);
    canvas->transform().SetParent(&transform(), false);
    m_canvas = canvas;
    // An invisible parent for the line, hand and text, so that switching this one object shows or
    // hides the whole hint.
    Image* root = Feel::MakeUiRect(canvas, "FirstMoveHint", {0, 0}, {1, 1}, Color(0, 0, 0, 0));
    m_root = &root->gameObject();
    // The path is a line on the ground, under the hand; it goes and comes with the hint.
    LineRenderer* line = Feel::MakeLine(m_root.Get(), "HintPath", PATH_COLOR, PATH_WIDTH);
    line->SetUseWorldSpace(true);
    line->SetEndColor(Color(1.0f, 1.0f, 1.0f, 0.35f));
    m_line = line;
    // All edges are made before the fills. Place depends on this order: indices 0 to 2 are edges,
    // 3 to 5 the fills of the same pieces.
    for (const Piece& piece : HAND)
    {
        m_hand.emplace_back(Feel::MakeUiRect(m_root.Get(), "HandEdge", {0, 0},
                                             piece.size + Vector2(EDGE, EDGE) * 2.0f, HAND_EDGE));
        m_handOffsets.push_back(piece.centre);
    }
    for (const Piece& piece : HAND)
    {
        m_hand.emplace_back(Feel::MakeUiRect(m_root.Get(), "Hand", {0, 0}, piece.size, HAND_COLOR));
        m_handOffsets.push_back(piece.centre);
    }
    // Along the bottom edge, under the run control, clear of the characters the framed camera
    // puts above it.
    Image* backing =
        Feel::MakeUiRect(m_root.Get(), "HintBacking", {540, 95}, {980, 150}, Color(0, 0, 0, 0.5f));
    m_text = Feel::MakeUiText(&backing->gameObject(), "HintText", HINT_TEXT, {490, 75}, {980, 150}, 56,
                              Color::white);
}

void FirstMoveHint::SetShown(bool shown)
{
    // Touches the object only on a change, as this is called every frame; before Build it does
    // nothing.
    if (m_root && m_root->activeSelf() != shown)
        m_root->SetActive(shown);
}

void FirstMoveHint::Place(const std::vector<Vector2>& canvasPath)
{
    if (LineRenderer* line = m_line.Get())
        line->SetPositions(m_path);
    if (Text* text = m_text.Get())
        text->SetText(m_helping ? HELP_TEXT : HINT_TEXT);
    // Drag, then rest at the end; the hand presses down (shrinks a little) at the start.
    const float cycle = DRAG_SECONDS + PAUSE_SECONDS;
    const float phase = std::fmod(m_clock, cycle);
    const float t = std::clamp(phase / DRAG_SECONDS, 0.0f, 1.0f);
    // Smoothstep: slow at both ends, quicker in between. At t = 0.25 the hand has covered about
    // 0.16 of the path.
    const float eased = t * t * (3.0f - 2.0f * t);
    const Vector2 tip = AlongPath(canvasPath, eased);
    const float press = phase < 0.15f ? 0.9f : 1.0f;
    for (size_t i = 0; i < m_hand.size(); ++i)
        if (Image* piece = m_hand[i].Get())
        {
            const Piece& shape = HAND[i % std::size(HAND)];
            // Size and offset shrink by the same factor, so the fingertip stays on the path: at
            // 0.9 the finger is 72 high and centred at -36, its top still at 0. The edge is added
            // afterwards and keeps its full width.
            Vector2 size = shape.size * press;
            if (i < std::size(HAND))
                size = size + Vector2(EDGE, EDGE) * 2.0f;
            Feel::PlaceUi(piece->gameObject(), tip + m_handOffsets[i] * press, size);
        }
}

void FirstMoveHint::LateUpdate()
{
    // Picks up a flag saved in an earlier session; once m_done is set, the store is no longer
    // asked.
    if (!m_done && Done())
        m_done = true;
    const Wanted wanted = WhatThisLevelWants();
    if (!wanted.solutionRoute && !wanted.firstMove)
    {
        // Nothing to show on this level: skip the search for bodyguards (a scan of every
        // component of the world, each frame of every level).
        m_path.clear();
        m_helping = false;
        SetShown(false);
        return;
    }
    const std::vector<Bodyguard*> bodyguards = FindObjectsOfType<Bodyguard>();
    bool drawing = false;
    for (const Bodyguard* b : bodyguards)
        drawing |= b->IsDrawing();
    // Runs before the window check, so the chosen path and m_helping are also kept up to date
    // headless.
    ChoosePath(bodyguards, wanted);
    if (!Feel::WindowShown())
        return;
    std::vector<Vector2> canvasPath;
    for (const Vector3& p : m_path)
    {
        Vector2 c;
        if (!Feel::WorldToCanvas(p, c))
        {
            // One point that cannot be projected drops the whole path, since the hand would
            // otherwise follow only part of it.
            canvasPath.clear();
            break;
        }
        canvasPath.push_back(c);
    }
    // Also hides the hint while the player is drawing, so that it does not cover the stroke.
    if (canvasPath.size() < 2 || drawing)
    {
        SetShown(false);
        return;
    }
    if (!m_root)
        Build();
    SetShown(true);
    // Unscaled time keeps the hand moving even when game time is stopped. The clock advances only
    // while the hint is up, so it resumes where it left off.
    m_clock += Time::unscaledDeltaTime();
    Place(canvasPath);
}

void FirstMoveHint::Reflect(TypeBuilder<FirstMoveHint>&) {}
