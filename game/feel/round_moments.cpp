/*
 * Gives a round's end its picture effects: the event handlers set flags, clocks and start values,
 * and LateUpdate advances them frame by frame. A loss has no event here; it is found by comparing
 * the President's state with that of the frame before. The title and fade clocks are idle below
 * zero, and setting one to zero starts its animation. The restart handler ends whatever the round
 * left running and, after a win, starts the fade. Objects are held by handles and tested before
 * use, since they can go away between frames.
 */
#include "game/feel/round_moments.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/math/color.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/time.h"
#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"
#include "engine/ui/graphic.h"
#include "game/actors/car.h"
#include "game/actors/president.h"
#include "game/events/gameplay_events.h"
#include "game/feel/feel_support.h"
#include "game/round/game_manager.h"

using namespace engine;

namespace
{
const Color CULPRIT_COLOR{1.0f, 0.1f, 0.1f, 0.95f};
const Color TITLE_GOLD{1.0f, 0.84f, 0.25f, 1.0f};
const Color CONFETTI_COLORS[] = {{0.95f, 0.25f, 0.3f, 1.0f}, {1.0f, 0.8f, 0.2f, 1.0f},
                                 {0.3f, 0.75f, 1.0f, 1.0f},  {0.4f, 0.9f, 0.45f, 1.0f},
                                 {1.0f, 1.0f, 1.0f, 1.0f},   {0.8f, 0.45f, 1.0f, 1.0f}};
// Where the camera ends up, from the President's seat in the car's own axes: out on the door
// side (the car's -z), a little towards its front and above, looking at his chest through the
// open door.
const Vector3 FRAME_OFFSET{0.6f, 5.2f, -4.2f};
// The camera aims low, at the seat's level, so that he sits in the upper middle of the
// picture, clear of the controls at the bottom; his chest is this high above the seat.
constexpr float FRAME_AIM_HEIGHT = 0.3f;
// Serves only the trace of the finished swing, added to the President's own position; the camera's
// aim comes from FRAME_AIM_HEIGHT.
constexpr float CHEST_HEIGHT = 0.9f;
constexpr float GRAVITY = 900.0f;  // canvas units per second squared
// Only the edge pointer reads this. The fade's rectangle and the confetti's spread repeat 1080 as
// a literal, so a new reference width has to reach them too.
constexpr float CANVAS_WIDTH = 1080.0f;
// The culprit counts as in the picture when his middle is, this high above his feet.
constexpr float CULPRIT_MIDDLE = 1.0f;
// The edge pointer's arrow head: steps of this depth, narrowing from the badge outwards.
constexpr int HEAD_STEPS = 4;
// Four steps of 10 beyond the badge's half size of 48 put the tip 88 units from the pointer's
// centre, just inside the margin of 90.
constexpr float HEAD_STEP = 10.0f;
constexpr float POINTER_RIM = 5.0f;
}  // namespace

void RoundMoments::Awake()
{
    GameplayEvents::LevelCompleteZoomEvent.Subscribe(this, &RoundMoments::GameplayEvents_LevelCompleteZoom);
    GameplayEvents::LevelComplete.Subscribe(this, &RoundMoments::GameplayEvents_LevelComplete);
    GameplayEvents::RestartedGame.Subscribe(this, &RoundMoments::GameplayEvents_RestartedGame);
}

void RoundMoments::OnDestroy()
{
    // The same pairs of object and method as in Awake; one left out would keep an entry for a
    // component that is gone.
    GameplayEvents::LevelCompleteZoomEvent.Unsubscribe(this, &RoundMoments::GameplayEvents_LevelCompleteZoom);
    GameplayEvents::LevelComplete.Unsubscribe(this, &RoundMoments::GameplayEvents_LevelComplete);
    GameplayEvents::RestartedGame.Unsubscribe(this, &RoundMoments::GameplayEvents_RestartedGame);
}

