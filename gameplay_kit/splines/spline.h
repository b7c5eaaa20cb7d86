// A piecewise cubic Bezier spline: control points junction, out-handle, in-handle, junction, ...
// (3 per curve plus 1), a smoothness mode per junction, an optional closed loop, and evaluation
// by the raw curve parameter or by an approximately length-uniform one.
//
// Points are stored in the component's local space; with m_isInWorldSpace GetPoint returns world
// positions and SetControlPoint takes them. A spline needs at least one curve (4 points): with
// fewer, evaluation gives the first point (or the origin) and the content error is reported once.
// Main thread only.
#pragma once

#include <vector>

#include "engine/content/fwd.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/scene/component.h"

namespace VXGameplay
{
enum class BezierControlPointMode
{
    Free = 0,
    Aligned = 1,
    Mirrored = 2
};

class Spline : public engine::Component
{
public:
    // ---- Evaluation ----
    // The point at t in [0, 1] (length-uniform when m_distributedEvaluation), in world space when
    // m_isInWorldSpace, else local.
    engine::Vector3 GetPoint(float t) const;
    // The curve's derivative at t (raw parameter), in the same space as GetPoint.
    engine::Vector3 GetVelocity(float t) const;
    // GetVelocity normalised.
    engine::Vector3 GetDirection(float t) const;
    // GetPoint and GetDirection in world space whatever m_isInWorldSpace says (for drawing and
    // placing things where the spline really is).
    engine::Vector3 GetWorldPoint(float t) const;
    engine::Vector3 GetWorldDirection(float t) const;
    // The local point at t, raw or length-uniform.
    engine::Vector3 GetPointInternal(float t, bool distributedEvaluation) const;
    // Length between two parameters by straight steps of (end - start) * AccuracyToStepSize.
    float GetLengthApproximately(float startNormalizedT, float endNormalizedT, float accuracy) const;
    // The sampled point nearest `worldPos` (t = 1 is not sampled); `normalizedT` its parameter
    // (-1 when nothing was sampled).
    engine::Vector3 FindClosestPoint(const engine::Vector3& worldPos, float& normalizedT,
                                     float accuracy) const;
    // 0.2 for accuracy <= 0, else 1 / accuracy limited to [0.001, 0.2].
    static float AccuracyToStepSize(float accuracy);
    // Each curve's share of the whole length (run at creation and when the points are replaced).
    void CalculateDistribution();
    const std::vector<float>& SegmentDistribution() const { return m_segmentDistribution; }

    // ---- Editing ----
    engine::Vector3 GetControlPoint(int index) const;
    void SetControlPoint(int index, const engine::Vector3& point);
    BezierControlPointMode GetControlPointMode(int index) const;
    void SetControlPointMode(int index, BezierControlPointMode mode);
    void EnforceMode(int index);
    // Splits the curve ending at junction `point` (index 3 * point) in two.
    void AddPointAtIndex(int point);
    bool Loop() const { return m_loop; }
    void SetLoop(bool value);
    const std::vector<engine::Vector3>& Points() const { return m_points; }
    void SetPoints(std::vector<engine::Vector3> points);
    const std::vector<BezierControlPointMode>& Modes() const { return m_modes; }
    bool IsInWorldSpace() const { return m_isInWorldSpace; }
    void SetInWorldSpace(bool value) { m_isInWorldSpace = value; }
    bool DistributedEvaluation() const { return m_distributedEvaluation; }
    void SetDistributedEvaluation(bool value) { m_distributedEvaluation = value; }
    int CurveCount() const { return (static_cast<int>(m_points.size()) - 1) / 3; }
    int ControlPointCount() const { return static_cast<int>(m_points.size()); }
    // Reset() when there are no points.
    void InitSpline();
    // Points (1,0,0) .. (4,0,0), two Free modes.
    void Reset();

    // ---- Display settings for authoring tools ----
    bool ShowDirection() const { return m_showDirection; }
    engine::Color GetDirectionColour() const { return m_directionColour; }
    int GetDirectionStepSize() const { return m_stepsPerCurve; }
    float GetDirectionScale() const { return m_directionScale; }
    bool RenderWhenNotSelected() const { return m_renderWhenNotSelected; }

    // ---- Curve formulas (t clamped to [0, 1], except in the quadratic derivative) ----
    static engine::Vector3 GetPoint(const engine::Vector3& p0, const engine::Vector3& p1,
                                    const engine::Vector3& p2, const engine::Vector3& p3, float t);
    static engine::Vector3 GetFirstDerivative(const engine::Vector3& p0, const engine::Vector3& p1,
                                              const engine::Vector3& p2, const engine::Vector3& p3, float t);
    static engine::Vector3 GetPoint(const engine::Vector3& p0, const engine::Vector3& p1,
                                    const engine::Vector3& p2, float t);
    static engine::Vector3 GetFirstDerivative(const engine::Vector3& p0, const engine::Vector3& p1,
                                              const engine::Vector3& p2, float t);

    // Checks the content (point count, one mode per junction), then InitSpline and the distribution.
    void Awake() override;
    // Content fields: m_points, m_modes, m_loop, m_distributedEvaluation, m_isInWorldSpace and the
    // display settings.
    static void Reflect(engine::TypeBuilder<Spline>& b);

private:
    // The curve and its local parameter for t (raw parameter); false when there is no curve.
    bool Locate(float t, int& outFirstPoint, float& outLocal) const;
    void ReportTooFewPoints() const;
    int WrapIndex(int index) const;

    std::vector<engine::Vector3> m_points;
    std::vector<BezierControlPointMode> m_modes;
    bool m_loop = false;
    bool m_distributedEvaluation = false;
    bool m_isInWorldSpace = false;
    bool m_showDirection = false;
    engine::Color m_directionColour = engine::Color::green;
    int m_stepsPerCurve = 10;
    float m_directionScale = 0.5f;
    bool m_renderWhenNotSelected = false;
    std::vector<float> m_segmentDistribution;
    mutable bool m_reportedTooFew = false;
};

}  // namespace VXGameplay
