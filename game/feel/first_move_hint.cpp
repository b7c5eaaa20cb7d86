/*
 * Shows a looping hand that drags from a bodyguard to the nearest attacker, on the first level
 * only, until the player finishes a first path. Each frame LateUpdate picks the pair, projects
 * both to the canvas and lets Place lay out the dots and hand; if any step fails the hint is
 * hidden. The objects are built once, on the first frame that can show them. The finished-drawing
 * event ends the hint for good by setting m_done and a saved flag, which later runs read back.
 */
#include "game/feel/first_move_hint.h"

#include <algorithm>
#include <cmath>

#include "engine/math/color.h"
#include "engine/math/mathf.h"
#include "engine/runtime/time.h"
#include "engine/scene/game_object.h"
#include "engine/ui/graphic.h"
#include "game/actors/bodyguard.h"
#include "game/actors/enemy_base.h"
#include "game/events/gameplay_events.h"
#include "game/feel/feel_support.h"
#include "game/progress/game_progress_manager.h"
#include "game/save/game_buckets.h"
#include "game/save/vorlix.h"

using namespace engine;

namespace
{
const Color DOT_COLOR{1.0f, 1.0f, 1.0f, 0.9f};
const Color HAND_COLOR{1.0f, 0.96f, 0.9f, 1.0f};
const Color HAND_EDGE{0.1f, 0.1f, 0.15f, 0.85f};

// The hand's pieces around the fingertip (which sits on the path): the finger, the palm and
// the thumb, each as (centre, size), drawn over a slightly larger dark edge.
struct Piece
{
    Vector2 centre;
    Vector2 size;
};
// Offsets are from the fingertip, with y upwards. The finger is 80 high and centred 40 below, so
// its top edge lies exactly on the tip.
constexpr Piece HAND[] = {{{0, -40}, {30, 80}}, {{12, -120}, {84, 90}}, {{-40, -100}, {28, 46}}};
// Added on every side, so the 30 x 80 finger gets an edge piece of 42 x 92.
constexpr float EDGE = 6.0f;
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
    // Must name the same object and method as the subscription, or the hub would go on calling a
    // destroyed component.
    GameplayEvents::FinishedDrawing.Unsubscribe(this, &FirstMoveHint::GameplayEvents_FinishedDrawing);
}

void FirstMoveHint::GameplayEvents_FinishedDrawing()
{
    // Later paths return here, so the save is written at most once by this component.
    if (m_done)
        return;
    m_done = true;
    SetShown(false);
    if (!Done())
    {
        Vorlix::SetBool(BucketGameplay::FIRST_MOVE_HINT_DONE, true);
        Vorlix::Save();
    }
}

bool FirstMoveHint::Shown() const
{
    return m_root && m_root->activeSelf();
}

void FirstMoveHint::Build()
{
    GameObject* canvas = Feel::MakeOverlayCanvas("HintCanvas", 40);
    canvas->transform().SetParent(&transform(), false);
    m_canvas = canvas;
    // A fully transparent parent for all the pieces, so that one SetActive shows or hides the
    // whole hint.
    Image* root = Feel::MakeUiRect(canvas, "FirstMoveHint", {0, 0}, {1, 1}, Color(0, 0, 0, 0));
    m_root = &root->gameObject();
    for (int i = 0; i < DOTS; ++i)
        m_dots.emplace_back(Feel::MakeUiRect(m_root.Get(), "HintDot", {0, 0}, {16, 16}, DOT_COLOR));
    // All edges are made before all fills, so no piece's edge covers a neighbour's fill. Place
    // relies on this order: the first half of m_hand is edges, the second half fills, both in
    // HAND's order.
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
    Image* backing =
        Feel::MakeUiRect(m_root.Get(), "HintBacking", {540, 420}, {900, 190}, Color(0, 0, 0, 0.5f));
    // The position counts from the backing's lower-left corner, so half of 900 x 190 centres the
    // text on it.
    m_text = Feel::MakeUiText(&backing->gameObject(), "HintText", HINT_TEXT, {450, 95}, {900, 190}, 64,
                              Color::white);
}