void RoundMoments::EnsureCanvas()
{
    // The win, the restart and the edge pointer each call this before they draw, and share the one
    // canvas.
    if (m_canvas)
        return;
    GameObject* canvas = Feel::MakeOverlayCanvas("FeelCanvas", 50);
    canvas->transform().SetParent(&transform(), false);
    m_canvas = canvas;
    // Made clear and switched off, so it costs nothing until a restart after a win turns it on;
    // AnimateFade turns it off again.
    m_fade = Feel::MakeUiRect(canvas, "Fade", {540, 960}, {1080, 1920}, Color(0, 0, 0, 0));
    m_fade->gameObject().SetActive(false);
}

void RoundMoments::GameplayEvents_LevelCompleteZoom(bool)
{
    if (!Feel::WindowShown())
        return;
    const Camera* camera = Camera::main();
    if (!camera)
        return;
    m_framing = true;
    m_frameTraced = false;
    m_frameClock = 0.0f;
    // The swing blends from this stored pose, not from the camera's current one, so whatever moves
    // the camera in the meantime does not shift its start.
    m_frameFromPosition = camera->transform().position();
    m_frameFromRotation = camera->transform().rotation();
}

void RoundMoments::GameplayEvents_LevelComplete()
{
    if (!Feel::WindowShown())
        return;
    EnsureCanvas();
    // Kept until the restart, which fades in only after a win; a retry after a loss appears at
    // once.
    m_won = true;
    for (int i = 0; i < CONFETTI_PIECES; ++i)
    {
        Piece p;
        // Pieces start around or above the top edge at 1920 and so rain in over time: one from
        // 2400, falling at no more than 420 units a second once updated, needs over a second to
        // reach it.
        p.position = {Random::Range(0.0f, 1080.0f), Random::Range(1900.0f, 2400.0f)};
        p.velocity = {Random::Range(-160.0f, 160.0f), Random::Range(-500.0f, -100.0f)};
        p.phase = Random::Range(0.0f, 6.28f);
        p.width = Random::Range(16.0f, 30.0f);
        // The index relies on the integer Range leaving out its upper bound: 0 to 5 for six
        // colours.
        const Color& c = CONFETTI_COLORS[Random::Range(0, static_cast<int>(std::size(CONFETTI_COLORS)))];
        p.image = Feel::MakeUiRect(m_canvas.Get(), "Confetti", p.position, {p.width, p.width * 1.6f}, c);
        m_confetti.push_back(p);
    }
    m_titleClock = 0.0f;
}

void RoundMoments::GameplayEvents_RestartedGame()
{
    m_framing = false;
    ClearLoss();
    // Has to come before m_won is cleared below. The fade starts fully black here, not in
    // AnimateFade, so that the rebuilt level is covered from the start.
    if (m_won && Feel::WindowShown())
    {
        EnsureCanvas();
        m_fadeClock = 0.0f;
        m_fade->gameObject().SetActive(true);
        m_fade->SetColor(Color(0, 0, 0, 1));
    }
    m_won = false;
    for (Piece& p : m_confetti)
        if (Image* image = p.image.Get())
            Destroy(&image->gameObject());
    m_confetti.clear();
    // Stops the title's animation. The handle to the title stays, so the next win needs no new
    // search while that text still exists.
    m_titleClock = -1.0f;
}

void RoundMoments::ClearLoss()
{
    for (auto& mark : m_culpritMarks)
        if (SpriteRenderer* sprite = mark.Get())
            Destroy(&sprite->gameObject());
    m_culpritMarks.clear();
    m_culprit.Reset();
    // The rim, badge, arrow steps and text are children of this object and go with it; their
    // handles only need to be emptied.
    if (GameObject* pointer = m_pointer.Get())
        Destroy(pointer);
    m_pointer.Reset();
    m_pointerRim.Reset();
    m_pointerBadge.Reset();
    m_pointerHead.clear();
    // With the handle emptied, WatchForLoss looks for the new level's President and reads this
    // flag afresh, so the last death is not carried over.
    m_presidentWasAlive = true;
    m_president.Reset();
}

void RoundMoments::LateUpdate()
{
    if (!Feel::WindowShown())
        return;
    // Unscaled time keeps these animations at normal speed while the game's own time is slowed or
    // stopped.
    const float dt = Time::unscaledDeltaTime();
    WatchForLoss();
    FramePresident(dt);
    AnimateConfetti(dt);
    AnimateTitle(dt);
    AnimateFade(dt);
}

