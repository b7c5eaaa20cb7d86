/*
 * Turns positions t along a spline into scene content, either the points of a line renderer or a
 * row of instantiated copies. Both components check in Start the references they cannot work
 * without, and report a missing one instead of drawing or placing anything. The drawer's Start has
 * to leave a line renderer in m_lr before AddPointsSpline can fill it; FixedUpdate can repeat that
 * fill, so later changes of the spline reach the line. The placer samples the spline once and does
 * not move its copies afterwards.
 */
#include "gameplay_kit/splines/spline_users.h"

#include <cmath>
#include <vector>

#include "engine/content/resources.h"
#include "engine/content/type_registry.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/runtime/world.h"
#include "gameplay_kit/helpers/content_report.h"
#include "gameplay_kit/splines/spline.h"

namespace VXGameplay
{
using engine::Vector3;

// m_lineMat and m_lineCurve are applied to the child built here alone, so a template's renderer
// keeps its own material and width. Without a spline, m_lr stays unset and later fills return
// early.
void SplineDrawer::Start()
{
    Spline* spline = m_spline.Get();
    if (!spline)
    {
        ReportContentError(*this, "m_spline: Spline is null");
        return;
    }
    if (m_lineRenderPrefab)
    {
        if (engine::GameObject* instance = m_lineRenderPrefab->Instantiate(&transform()))
            if (auto* line = instance->GetComponent<engine::LineRenderer>())
            {
                m_lr = engine::Handle<engine::LineRenderer>(line);
                AddPointsSpline();
                return;
            }
    }
    engine::GameObject* child = GetWorld().CreateGameObject("LineRender");
    child->transform().SetParent(&transform(), false);
    auto* line = child->AddComponent<engine::LineRenderer>();
    // The samples come from GetWorldPoint, so the renderer must read them as world positions; as
    // local ones they would get this object's transform on top.
    line->SetUseWorldSpace(true);
    // Must precede AddPointsSpline, which finds the renderer through m_lr and returns early while
    // it is unset.
    m_lr = engine::Handle<engine::LineRenderer>(line);
    AddPointsSpline();
    if (m_lineMat)
        line->SetSharedMaterial(m_lineMat);
    line->SetWidthCurve(m_lineCurve);
}

void SplineDrawer::AddPointsSpline()
{
    engine::LineRenderer* line = m_lr.Get();
    Spline* spline = m_spline.Get();
    if (!line || !spline)
        return;
    std::vector<Vector3> samples;
    // A negative or non-finite accuracy gives no samples, and the line receives an empty list. An
    // infinite one would keep the loop from reaching its end.
    if (m_accuracy > 0.0f && std::isfinite(m_accuracy))
    {
        // The end is included: 100 gives t = 0, 0.01 and so on up to 1, which is 101 points. A
        // fractional accuracy stops short of the end: 2.5 gives t = 0, 0.4 and 0.8.
        for (int i = 1; static_cast<float>(i - 1) <= m_accuracy; ++i)
            samples.push_back(spline->GetWorldPoint(static_cast<float>(i - 1) / m_accuracy));
    }
    else if (m_accuracy == 0.0f)
    {
        // No step size to sample with: the line is the start point alone.
        samples.push_back(spline->GetWorldPoint(0.0f));
    }
    line->SetPositions(samples);
}

void SplineDrawer::FixedUpdate()
{
    if (m_updateInRealtime)
        AddPointsSpline();
}

// m_lr is left out because Start finds or creates the renderer itself.
void SplineDrawer::Reflect(engine::TypeBuilder<SplineDrawer>& b)
{
    b.Field("m_updateInRealtime", &SplineDrawer::m_updateInRealtime)
        .Field("m_spline", &SplineDrawer::m_spline)
        .Field("m_lineRenderPrefab", &SplineDrawer::m_lineRenderPrefab)
        .Field("m_lineMat", &SplineDrawer::m_lineMat)
        .Field("m_lineCurve", &SplineDrawer::m_lineCurve)
        .Field("m_accuracy", &SplineDrawer::m_accuracy);
}

void SplinePlacer::Start()
{
    Spline* spline = m_spline.Get();
    if (!spline)
    {
        ReportContentError(*this, "m_spline: Spline is null");
        return;
    }
    if (!m_objectToSpawn)
    {
        ReportContentError(*this, "m_objectToSpawn: Object to spawn on spline is null");
        return;
    }
    // The strict comparison leaves out t = 1: a density of 3 gives t = 0, 1/3 and 2/3, and 2.5
    // also gives three copies, at 0, 0.4 and 0.8. A density of zero or less places nothing, so the
    // division below never meets a zero.
    for (int i = 1; static_cast<float>(i - 1) < m_density; ++i)
    {
        const float t = static_cast<float>(i - 1) / m_density;
        const Vector3 position = spline->GetWorldPoint(t);
        engine::GameObject* copy =
            m_objectToSpawn->Instantiate(position, engine::Quaternion::identity, &transform());
        if (!copy || !m_faceDirection)
            continue;
        // Look along the spline from the copy's own position.
        const Vector3 direction = spline->GetWorldDirection(t);
        // LookAt is given a point, hence position plus direction. A zero direction would put that
        // point on the copy itself and give no heading, so such a copy keeps the identity
        // rotation.
        if (direction.sqrMagnitude() > 0.0f)
            copy->transform().LookAt(copy->transform().position() + direction,
                                     AxisOf(transform(), m_rotationDirection));
    }
}

void SplinePlacer::Reflect(engine::TypeBuilder<SplinePlacer>& b)
{
    b.Field("m_spline", &SplinePlacer::m_spline)
        .Field("m_density", &SplinePlacer::m_density)
        .Field("m_objectToSpawn", &SplinePlacer::m_objectToSpawn)
        .Field("m_faceDirection", &SplinePlacer::m_faceDirection)
        .Field("m_rotationDirection", &SplinePlacer::m_rotationDirection);
}

void RegisterGameplayKitSplineTypes()
{
    auto& registry = engine::TypeRegistry::Instance();
    registry.RegisterEnum<BezierControlPointMode>({{"Free", BezierControlPointMode::Free},
                                                   {"Aligned", BezierControlPointMode::Aligned},
                                                   {"Mirrored", BezierControlPointMode::Mirrored}});
    registry.RegisterEnum<DirectionVector>({{"UP", DirectionVector::UP},
                                            {"DOWN", DirectionVector::DOWN},
                                            {"FORWARD", DirectionVector::FORWARD},
                                            {"BACKWARD", DirectionVector::BACKWARD},
                                            {"LEFT", DirectionVector::LEFT},
                                            {"RIGHT", DirectionVector::RIGHT}});
    registry.RegisterComponent<Spline>("Spline");
    registry.RegisterComponent<SplineDrawer>("SplineDrawer");
    registry.RegisterComponent<SplinePlacer>("SplinePlacer");
}

}  // namespace VXGameplay