void FirstMoveHint::SetShown(bool shown)
{
    if (m_root && m_root->activeSelf() != shown)
        m_root->SetActive(shown);
}

void FirstMoveHint::Place(Vector2 from, Vector2 to)
{
    for (int i = 0; i < DOTS; ++i)
        if (Image* dot = m_dots[static_cast<size_t>(i)].Get())
        {
            // The half step centres each dot in its share of the path, keeping dots off both ends;
            // four dots would sit at 0.125, 0.375, 0.625 and 0.875.
            const float t = (static_cast<float>(i) + 0.5f) / DOTS;
            Feel::PlaceUi(dot->gameObject(), Vector2::Lerp(from, to, t), {16, 16});
        }
    // Drag, then rest at the attacker; the hand presses down (shrinks a little) at the start.
    const float cycle = DRAG_SECONDS + PAUSE_SECONDS;
    const float phase = std::fmod(m_clock, cycle);
    // The clamp holds t at 1 through the pause, which is what rests the hand on the attacker.
    const float t = std::clamp(phase / DRAG_SECONDS, 0.0f, 1.0f);
    // Smoothstep: slow at both ends, fastest in the middle. A t of 0.25 gives about 0.16, and 0.5
    // stays 0.5.
    const float eased = t * t * (3.0f - 2.0f * t);
    const Vector2 tip = Vector2::Lerp(from, to, eased);
    const float press = phase < 0.15f ? 0.9f : 1.0f;
    for (size_t i = 0; i < m_hand.size(); ++i)
        if (Image* piece = m_hand[i].Get())
        {
            // The remainder maps an edge and its fill to the same piece.
            const Piece& shape = HAND[i % std::size(HAND)];
            Vector2 size = shape.size * press;
            if (i < std::size(HAND))
                size = size + Vector2(EDGE, EDGE) * 2.0f;
            // Offsets shrink with the sizes, so the fingertip stays on the path: pressed, the
            // finger is 72 high and centred 36 below the tip.
            Feel::PlaceUi(piece->gameObject(), tip + m_handOffsets[i] * press, size);
        }
}

void FirstMoveHint::LateUpdate()
{
    if (!Feel::WindowShown())
        return;
    // Picks up the flag saved by an earlier run; from then on the save is not asked again.
    if (!m_done && Done())
        m_done = true;
    Bodyguard* guard = nullptr;
    EnemyBase* target = nullptr;
    bool drawing = false;
    if (!m_done && VXGameplay::GameProgressManager::CurrentLevel() == 0)
    {
        // The bodyguard nearest to an attacker, and that attacker.
        float best = Mathf::Infinity;
        const std::vector<EnemyBase*> enemies = FindObjectsOfType<EnemyBase>();
        for (Bodyguard* b : FindObjectsOfType<Bodyguard>())
        {
            // Counted before the guard is filtered out, so that a path in progress hides the hint
            // whichever guard it belongs to.
            drawing |= b->IsDrawing();
            if (!b->IsAlive() || !b->CanDraw())
                continue;
            for (EnemyBase* e : enemies)
            {
                const float d = Vector3::Distance(b->transform().position(), e->transform().position());
                // The strict comparison keeps the first pair found on a tie, and guard and target
                // change together, so they are both set or both null.
                if (e->IsAlive() && d < best)
                {
                    best = d;
                    guard = b;
                    target = e;
                }
            }
        }
    }
    // Filled only by successful projections, and read only when placeable is true; the null checks
    // come first so that neither pointer is followed unset.
    Vector2 from, to;
    const bool placeable = guard && target && !drawing &&
                           Feel::WorldToCanvas(guard->transform().position(), from) &&
                           Feel::WorldToCanvas(target->transform().position(), to);
    if (!placeable)
    {
        SetShown(false);
        return;
    }
    if (!m_root)
        Build();
    SetShown(true);
    // The clock runs only while the hint is shown, so after being hidden the hand goes on from
    // where it was in its cycle.
    m_clock += Time::unscaledDeltaTime();
    Place(from, to);
}

void FirstMoveHint::Reflect(TypeBuilder<FirstMoveHint>&) {}