void RoundMoments::WatchForLoss()
{
    // The flag starts from the state he is found in, so a President who is already dead when first
    // seen does not count as a new loss.
    if (!m_president)
    {
        m_president = FindObjectOfType<President>();
        m_presidentWasAlive = m_president && m_president->IsAlive();
    }
    President* president = m_president.Get();
    // True for one frame per death: the flag is brought up to date below, so the next frame sees
    // dead before and dead now.
    if (president && m_presidentWasAlive && !president->IsAlive())
    {
        m_lossClock = 0.0f;
        // Who got him, as the round controller names it: ringed where he stood at that moment.
        const GameManager* round = GameManager::PeekInstance();
        // Without a round controller the cause is empty, and with no attacker in it nothing is
        // ringed.
        const LossCause cause = round ? round->LossCauseOfAttempt() : LossCause{};
        if (Component* culprit = cause.attacker.Get())
        {
            m_culprit = cause.attacker;
            MarkCulprit(cause.attackerPosition);
            Feel::Trace(std::string("Culprit ") + std::string(LossKindName(cause.kind)) + " " +
                        culprit->gameObject().name());
        }
    }
    // A President who is simply gone gives false here, and the next frame searches again, so his
    // removal alone is not taken for a loss.
    m_presidentWasAlive = president && president->IsAlive();

    // The culprit's mark pulses while the loss is shown.
    m_lossClock += Time::unscaledDeltaTime();
    const float pulse = 0.5f + 0.5f * std::sin(m_lossClock * 14.0f);
    for (size_t i = 0; i < m_culpritMarks.size(); ++i)
        if (SpriteRenderer* mark = m_culpritMarks[i].Get())
        {
            // The factor runs from 0.85 to 1.15 about twice a second: the ring between 1.275 and
            // 1.725, the halo between 0.68 and 0.92.
            const float size = (i == 0 ? 1.5f : 0.8f) * (0.85f + 0.3f * pulse);
            mark->SetSize({size, size});
            // Index 1 is the halo, by the order in which MarkCulprit adds the two. It follows the
            // attacker, while the ring stays where he stood.
            if (i == 1)
                if (Component* culprit = m_culprit.Get())
                {
                    const Vector3 p = culprit->transform().position();
                    mark->transform().SetPosition({p.x, p.y + 2.5f, p.z});
                }
        }
    PointAtCulprit();
}

bool RoundMoments::CulpritPointerShown(Vector2* at) const
{
    const GameObject* pointer = m_pointer.Get();
    if (!pointer || !pointer->activeSelf())
        return false;
    // On a false return the caller's value is left as it was.
    if (at)
        *at = m_pointerAt;
    return true;
}

