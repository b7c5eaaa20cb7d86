/*
 * Plays the PatternMovement components of one object in sequence, and draws the position movements
 * as lines. Awake collects the movements; PlayNext advances m_current through Step and Play starts
 * the movement found there. When that movement ends, its callback stores the overshoot in
 * m_timeOffset and calls PlayNext again, so the sequence keeps itself going until it is stopped or
 * nothing is playable. PatternDrawer works independently of Pattern and reads the movements
 * directly.
 */
#include "gameplay_kit/patterns/pattern.h"

#include "engine/content/resources.h"
#include "engine/content/type_registry.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/runtime/world.h"
#include "gameplay_kit/helpers/content_report.h"
#include "gameplay_kit/patterns/pattern_movement.h"

namespace VXGameplay
{
void Pattern::Awake()
{
    m_movements.clear();
    for (PatternMovement* movement : gameObject().GetComponents<PatternMovement>())
        m_movements.emplace_back(movement);
}

void Pattern::Start()
{
    if (m_playOnStart)
        PlayNext();
}

bool Pattern::Playable()
{
    if (m_movements.empty())
    {
        ReportContentError(*this, "Pattern: the object has no PatternMovement to play");
        return false;
    }
    // One movement with a positive length is enough, and it is what lets the loop in Play come to
    // an end. Handles that have become empty are passed over.
    for (const auto& movement : m_movements)
        if (movement && movement->Duration() > 0.0f)
            return true;
    // Every movement would be skipped over and over.
    ReportContentError(*this, "Pattern: every PatternMovement lasts 0 seconds; nothing to play");
    return false;
}

void Pattern::Step()
{
    const int last = static_cast<int>(m_movements.size()) - 1;
    // Without ping-pong the index wraps from the last movement to the first. With it, the
    // movements at both ends play twice in a row, once in each direction: three movements give 0,
    // 1, 2, 2, 1, 0, 0, 1.
    m_current += m_backWards ? -1 : 1;
    if (!m_backWards && m_current > last)
    {
        if (m_pingpong)
        {
            m_backWards = true;
            m_current = last;
        }
        else
            m_current = 0;
    }
    else if (m_backWards && m_current < 0)
    {
        m_current = 0;
        m_backWards = false;
    }
}

void Pattern::PlayNext()
{
    // Tested here as well as in Play, so that m_current does not move when nothing can be played.
    if (!Playable())
        return;
    Step();
    Play();
}

void Pattern::Play()
{
    if (!Playable())
        return;
    const int count = static_cast<int>(m_movements.size());
    // Skipping is a loop rather than recursion: a long frame may pass over many movements.
    for (;;)
    {
        if (m_current < 0 || m_current >= count)
            m_current = 0;
        PatternMovement* movement = m_movements[static_cast<size_t>(m_current)].Get();
        const float d = movement ? movement->Duration() : 0.0f;
        // A negative offset starts the sequence earlier in time. Going forward, the decrement and
        // Step cancel out, so the same movement is tried again: an offset of -0.5 with a 2 second
        // movement becomes 1.5, and it starts from there.
        if (movement && m_timeOffset < 0.0f && d > 0.0f)
        {
            m_timeOffset += d;
            m_current -= 1;
            Step();
            continue;
        }
        // Uses up the offset movement by movement: with durations 2, 2 and 3, an offset of 5
        // becomes 3, then 1, and the third movement starts at 1. An offset of 0 also steps over a
        // movement of zero length. An empty handle is stepped over without using any time.
        if (!movement || m_timeOffset >= d)
        {
            m_timeOffset -= movement ? d : 0.0f;
            Step();
            continue;
        }
        // The callback runs when the movement ends, by which time the pattern may be gone, so it
        // holds a handle and not a plain pointer.
        engine::Handle<Pattern> self(this);
        auto next = [self](float overshoot)
        {
            if (Pattern* pattern = self.Get())
            {
                // Carrying the overshoot into the next movement keeps the sequence from falling
                // behind by part of a frame at each change.
                pattern->m_timeOffset = overshoot;
                pattern->PlayNext();
                // The overshoot already holds this frame's time.
                if (pattern->m_current >= 0 &&
                    pattern->m_current < static_cast<int>(pattern->m_movements.size()))
                    if (PatternMovement* started =
                            pattern->m_movements[static_cast<size_t>(pattern->m_current)].Get())
                        started->MarkFramePlayed();
            }
        };
        if (m_backWards)
            movement->PlayBackwards(next, m_timeOffset, m_speedMultiplier);
        else
            movement->Play(next, m_timeOffset, m_speedMultiplier);
        return;
    }
}

void Pattern::StopPattern()
{
    // m_current stays where it is, so a later Play begins with the same movement, while PlayNext
    // goes on to the following one.
    if (m_current >= 0 && m_current < static_cast<int>(m_movements.size()))
        if (PatternMovement* movement = m_movements[static_cast<size_t>(m_current)].Get())
            movement->Stop(false);
}

void Pattern::Reflect(engine::TypeBuilder<Pattern>& b)
{
    b.Field("m_speedMultiplier", &Pattern::m_speedMultiplier)
        .Field("m_timeOffset", &Pattern::m_timeOffset)
        .Field("m_pingpong", &Pattern::m_pingpong)
        .Field("m_playOnStart", &Pattern::m_playOnStart)
        .Binding("PlayPattern", &Pattern::PlayPattern)
        .Binding("PlayNext", &Pattern::PlayNext)
        .Binding("Play", &Pattern::Play)
        .Binding("StopPattern", &Pattern::StopPattern);
}

void PatternDrawer::Start()
{
    // The end points are read once, at start, so the lines do not follow if the parent moves
    // later.
    for (PatternMovement* movement : gameObject().GetComponents<PatternMovement>())
    {
        if (movement->GetPatternType() != PatternMovement::TYPE::POSITION)
            continue;
        // The values are local positions of the moved transform: draw them where they are in the world.
        engine::Transform* space = movement->MovementTransform().parent();
        // Without a parent, local positions already are world positions.
        const engine::Vector3 from = space ? space->TransformPoint(movement->Initial()) : movement->Initial();
        const engine::Vector3 to = space ? space->TransformPoint(movement->End()) : movement->End();
        engine::LineRenderer* line = nullptr;
        if (m_lineRenderPrefab)
            if (engine::GameObject* instance = m_lineRenderPrefab->Instantiate(&transform()))
                line = instance->GetComponent<engine::LineRenderer>();
        // Reached when there is no prefab, when it could not be instantiated or when its instance
        // has no LineRenderer. m_lineMat and m_lineCurve apply only to a line built here; one from
        // the prefab keeps its own look.
        if (!line)
        {
            engine::GameObject* child = GetWorld().CreateGameObject("LineRender");
            child->transform().SetParent(&transform(), false);
            line = child->AddComponent<engine::LineRenderer>();
            if (m_lineMat)
                line->SetSharedMaterial(m_lineMat);
            line->SetWidthCurve(m_lineCurve);
        }
        // The points were converted to world space above, so the line must not apply its own
        // transform to them again.
        line->SetUseWorldSpace(true);
        line->SetPositions({from, to});
    }
}

void PatternDrawer::Reflect(engine::TypeBuilder<PatternDrawer>& b)
{
    b.Field("m_lineRenderPrefab", &PatternDrawer::m_lineRenderPrefab)
        .Field("m_lineMat", &PatternDrawer::m_lineMat)
        .Field("m_lineCurve", &PatternDrawer::m_lineCurve);
}

void RegisterGameplayKitPatternTypes()
{
    auto& registry = engine::TypeRegistry::Instance();
    // These strings are the names by which content refers to the movement types.
    registry.RegisterEnum<PatternMovement::TYPE>({{"DELAY", PatternMovement::TYPE::DELAY},
                                                  {"ROTATION", PatternMovement::TYPE::ROTATION},
                                                  {"SCALE", PatternMovement::TYPE::SCALE},
                                                  {"POSITION", PatternMovement::TYPE::POSITION},
                                                  {"SPLINE", PatternMovement::TYPE::SPLINE}});
    registry.RegisterComponent<PatternMovement>("PatternMovement");
    registry.RegisterComponent<Pattern>("Pattern");
    registry.RegisterComponent<PatternDrawer>("PatternDrawer");
}

}  // namespace VXGameplay
