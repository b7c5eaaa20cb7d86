// Pattern movement: one property of a transform (local rotation, scale, position, or position
// along a spline) animated over a fixed duration along an easing curve, or a plain wait. It can
// loop, ping-pong and report by how much the last frame overshot its end, so that a Pattern can
// chain movements with exact timing.
//
// Timer rule, per frame while active: the timer runs from m_initialTime to m_initialTime +
// m_duration by the frame's game time times the speed multiplier; the property is set from the
// progress min(p / m_duration, 1). At the end a pass with loops left starts again, carrying the
// overshoot (and turning round with ping-pong); the last pass ends the movement and calls the
// callback with the overshoot. A duration of 0 or less has no progress to measure: every frame
// is the end (the property shows the end value) and the content error is reported once.
#pragma once

#include <functional>

#include "engine/content/fwd.h"
#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "gameplay_kit/splines/direction_vector.h"

namespace VXGameplay
{
class Spline;

class PatternMovement : public engine::Component
{
public:
    enum class TYPE
    {
        DELAY = 0,
        ROTATION = 1,
        SCALE = 2,
        POSITION = 3,
        SPLINE = 4
    };
    using Callback = std::function<void(float overshoot)>;

    // Starts forwards (from m_initial, or from m_end when m_reversed).
    void Play(Callback callback = {}, float timeOffset = 0.0f, float speedMultiplier = 1.0f);
    // Starts in the opposite direction.
    void PlayBackwards(Callback callback = {}, float timeOffset = 0.0f, float speedMultiplier = 1.0f);
    // Stops and rewinds the timer and loops; with `reset` the property goes back to its start.
    void Stop(bool reset);
    // Stops where it is (a new Play starts over).
    void Pause();
    // The value at progress `ratio` (through the curve, in the current direction).
    engine::Vector3 GetValue(float ratio) const;

    void SetMovementTarget(engine::Transform* trans)
    {
        m_MovementTransform = engine::Handle<engine::Transform>(trans);
    }
    void SetLoops(int loops) { m_loops = loops; }
    // Adds `offset` to the start and end values.
    void ApplyOffset(const engine::Vector3& offset);

    // ---- Authoring ----
    void GrabRotationInitial();
    void GrabRotationEnd();
    void GrabScaleInitial();
    void GrabScaleEnd();
    void SetPositionInitial(const engine::Vector3& pos) { m_initial = pos; }
    void SetPositionEnd(const engine::Vector3& pos) { m_end = pos; }
    void SetEditorValues(const engine::Color& colour) { m_directionColour = colour; }

    // ---- Spline queries (zero without a spline) ----
    engine::Vector3 GetSplinePoint(float t) const;
    int GetSplineCount() const;
    engine::Vector3 GetSplineDirection(float t) const;
    engine::Color GetSplineDirectionColour() const { return m_directionColour; }

    // ---- Accessors ----
    // The length of one pass as played, in seconds: a negative authored m_duration plays as 0
    // (the movement jumps to its end), so that it never hands a pattern time back.
    float Duration() const { return m_duration > 0.0f ? m_duration : 0.0f; }
    void SetDuration(float seconds) { m_duration = seconds; }
    int Loops() const { return m_loops; }
    TYPE PatternType() const { return m_type; }
    void SetPatternType(TYPE type) { m_type = type; }
    TYPE GetPatternType() const { return m_type; }
    bool PlayAtStart() const { return m_playAtStart; }
    void SetPlayAtStart(bool value) { m_playAtStart = value; }
    engine::Vector3 Initial() const { return m_initial; }
    void SetInitial(const engine::Vector3& v) { m_initial = v; }
    engine::Vector3 End() const { return m_end; }
    void SetEnd(const engine::Vector3& v) { m_end = v; }
    engine::Vector3 GetStart() const { return m_initial; }
    engine::Vector3 GetEnd() const { return m_end; }
    // The transform moved: m_MovementTransform, else this component's own.
    engine::Transform& MovementTransform() const;
    DirectionVector RotationDirectionVector() const { return m_rotationDirectionVector; }
    void SetRotationDirectionVector(DirectionVector v) { m_rotationDirectionVector = v; }
    bool Orientate() const { return m_orientateToSplineDirection; }
    void SetOrientate(bool value) { m_orientateToSplineDirection = value; }
    void SetSpline(Spline* spline);
    void SetCurve(const engine::Curve& curve) { m_curve = curve; }
    void SetPingPong(bool value) { m_pingpong = value; }
    void SetReversed(bool value) { m_reversed = value; }
    void SetInitialTime(float seconds) { m_initialTime = seconds; }
    void SetTimeOffset(float seconds) { m_timeOffset = seconds; }

    // Counts the current frame as already played: a movement that a Pattern starts from the
    // previous movement's end was handed that frame's time as its offset, so it must not add
    // the frame again if its own update comes later in the same frame.
    void MarkFramePlayed();

    // ---- Run-time state ----
    bool IsActive() const { return m_active; }
    bool IsReversedNow() const { return m_internalReversed; }
    float Timer() const { return m_timer; }
    int LoopsLeft() const { return m_currentLoops; }

    void Awake() override;
    void Start() override;
    void Update() override;
    // Content fields: m_type, m_initial, m_end, m_pingpong, m_reversed, m_duration, m_loops,
    // m_curve, m_initialTime, m_timeOffset, m_playAtStart, m_spline, m_rotationDirectionVector,
    // m_orientateToSplineDirection, m_directionColour, m_MovementTransform. Bindings "Play",
    // "PlayBackwards" (no callback), "Stop" (bool reset), "Pause".
    static void Reflect(engine::TypeBuilder<PatternMovement>& b);

private:
    void Begin(Callback callback, float timeOffset, float speedMultiplier, bool reversed);
    void Apply(float ratio);
    void OrientAlongSpline(float s);
    void PlayBinding() { Play(); }
    void PlayBackwardsBinding() { PlayBackwards(); }

    TYPE m_type = TYPE::DELAY;
    engine::Vector3 m_initial = engine::Vector3::zero;
    engine::Vector3 m_end = engine::Vector3::one;
    bool m_pingpong = false;
    bool m_reversed = false;
    float m_duration = 1.0f;
    int m_loops = 0;
    engine::Curve m_curve = engine::Curve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    float m_initialTime = 0.0f;
    float m_timeOffset = 0.0f;
    bool m_playAtStart = false;
    engine::Handle<Spline> m_spline;
    DirectionVector m_rotationDirectionVector = DirectionVector::UP;
    bool m_orientateToSplineDirection = false;
    engine::Color m_directionColour = engine::Color::green;
    float m_timer = 0.0f;
    bool m_active = false;
    bool m_internalReversed = false;
    int m_currentLoops = 0;
    Callback m_callback;
    float m_speedMultiplier = 1.0f;
    engine::Handle<engine::Transform> m_MovementTransform;
    int m_playedFrame = -1;
};

}  // namespace VXGameplay