void RoundMoments::PointAtCulprit()
{
    const Component* culprit = m_culprit.Get();
    const Camera* camera = Camera::main();
    World* world = World::Current();
    if (!culprit || !camera || !world)
    {
        // Hidden, not destroyed: the same pointer comes back if he can be pointed at again before
        // the restart.
        if (GameObject* pointer = m_pointer.Get())
            pointer->SetActive(false);
        return;
    }
    // The picture in canvas units (the canvas scales with the screen's width).
    const float width = static_cast<float>(world->input().screenWidth());
    // A screen of 540 by 960 pixels gives a scale of 2 and a canvas of 1080 by 1920. A width of
    // zero falls back to 1 instead of dividing by it.
    const float scale = width > 0.0f ? CANVAS_WIDTH / width : 1.0f;
    const Vector2 size{CANVAS_WIDTH, static_cast<float>(world->input().screenHeight()) * scale};
    const Vector2 centre{size.x * 0.5f, size.y * 0.5f};
    const Vector3 screen =
        camera->WorldToScreenPoint(culprit->transform().position() + Vector3(0.0f, CULPRIT_MIDDLE, 0.0f));
    const Vector2 p{screen.x * scale, screen.y * scale};
    const bool inPicture = screen.z > 0.0f && p.x >= 0.0f && p.x <= size.x && p.y >= 0.0f && p.y <= size.y;
    // Behind the camera the projection comes out mirrored through the centre.
    Vector2 toward{p.x - centre.x, p.y - centre.y};
    if (screen.z <= 0.0f)
        toward = {-toward.x, -toward.y};
    const Vector2 half{centre.x - POINTER_MARGIN, centre.y - POINTER_MARGIN};
    // Without a direction both ratios below would be infinite and the position not a number; a
    // picture smaller than its margins has no room for the pointer.
    if (inPicture || (toward.x == 0.0f && toward.y == 0.0f) || half.x <= 0.0f || half.y <= 0.0f)
    {
        if (GameObject* pointer = m_pointer.Get())
            pointer->SetActive(false);
        return;
    }
    // Where the line from the centre towards him meets the edges, brought in by the margin.
    const float tx = toward.x != 0.0f ? half.x / std::fabs(toward.x) : Mathf::Infinity;
    const float ty = toward.y != 0.0f ? half.y / std::fabs(toward.y) : Mathf::Infinity;
    // The nearer edge wins. On 1080 by 1920, someone at (2040, 1360) lies (1500, 400) from the
    // centre: tx is 450 / 1500 = 0.3, ty is 870 / 400 = 2.175, so the pointer sits sideways at
    // (990, 1080).
    const bool sideways = tx <= ty;
    const float t = std::min(tx, ty);
    m_pointerAt = {centre.x + toward.x * t, centre.y + toward.y * t};

    // Built when he is first out of the picture, after m_pointerAt is set because the parts are
    // made at that point. It then lasts until ClearLoss.
    if (!m_pointer)
    {
        EnsureCanvas();
        // A clear rectangle over the whole canvas holds the pointer's parts.
        GameObject* pointer =
            &Feel::MakeUiRect(m_canvas.Get(), "CulpritPointer", centre, size, Color(0, 0, 0, 0))
                 ->gameObject();
        m_pointer = pointer;
        // A white rim keeps the badge apart from the red card it may sit on.
        m_pointerRim = Feel::MakeUiRect(pointer, "Rim", m_pointerAt,
                                        {POINTER_SIZE + 2 * POINTER_RIM, POINTER_SIZE + 2 * POINTER_RIM},
                                        Color(1, 1, 1, 1));
        m_pointerBadge =
            Feel::MakeUiRect(pointer, "Badge", m_pointerAt, {POINTER_SIZE, POINTER_SIZE}, CULPRIT_COLOR);
        for (int i = 0; i < HEAD_STEPS; ++i)
            m_pointerHead.emplace_back(Feel::MakeUiRect(pointer, "Head", m_pointerAt, {1, 1}, CULPRIT_COLOR));
        Feel::MakeUiText(pointer, "Mark", "!", m_pointerAt, {POINTER_SIZE, POINTER_SIZE}, 80,
                         Color(1, 1, 1, 1));
        // Traced when the pointer is built, not each time it moves.
        Feel::Trace("CulpritPointer " + std::to_string(m_pointerAt.x) + " " + std::to_string(m_pointerAt.y));
    }
    GameObject* pointer = m_pointer.Get();
    pointer->SetActive(true);
    // The exclamation mark has no handle of its own, so it is found again among the children to
    // move along with the badge.
    for (Text* mark : pointer->GetComponentsInChildren<Text>())
        Feel::PlaceUi(mark->gameObject(), m_pointerAt, {POINTER_SIZE, POINTER_SIZE});
    if (Image* rim = m_pointerRim.Get())
        Feel::PlaceUi(rim->gameObject(), m_pointerAt,
                      {POINTER_SIZE + 2 * POINTER_RIM, POINTER_SIZE + 2 * POINTER_RIM});
    if (Image* badge = m_pointerBadge.Get())
        Feel::PlaceUi(badge->gameObject(), m_pointerAt, {POINTER_SIZE, POINTER_SIZE});
    // The arrow head on the badge's side that faces him, narrowing outwards.
    const float sign = sideways ? (toward.x > 0.0f ? 1.0f : -1.0f) : (toward.y > 0.0f ? 1.0f : -1.0f);
    for (int i = 0; i < static_cast<int>(m_pointerHead.size()); ++i)
        if (Image* step = m_pointerHead[static_cast<size_t>(i)].Get())
        {
            // The first step is centred 53 units out and 72 across, the last 83 out and 18 across;
            // the half step added to the index makes them touch the badge and each other.
            const float out = POINTER_SIZE * 0.5f + HEAD_STEP * (static_cast<float>(i) + 0.5f);
            const float across = POINTER_SIZE * 0.75f * (1.0f - static_cast<float>(i) / HEAD_STEPS);
            const Vector2 at = sideways ? Vector2{m_pointerAt.x + sign * out, m_pointerAt.y}
                                        : Vector2{m_pointerAt.x, m_pointerAt.y + sign * out};
            Feel::PlaceUi(step->gameObject(), at,
                          sideways ? Vector2{HEAD_STEP, across} : Vector2{across, HEAD_STEP});
        }
}

