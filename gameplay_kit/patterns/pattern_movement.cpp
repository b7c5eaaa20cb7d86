/*
 * Animates one transform property over time, or just waits. Play, PlayBackwards and Start all
 * funnel into Begin, which copies the authored settings into run-time state. Update then advances
 * the timer, turns it into a progress ratio and hands that to Apply, which writes the transform
 * through the easing curve. When a pass ends, Update either starts another with the leftover time
 * or goes inactive and passes that leftover to the callback. Stop and Pause end play without
 * calling the callback.
 */
#include "gameplay_kit/patterns/pattern_movement.h"

#include <algorithm>

#include "engine/content/type_registry.h"
#include "engine/math/quaternion.h"
#include "engine/runtime/time.h"
#include "engine/scene/transform.h"
#include "gameplay_kit/helpers/content_report.h"
#include "gameplay_kit/patterns/pattern.h"
#include "gameplay_kit/splines/spline.h"

namespace VXGameplay
{
using engine::Vector3;

engine::Transform& PatternMovement::MovementTransform() const
{
    // Looked up on every call, so a target changed during play takes effect at the next write.
    engine::Transform* target = m_MovementTransform.Get();
    return target ? *target : transform();
}

void PatternMovement::SetSpline(Spline* spline)
{
    m_spline = engine::Handle<Spline>(spline);
}

void PatternMovement::Awake()
{
    // A sequencer on the same object decides when and how this movement plays.
    if (GetComponent<Pattern>())
    {
        // Awake runs before Start, so clearing the flag here keeps Start from playing the
        // movement. Loops must be 0 because the callback that tells the sequencer to go on comes
        // only after the last pass. m_reversed and m_initialTime keep their authored values.
        m_playAtStart = false;
        m_loops = 0;
        m_timeOffset = 0.0f;
        m_pingpong = false;
    }
}

void PatternMovement::Start()
{
    if (m_type == TYPE::SPLINE && !m_spline)
        ReportContentError(*this, "m_spline: a SPLINE movement needs a spline");
    // The authored m_timeOffset is used only on this path; Play and PlayBackwards take their
    // offset from the caller.
    if (m_playAtStart)
        Begin({}, m_timeOffset, 1.0f, m_reversed);
}

void PatternMovement::Begin(Callback callback, float timeOffset, float speedMultiplier, bool reversed)
{
    m_callback = std::move(callback);
    m_active = true;
    m_internalReversed = reversed;
    // The run counts down its own copy, so m_loops stays intact for the next start.
    m_currentLoops = m_loops;
    m_timer = m_initialTime + timeOffset;
    m_speedMultiplier = speedMultiplier;
    // Forgets any earlier mark, so MarkFramePlayed has effect only when called after Play or
    // PlayBackwards.
    m_playedFrame = -1;
}

void PatternMovement::Play(Callback callback, float timeOffset, float speedMultiplier)
{
    Begin(std::move(callback), timeOffset, speedMultiplier, m_reversed);
}

void PatternMovement::PlayBackwards(Callback callback, float timeOffset, float speedMultiplier)
{
    // Opposite to the authored direction: with m_reversed set, this runs from m_initial to m_end.
    Begin(std::move(callback), timeOffset, speedMultiplier, !m_reversed);
}

void PatternMovement::Stop(bool reset)
{
    m_active = false;
    m_timer = m_initialTime;
    m_internalReversed = m_reversed;
    m_currentLoops = m_loops;
    if (!reset)
        return;
    engine::Transform& target = MovementTransform();
    switch (m_type)
    {
        case TYPE::ROTATION:
            target.SetLocalRotation(engine::Quaternion::Euler(m_initial));
            break;
        case TYPE::SCALE:
            target.SetLocalScale(m_initial);
            break;
        case TYPE::POSITION:
            target.SetLocalPosition(m_initial);
            break;
        case TYPE::SPLINE:
            // Without a spline the point is zero, which puts the target at its parent's origin.
            target.SetLocalPosition(GetSplinePoint(0.0f));
            target.SetLocalRotation(engine::Quaternion::identity);
            break;
        case TYPE::DELAY:
            break;
    }
}

void PatternMovement::MarkFramePlayed()
{
    m_playedFrame = engine::Time::frameCount();
}

void PatternMovement::Pause()
{
    m_active = false;
}

Vector3 PatternMovement::GetValue(float ratio) const
{
    const float c = m_curve.Evaluate(ratio);
    // Unclamped, so a curve may overshoot: from 0 to 10, a curve value of 1.1 gives 11. Reversing
    // swaps the end points but reads the curve at the same ratio, so an ease-in stays an ease-in
    // both ways.
    return m_internalReversed ? Vector3::LerpUnclamped(m_end, m_initial, c)
                              : Vector3::LerpUnclamped(m_initial, m_end, c);
}

void PatternMovement::Update()
{
    if (!m_active)
        return;
    const float duration = Duration();
    const float end = duration + m_initialTime;
    if (m_timer < end)
    {
        if (m_playedFrame != engine::Time::frameCount())
            m_timer += engine::Time::deltaTime() * m_speedMultiplier;
        float p = m_timer;
        // m_initialTime shifts the phase of a pass. With a duration of 2 and an initial time of
        // 0.5 the timer runs from 0.5 to 2.5: progress starts at 0.25, reaches 1 at 2.0, then
        // wraps, so 2.25 gives 0.125.
        if (p > duration && m_initialTime > 0.0f)
            p -= duration;
        // A zero duration gets here only when a negative offset starts the timer below
        // m_initialTime; the test avoids dividing by zero.
        if (m_type != TYPE::DELAY)
            Apply(duration > 0.0f ? std::min(p / duration, 1.0f) : 1.0f);
    }
    else if (duration <= 0.0f)
    {
        ReportContentError(*this, "m_duration: a movement needs a positive duration; it jumps to its end");
        if (m_type != TYPE::DELAY)
            Apply(1.0f);
    }
    // Checked after the property is written, so the frame that ends a pass still shows its value
    // before any callback runs.
    if (m_timer >= end)
    {
        // m_loops counts repeats after the first pass: 2 plays three passes, and 1 with ping-pong
        // goes there and back. A negative count is not 0 either, so it keeps repeating.
        if (m_currentLoops != 0)
        {
            m_currentLoops -= 1;
            // Keeps the overshoot: with an end of 2.5 and an initial time of 0.5, a timer of 2.6
            // becomes 0.6.
            m_timer = m_timer - end + m_initialTime;
            if (m_pingpong)
                m_internalReversed = !m_internalReversed;
        }
        else
        {
            // Cleared before the callback, so a restart made inside it stays active.
            m_active = false;
            if (m_callback)
            {
                // The callback may start this movement again (and replace m_callback).
                Callback callback = m_callback;
                // Called through the copy, since replacing m_callback would destroy the function
                // while it is still running.
                callback(m_timer - end);
            }
        }
    }
}

void PatternMovement::Apply(float ratio)
{
    engine::Transform& target = MovementTransform();
    switch (m_type)
    {
        case TYPE::ROTATION:
            target.SetLocalRotation(engine::Quaternion::Euler(GetValue(ratio)));
            break;
        case TYPE::SCALE:
            target.SetLocalScale(GetValue(ratio));
            break;
        case TYPE::POSITION:
            target.SetLocalPosition(GetValue(ratio));
            break;
        case TYPE::SPLINE:
        {
            if (!m_spline)
                break;
            // Unlike GetValue, reversing mirrors the ratio before the curve, so the easing is
            // retraced backwards: at ratio 0.25 the curve is read at 0.75.
            const float s = m_curve.Evaluate(m_internalReversed ? 1.0f - ratio : ratio);
            // Position goes first, because OrientAlongSpline aims from the target's new world
            // position.
            target.SetLocalPosition(m_spline->GetPoint(s));
            if (m_orientateToSplineDirection)
                OrientAlongSpline(s);
            break;
        }
        case TYPE::DELAY:
            break;
    }
}

void PatternMovement::OrientAlongSpline(float s)
{
    engine::Transform& target = MovementTransform();
    // The spline's points are the target's local positions, so its direction lives in the
    // target's parent space.
    Vector3 direction = GetSplineDirection(s);
    if (engine::Transform* parent = target.parent())
        direction = parent->TransformDirection(direction);
    // No spline, or a point without a direction, leaves the rotation as it was.
    if (direction.sqrMagnitude() <= 0.0f)
        return;
    target.LookAt(target.position() + direction, AxisOf(target, m_rotationDirectionVector));
}

void PatternMovement::ApplyOffset(const Vector3& offset)
{
    // Both ends shift by the same amount, so the travel is unchanged. A running movement picks
    // this up at its next update; SPLINE ignores both values.
    m_initial += offset;
    m_end += offset;
}

void PatternMovement::GrabRotationInitial()
{
    // Angles are interpolated per component, not along the shortest turn: from 350 to 10 degrees
    // the halfway value is 180.
    m_initial = MovementTransform().localEulerAngles();
}

void PatternMovement::GrabRotationEnd()
{
    m_end = MovementTransform().localEulerAngles();
}

void PatternMovement::GrabScaleInitial()
{
    m_initial = MovementTransform().localScale();
}

void PatternMovement::GrabScaleEnd()
{
    m_end = MovementTransform().localScale();
}

Vector3 PatternMovement::GetSplinePoint(float t) const
{
    return m_spline ? m_spline->GetPoint(t) : Vector3::zero;
}

int PatternMovement::GetSplineCount() const
{
    return m_spline ? m_spline->ControlPointCount() : 0;
}

Vector3 PatternMovement::GetSplineDirection(float t) const
{
    return m_spline ? m_spline->GetDirection(t) : Vector3::zero;
}

void PatternMovement::Reflect(engine::TypeBuilder<PatternMovement>& b)
{
    // Only authored settings are registered; the timer, loops left and current direction are
    // rebuilt by Begin.
    b.Field("m_type", &PatternMovement::m_type)
        .Field("m_initial", &PatternMovement::m_initial)
        .Field("m_end", &PatternMovement::m_end)
        .Field("m_pingpong", &PatternMovement::m_pingpong)
        .Field("m_reversed", &PatternMovement::m_reversed)
        .Field("m_duration", &PatternMovement::m_duration)
        .Field("m_loops", &PatternMovement::m_loops)
        .Field("m_curve", &PatternMovement::m_curve)
        .Field("m_initialTime", &PatternMovement::m_initialTime)
        .Field("m_timeOffset", &PatternMovement::m_timeOffset)
        .Field("m_playAtStart", &PatternMovement::m_playAtStart)
        .Field("m_spline", &PatternMovement::m_spline)
        .Field("m_rotationDirectionVector", &PatternMovement::m_rotationDirectionVector)
        .Field("m_orientateToSplineDirection", &PatternMovement::m_orientateToSplineDirection)
        .Field("m_directionColour", &PatternMovement::m_directionColour)
        .Field("m_MovementTransform", &PatternMovement::m_MovementTransform)
        .Binding("Play", &PatternMovement::PlayBinding)
        .Binding("PlayBackwards", &PatternMovement::PlayBackwardsBinding)
        .Binding("Stop", &PatternMovement::Stop)
        .Binding("Pause", &PatternMovement::Pause);
}

}  // namespace VXGameplay
