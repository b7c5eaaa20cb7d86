// Users of a spline: SplineDrawer draws it as a line, SplinePlacer places copies of a template
// along it.
#pragma once

#include <memory>

#include "engine/content/fwd.h"
#include "engine/math/curve.h"
#include "engine/render/fwd.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "gameplay_kit/splines/direction_vector.h"

namespace VXGameplay
{
class Spline;

// Draws a spline as a line of m_accuracy + 1 samples (t = 0 to 1): in an instance of
// m_lineRenderPrefab when that template carries a line renderer, else in a child "LineRender"
// with a new line renderer (m_lineMat, width curve m_lineCurve). With m_updateInRealtime the line
// is refilled every physics step.
class SplineDrawer : public engine::Component
{
public:
    engine::LineRenderer* LineRender() const { return m_lr.Get(); }
    // Sets the line's points from the spline.
    void AddPointsSpline();

    void Start() override;
    void FixedUpdate() override;
    // Content fields: m_updateInRealtime, m_spline, m_lineRenderPrefab, m_lineMat, m_lineCurve,
    // m_accuracy.
    static void Reflect(engine::TypeBuilder<SplineDrawer>& b);

    bool m_updateInRealtime = false;
    engine::Handle<Spline> m_spline;
    std::shared_ptr<engine::Template> m_lineRenderPrefab;
    std::shared_ptr<engine::Material> m_lineMat;
    engine::Curve m_lineCurve = engine::Curve::Constant(0.0f, 1.0f, 0.1f);
    float m_accuracy = 100.0f;

private:
    engine::Handle<engine::LineRenderer> m_lr;
};

// At start, places m_density copies of m_objectToSpawn along the spline at t = 0, 1/density, ...
// (t = 1 is not used), as children of this object; with m_faceDirection each copy looks along the
// spline's direction, its up taken from this object's axis m_rotationDirection.
class SplinePlacer : public engine::Component
{
public:
    void Start() override;
    // Content fields: m_spline, m_density, m_objectToSpawn, m_faceDirection, m_rotationDirection.
    static void Reflect(engine::TypeBuilder<SplinePlacer>& b);

    engine::Handle<Spline> m_spline;
    float m_density = 3.0f;
    std::shared_ptr<engine::Template> m_objectToSpawn;
    bool m_faceDirection = false;
    DirectionVector m_rotationDirection = DirectionVector::UP;
};

// Registers Spline, SplineDrawer, SplinePlacer and their enumerations. Idempotent.
void RegisterGameplayKitSplineTypes();

}  // namespace VXGameplay