void RoundMoments::MarkCulprit(const Vector3& at)
{
    SpriteRenderer* ring = Feel::MakeSprite(&gameObject(), "CulpritRing", "builtin:ring", CULPRIT_COLOR, 1.5f,
                                            SpriteFacing::Up, 40);
    ring->SetRingThickness(0.3f);
    // A fixed height near the ground, whatever his own, so an attacker standing high up is ringed
    // at ground level.
    ring->transform().SetPosition({at.x, 0.05f, at.z});
    SpriteRenderer* halo = Feel::MakeSprite(&gameObject(), "CulpritHalo", "builtin:ring", CULPRIT_COLOR, 0.8f,
                                            SpriteFacing::Forward, 40);
    halo->SetRingThickness(0.4f);
    halo->transform().SetPosition({at.x, at.y + 2.5f, at.z});
    // The halo is turned to the camera once, here; WatchForLoss later updates its position and
    // size only.
    if (const Camera* camera = Camera::main())
        halo->transform().SetRotation(camera->transform().rotation());
    // WatchForLoss tells the two apart by index, so the ring has to go in first.
    m_culpritMarks.emplace_back(ring);
    m_culpritMarks.emplace_back(halo);
}

void RoundMoments::FramePresident(float dt)
{
    if (!m_framing)
        return;
    Camera* camera = Camera::main();
    President* president = FindObjectOfType<President>();
    if (!camera || !president)
        return;
    // Time counts only in frames that have both a camera and a President, so the swing waits for
    // them instead of jumping ahead.
    m_frameClock += dt;
    Vector3 seat = president->transform().position();
    Quaternion carRotation;
    // Without a car, or a seat in it, his own position stands in for the seat.
    if (Car* car = president->m_car.Get())
    {
        carRotation = car->transform().rotation();
        if (Transform* carSeat = car->CarSeat())
            seat = carSeat->position();
    }
    const Vector3 look = seat + Vector3(0.0f, FRAME_AIM_HEIGHT, 0.0f);
    // The offset turns with the car, which keeps the camera on the door side whichever way the car
    // faces. Seat and target are worked out anew each frame, so a moving car is followed.
    const Vector3 target = seat + carRotation * FRAME_OFFSET;
    const float t = std::clamp(m_frameClock / FRAME_SECONDS, 0.0f, 1.0f);
    // Smoothstep, with no speed at either end: 0.2 of the 0.8 seconds gives t = 0.25 and an eased
    // value of about 0.16.
    const float eased = t * t * (3.0f - 2.0f * t);
    camera->transform().SetPosition(Vector3::Lerp(m_frameFromPosition, target, eased));
    // Aimed from the position just set, so the order matters. At the end of the swing the pose is
    // the target itself, and it is held each frame until the restart clears m_framing.
    const Quaternion aim = Quaternion::LookRotation(look - camera->transform().position());
    camera->transform().SetRotation(Quaternion::Slerp(m_frameFromRotation, aim, eased));
    // Where the President himself ends up in the picture (his chest), once the swing is done.
    Vector2 onCanvas;
    // Traced once per swing; while the point has no place on the canvas, the next frame tries
    // again.
    if (t >= 1.0f && !m_frameTraced &&
        Feel::WorldToCanvas(president->transform().position() + Vector3(0.0f, CHEST_HEIGHT, 0.0f), onCanvas))
    {
        m_frameTraced = true;
        Feel::Trace("Framed " + std::to_string(onCanvas.x) + " " + std::to_string(onCanvas.y));
    }
}

