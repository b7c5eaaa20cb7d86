/*
 * Evaluates and edits a chain of cubic curves in which neighbours share their junction point.
 * Evaluation passes through Locate, which turns one parameter over the whole spline into a curve
 * and a local parameter; GetPointInternal can first remap that parameter with the length shares
 * from CalculateDistribution, so those must be computed beforehand. Edits go through
 * SetControlPoint, which carries handles along with their junction and then lets EnforceMode
 * restore smoothness. The mode list holds one entry per junction, and in a loop the first and last
 * points and modes are kept equal.
 */
#include "gameplay_kit/splines/spline.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/content/type_registry.h"
#include "engine/math/mathf.h"
#include "engine/platform/log.h"
#include "engine/scene/transform.h"
#include "gameplay_kit/helpers/content_report.h"
#include "gameplay_kit/splines/direction_vector.h"

namespace VXGameplay
{
using engine::Vector3;

Vector3 AxisOf(const engine::Transform& transform, DirectionVector direction)
{
    switch (direction)
    {
        case DirectionVector::UP:
            return transform.up();
        case DirectionVector::DOWN:
            return -transform.up();
        case DirectionVector::FORWARD:
            return transform.forward();
        case DirectionVector::BACKWARD:
            return -transform.forward();
        case DirectionVector::LEFT:
            return -transform.right();
        case DirectionVector::RIGHT:
            return transform.right();
    }
    // Reached only by a value outside the enum, such as a bad cast; up is the fallback.
    return transform.up();
}

// ---- Curve formulas ----

Vector3 Spline::GetPoint(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t)
{
    t = engine::Mathf::Clamp01(t);
    const float u = 1.0f - t;
    // The four weights add up to 1, so the curve starts exactly at p0 and ends at p3. At t = 0.5
    // they are 0.125, 0.375, 0.375 and 0.125.
    return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

Vector3 Spline::GetFirstDerivative(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                                   float t)
{
    t = engine::Mathf::Clamp01(t);
    const float u = 1.0f - t;
    // At t = 0 only 3 * (p1 - p0) is left, so the handle sets the tangent at its junction; a
    // handle lying on its junction gives a zero derivative there.
    return (p1 - p0) * (3.0f * u * u) + (p2 - p1) * (6.0f * u * t) + (p3 - p2) * (3.0f * t * t);
}

Vector3 Spline::GetPoint(const Vector3& p0, const Vector3& p1, const Vector3& p2, float t)
{
    t = engine::Mathf::Clamp01(t);
    const float u = 1.0f - t;
    return p0 * (u * u) + p1 * (2.0f * u * t) + p2 * (t * t);
}

Vector3 Spline::GetFirstDerivative(const Vector3& p0, const Vector3& p1, const Vector3& p2, float t)
{
    // The derivative of a quadratic is linear in t, so values outside [0, 1] extrapolate along
    // that line.
    return (p1 - p0) * (2.0f * (1.0f - t)) + (p2 - p1) * (2.0f * t);
}

// ---- Evaluation ----

void Spline::ReportTooFewPoints() const
{
    // Evaluation may run every frame, so the flag limits the error to one report. It is mutable
    // because the const evaluation methods end up here; SetPoints and Reset arm it again.
    if (m_reportedTooFew)
        return;
    m_reportedTooFew = true;
    const std::string what = "m_points: a spline needs at least 4 control points (one curve), it has " +
                             std::to_string(m_points.size()) + "; it evaluates to its first point";
    ReportContentError(*this, what);
}

bool Spline::Locate(float t, int& outFirstPoint, float& outLocal) const
{
    const int c = CurveCount();
    if (c < 1)
    {
        ReportTooFewPoints();
        return false;
    }
    // NaN and both infinities go to the start of the spline; without this they would reach the
    // cast to int below, which is undefined for them.
    if (!std::isfinite(t))
        t = 0.0f;
    // The end belongs to the last curve at local 1. The general formula would give k = c, one
    // curve too far.
    if (t >= 1.0f)
    {
        outFirstPoint = (c - 1) * 3;
        outLocal = 1.0f;
        return true;
    }
    t = engine::Mathf::Clamp01(t);
    // With 2 curves, t = 0.75 scales to 1.5: curve 1, local 0.5, first point 3.
    int k = static_cast<int>(std::floor(t * static_cast<float>(c)));
    float local = t * static_cast<float>(c) - static_cast<float>(k);
    // A t just below 1 can round up to c when multiplied, which would index past the last curve.
    if (k >= c)
    {
        k = c - 1;
        local = 1.0f;
    }
    outFirstPoint = k * 3;
    outLocal = local;
    return true;
}

Vector3 Spline::GetPointInternal(float t, bool distributedEvaluation) const
{
    const int c = CurveCount();
    // Shares are used only when there is one per curve. After an edit that changes the curve count
    // without recomputing them, evaluation falls back to the raw parameter.
    if (c >= 1 && t < 1.0f && distributedEvaluation && m_segmentDistribution.size() == static_cast<size_t>(c))
    {
        // Find the curve whose cumulative share reaches t and remap t into its raw range.
        const float s = 1.0f / static_cast<float>(c);
        float before = 0.0f;
        int k = 0;
        // The search stops at the last curve, which takes whatever remains, so shares that do not
        // add up to exactly 1 cannot push k out of range.
        for (; k < c - 1; ++k)
        {
            if (before + m_segmentDistribution[static_cast<size_t>(k)] >= t)
                break;
            before += m_segmentDistribution[static_cast<size_t>(k)];
        }
        const float share = m_segmentDistribution[static_cast<size_t>(k)];
        // With shares 0.75 and 0.25, t = 0.375 is halfway through the first curve by length and
        // becomes raw 0.25, the middle of that curve's range 0 to 0.5. A curve with no length maps
        // to its start.
        t = s * static_cast<float>(k) + (share > 0.0f ? s * (t - before) / share : 0.0f);
        // A remapped value of 1 or more is still inside the curve's range, not the end rule's.
        t = std::min(engine::Mathf::Clamp01(t), 1.0f - 1e-7f);
    }
    int first = 0;
    float local = 0.0f;
    if (!Locate(t, first, local))
        return m_points.empty() ? Vector3::zero : m_points.front();
    const auto i = static_cast<size_t>(first);
    return GetPoint(m_points[i], m_points[i + 1], m_points[i + 2], m_points[i + 3], local);
}

Vector3 Spline::GetPoint(float t) const
{
    const Vector3 local = GetPointInternal(t, m_distributedEvaluation);
    return m_isInWorldSpace ? transform().TransformPoint(local) : local;
}

Vector3 Spline::GetVelocity(float t) const
{
    int first = 0;
    float local = 0.0f;
    if (!Locate(t, first, local))
        return Vector3::zero;
    const auto i = static_cast<size_t>(first);
    // This is the derivative by the curve's local parameter, not scaled by the number of curves,
    // so its length is not the speed per unit of t.
    const Vector3 d =
        GetFirstDerivative(m_points[i], m_points[i + 1], m_points[i + 2], m_points[i + 3], local);
    return m_isInWorldSpace ? transform().TransformVector(d) : d;
}

Vector3 Spline::GetDirection(float t) const
{
    return GetVelocity(t).normalized();
}

Vector3 Spline::GetWorldPoint(float t) const
{
    const Vector3 p = GetPoint(t);
    // GetPoint has already applied the transform in world-space mode; applying it again would
    // displace the point.
    return m_isInWorldSpace ? p : transform().TransformPoint(p);
}

Vector3 Spline::GetWorldDirection(float t) const
{
    const Vector3 v = GetVelocity(t);
    return (m_isInWorldSpace ? v : transform().TransformVector(v)).normalized();
}

float Spline::AccuracyToStepSize(float accuracy)
{
    // Written as a negation so that NaN also takes the coarsest step.
    if (!(accuracy > 0.0f))
        return 0.2f;
    // Accuracy 100 gives a step of 0.01 and 2 gives 0.5, limited to 0.2. The lower limit keeps a
    // full sweep near 1000 samples.
    return std::clamp(1.0f / accuracy, 0.001f, 0.2f);
}

float Spline::GetLengthApproximately(float startNormalizedT, float endNormalizedT, float accuracy) const
{
    // The ends are sorted and clamped, so a reversed pair measures the same length and an empty
    // range gives 0.
    const float a = std::max(0.0f, std::min(startNormalizedT, endNormalizedT));
    const float b = std::min(1.0f, std::max(startNormalizedT, endNormalizedT));
    const float step = (b - a) * AccuracyToStepSize(accuracy);
    if (!(step > 0.0f))
        return 0.0f;
    float length = 0.0f;
    // Raw evaluation is required here: CalculateDistribution builds the shares from these lengths,
    // so they must not depend on the shares.
    Vector3 previous = GetPointInternal(a, false);
    for (float t = a + step; t < b; t += step)
    {
        const Vector3 p = GetPointInternal(t, false);
        length += Vector3::Distance(previous, p);
        previous = p;
    }
    // The last chord always ends at b, whatever rounding has gathered in t. Chords cut corners, so
    // the result tends to fall slightly short of the true length.
    return length + Vector3::Distance(previous, GetPointInternal(b, false));
}

void Spline::CalculateDistribution()
{
    const int c = CurveCount();
    m_segmentDistribution.assign(static_cast<size_t>(std::max(c, 0)), 0.0f);
    if (c < 1)
        return;
    const float total = GetLengthApproximately(0.0f, 1.0f, 100.0f);
    for (int k = 0; k < c; ++k)
    {
        // Each curve is sampled as finely as the whole spline was, so the shares can add up to
        // slightly more than 1. When all points coincide there is no length to divide by, and the
        // curves share equally.
        const float share = total > 1e-6f ? GetLengthApproximately(
                                                static_cast<float>(k) / static_cast<float>(c),
                                                static_cast<float>(k + 1) / static_cast<float>(c), 100.0f) /
                                                total
                                          : 1.0f / static_cast<float>(c);
        m_segmentDistribution[static_cast<size_t>(k)] = share;
    }
}

Vector3 Spline::FindClosestPoint(const Vector3& worldPos, float& normalizedT, float accuracy) const
{
    const float step = AccuracyToStepSize(accuracy);
    normalizedT = -1.0f;
    Vector3 best = Vector3::zero;
    float bestDistance = engine::Mathf::Infinity;
    for (float t = 0.0f; t < 1.0f; t += step)
    {
        const Vector3 p = GetPoint(t);
        // Squared distances order the samples the same way without a square root. The strict
        // comparison below keeps the earliest of equally near samples, and a NaN distance never
        // wins.
        const float d = (worldPos - p).sqrMagnitude();
        if (d < bestDistance)
        {
            bestDistance = d;
            best = p;
            normalizedT = t;
        }
    }
    return best;
}

// ---- Editing ----

Vector3 Spline::GetControlPoint(int index) const
{
    if (index < 0 || index >= ControlPointCount())
    {
        engine::Log::Error("Spline: control point " + std::to_string(index) + " does not exist");
        return Vector3::zero;
    }
    return m_points[static_cast<size_t>(index)];
}

int Spline::WrapIndex(int index) const
{
    const int n = ControlPointCount();
    // In a loop the first and last points are the same junction, so stepping back from it lands on
    // the last in-handle, n - 2, and stepping past the end lands on the first out-handle, 1.
    if (index < 0)
        return n - 2;
    if (index >= n)
        return 1;
    return index;
}

void Spline::SetControlPoint(int index, const Vector3& worldOrLocal)
{
    const int n = ControlPointCount();
    if (index < 0 || index >= n)
    {
        engine::Log::Error("Spline: control point " + std::to_string(index) + " does not exist");
        return;
    }
    const Vector3 point = m_isInWorldSpace ? transform().InverseTransformPoint(worldOrLocal) : worldOrLocal;
    auto at = [this](int i) -> Vector3& { return m_points[static_cast<size_t>(i)]; };
    // Indices divisible by 3 are junctions. Their handles move by the same delta, so the tangents
    // keep their shape: lifting point 3 by 1 also lifts points 2 and 4 by 1.
    if (index % 3 == 0)
    {
        // Must be computed before the point is overwritten, or the handles would stay behind.
        const Vector3 delta = point - at(index);
        if (m_loop && n >= 4)
        {
            // Both ends of a loop are one junction, so moving either writes both and shifts the
            // handles at 1 and n - 2.
            if (index == 0)
            {
                at(1) += delta;
                at(n - 2) += delta;
                at(n - 1) = point;
            }
            else if (index == n - 1)
            {
                at(0) = point;
                at(1) += delta;
                at(index - 1) += delta;
            }
            else
            {
                at(index - 1) += delta;
                at(index + 1) += delta;
            }
        }
        else
        {
            if (index > 0)
                at(index - 1) += delta;
            if (index + 1 < n)
                at(index + 1) += delta;
        }
    }
    at(index) = point;
    EnforceMode(index);
}

BezierControlPointMode Spline::GetControlPointMode(int index) const
{
    // Groups a junction with its two handles: points 0 and 1 use mode 0, points 2, 3 and 4 use
    // mode 1. A negative index needs its own check, since -1 would also give 0.
    const int j = (index + 1) / 3;
    if (index < 0 || j >= static_cast<int>(m_modes.size()))
        return BezierControlPointMode::Free;
    return m_modes[static_cast<size_t>(j)];
}

void Spline::SetControlPointMode(int index, BezierControlPointMode mode)
{
    const int j = (index + 1) / 3;
    const int count = static_cast<int>(m_modes.size());
    if (index < 0 || j >= count)
    {
        engine::Log::Error("Spline: control point " + std::to_string(index) + " has no mode");
        return;
    }
    m_modes[static_cast<size_t>(j)] = mode;
    if (m_loop)
    {
        // The ends of a loop are one junction, so both entries must hold the same mode.
        if (j == 0)
            m_modes.back() = mode;
        else if (j == count - 1)
            m_modes.front() = mode;
    }
    EnforceMode(index);
}

void Spline::EnforceMode(int index)
{
    const int n = ControlPointCount();
    const int j = (index + 1) / 3;
    const int count = static_cast<int>(m_modes.size());
    if (index < 0 || j >= count || n < 4)
        return;
    const BezierControlPointMode mode = m_modes[static_cast<size_t>(j)];
    // The end junctions of an open spline have a handle on one side only, so there is nothing to
    // match.
    if (mode == BezierControlPointMode::Free || (!m_loop && (j == 0 || j == count - 1)))
        return;
    const int middle = j * 3;
    if (middle >= n)
        return;
    int fixed = 0;
    int enforced = 0;
    // The handle just edited stays and the opposite one follows. When the junction itself was
    // edited, the in-handle stays and the out-handle follows.
    if (index <= middle)
    {
        fixed = WrapIndex(middle - 1);
        enforced = WrapIndex(middle + 1);
    }
    else
    {
        fixed = WrapIndex(middle + 1);
        enforced = WrapIndex(middle - 1);
    }
    const Vector3 m = m_points[static_cast<size_t>(middle)];
    // Mirrored uses this vector as it is: a junction at x = 3 with its fixed handle at 5 puts the
    // other at 1. Aligned takes only the direction and keeps the other handle's own distance.
    Vector3 tangent = m - m_points[static_cast<size_t>(fixed)];
    if (mode == BezierControlPointMode::Aligned)
        tangent = tangent.normalized() * Vector3::Distance(m, m_points[static_cast<size_t>(enforced)]);
    m_points[static_cast<size_t>(enforced)] = m + tangent;
}

void Spline::AddPointAtIndex(int point)
{
    const int k = 3 * point;
    // Junction 0 ends no curve, so there is nothing before it to split.
    if (point <= 0 || k >= ControlPointCount())
        return;
    // The new junction is the midpoint of the straight line between the neighbouring junctions,
    // not a point on the curve, so the shape can change.
    const Vector3 mid = (m_points[static_cast<size_t>(k - 3)] + m_points[static_cast<size_t>(k)]) * 0.5f;
    const Vector3 x{1.0f, 0.0f, 0.0f};
    // Inserting before the old in-handle leaves each old handle beside its own junction: P0 P1 P2
    // P3 becomes P0 P1, the three new points, P2 P3.
    m_points.insert(m_points.begin() + (k - 1), {mid - x, mid, mid + x});
    m_modes.push_back(m_modes.empty() ? BezierControlPointMode::Free : m_modes.back());
    EnforceMode(ControlPointCount() - 4);
    if (m_loop)
    {
        m_points.back() = m_points.front();
        m_modes.back() = m_modes.front();
        EnforceMode(0);
    }
}

void Spline::SetLoop(bool value)
{
    // Set before SetControlPoint is called, because its loop branch is what moves the last point
    // onto the first. Switching the loop off leaves the points where they are.
    m_loop = value;
    if (value && !m_modes.empty() && !m_points.empty())
    {
        m_modes.back() = m_modes.front();
        // SetControlPoint takes world positions in world space: hand point 0 over in that space
        // so that it stays where it is.
        const Vector3 p0 = m_points.front();
        SetControlPoint(0, m_isInWorldSpace ? transform().TransformPoint(p0) : p0);
    }
}

void Spline::SetPoints(std::vector<Vector3> points)
{
    m_points = std::move(points);
    m_reportedTooFew = false;
    const size_t junctions = static_cast<size_t>(std::max(CurveCount(), 0) + 1);
    // Existing modes stay at their index, surplus ones are dropped and new junctions start as
    // Free. No handles are adjusted, so the given points are kept exactly.
    m_modes.resize(junctions, BezierControlPointMode::Free);
    CalculateDistribution();
}

void Spline::Reset()
{
    m_points = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    m_modes = {BezierControlPointMode::Free, BezierControlPointMode::Free};
    m_reportedTooFew = false;
}

void Spline::InitSpline()
{
    if (m_points.empty())
        Reset();
}

void Spline::Awake()
{
    // Runs before the checks, so a spline without points gets the default curve instead of an
    // error.
    InitSpline();
    const int n = ControlPointCount();
    // Surplus points are reported but kept; evaluation ignores them. Six points, for example,
    // still make one curve from the first four.
    if (n < 4 || (n - 1) % 3 != 0)
        ReportContentError(
            *this, "m_points: a spline has 3 control points per curve plus 1 (4, 7, 10 ...), this one has " +
                       std::to_string(n));
    const size_t junctions = static_cast<size_t>(std::max(CurveCount(), 0) + 1);
    if (m_modes.size() != junctions)
    {
        ReportContentError(*this, "m_modes: " + std::to_string(m_modes.size()) + " modes for " +
                                      std::to_string(junctions) + " junctions; missing ones are Free");
        m_modes.resize(junctions, BezierControlPointMode::Free);
    }
    // The count error above already covers this case, so evaluation does not report it a second
    // time.
    m_reportedTooFew = n < 4;
    CalculateDistribution();
}

void Spline::Reflect(engine::TypeBuilder<Spline>& b)
{
    // The length shares are left out because they are derived from the points; Awake rebuilds
    // them.
    b.Field("m_points", &Spline::m_points)
        .Field("m_modes", &Spline::m_modes)
        .Field("m_loop", &Spline::m_loop)
        .Field("m_distributedEvaluation", &Spline::m_distributedEvaluation)
        .Field("m_isInWorldSpace", &Spline::m_isInWorldSpace)
        .Field("m_showDirection", &Spline::m_showDirection)
        .Field("m_directionColour", &Spline::m_directionColour)
        .Field("m_stepsPerCurve", &Spline::m_stepsPerCurve)
        .Field("m_directionScale", &Spline::m_directionScale)
        .Field("m_renderWhenNotSelected", &Spline::m_renderWhenNotSelected);
}

}  // namespace VXGameplay