void RoundMoments::AnimateConfetti(float dt)
{
    for (Piece& p : m_confetti)
    {
        Image* image = p.image.Get();
        if (!image)
            continue;
        p.phase += dt * 7.0f;
        // The pull is 315 units per second squared and the fall is capped at 420: a piece starting
        // at -100 gets there in about a second, one at -500 is slowed to it on its first update.
        p.velocity.y = std::max(p.velocity.y - GRAVITY * 0.35f * dt, -420.0f);
        // The sway runs at half the turning speed, adding up to 90 units a second either way.
        // Pieces that leave the picture stay in the list until the restart.
        p.position.x += (p.velocity.x + 90.0f * std::sin(p.phase * 0.5f)) * dt;
        p.position.y += p.velocity.y * dt;
        // A turning piece of paper: its width swings through zero.
        const float w = p.width * std::fabs(std::cos(p.phase));
        // At least 2 units wide, so a piece seen edge-on does not vanish; its height stays fixed.
        Feel::PlaceUi(image->gameObject(), p.position, {std::max(2.0f, w), p.width * 1.6f});
    }
}

void RoundMoments::AnimateTitle(float dt)
{
    if (m_titleClock < 0.0f)
        return;
    // The search repeats each frame until the title exists, and the clock stands still meanwhile,
    // so the pop is seen from its beginning.
    if (!m_title)
    {
        GameObject* screen = World::Current() ? World::Current()->Find("LevelCompleteScreen") : nullptr;
        if (!screen)
            return;
        for (Text* text : screen->GetComponentsInChildren<Text>())
            if (text->gameObject().name() == "Title")
            {
                m_title = Handle<Text>(text);
                // The size is read before any scaling and serves as the base for every frame, so
                // the scale does not build up.
                m_titleFontSize = text->fontSize();
            }
        if (!m_title)
            return;
    }
    m_titleClock += dt;
    // Pops in past its size, settles, then breathes; the colour glows from white to gold.
    const float t = m_titleClock;
    // The pop replaces this breathing at first: from 0.3 up to 1.25 at 0.35 seconds, then back to
    // 1.0 at 0.55, after which the size sways by 4 percent.
    float scale = 1.0f + 0.04f * std::sin(t * 4.0f);
    if (t < 0.35f)
        scale = 0.3f + 0.95f * (t / 0.35f);
    else if (t < 0.55f)
        scale = 1.25f - 0.25f * ((t - 0.35f) / 0.2f);
    // A base of 100 peaks at 125. The floor of 1 guards against a small base rounding to zero at
    // the start of the pop.
    m_title->SetFontSize(
        std::max(1, static_cast<int>(std::lround(static_cast<float>(m_titleFontSize) * scale))));
    const float glow = 0.5f + 0.5f * std::sin(t * 3.0f);
    m_title->SetColor(Color::Lerp(Color::white, TITLE_GOLD, glow));
}

void RoundMoments::AnimateFade(float dt)
{
    if (m_fadeClock < 0.0f || !m_fade)
        return;
    m_fadeClock += dt;
    // Half a fade, 0.3 seconds, gives 0.5. The clamp makes the end exactly zero, which the test
    // below needs to switch the fade off.
    const float alpha = 1.0f - std::clamp(m_fadeClock / FADE_SECONDS, 0.0f, 1.0f);
    m_fade->SetColor(Color(0, 0, 0, alpha));
    // Moved last each frame so that it covers whatever else was added to the canvas after it.
    m_fade->gameObject().transform().SetAsLastSibling();
    if (alpha <= 0.0f)
    {
        m_fade->gameObject().SetActive(false);
        m_fadeClock = -1.0f;
    }
}

// No fields are offered to content; the timings and sizes are constants in the code.
void RoundMoments::Reflect(TypeBuilder<RoundMoments>&) {}
