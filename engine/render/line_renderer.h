// A line strip through a list of points, drawn as a camera-facing ribbon with a width along its
// length (a curve over the normalised length, times a multiplier) and a colour gradient from the
// start colour to the end colour.
#pragma once

#include <vector>

#include "engine/content/fwd.h"
#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/vector3.h"
#include "engine/render/mesh_renderer.h"

namespace engine
{
class LineRenderer : public RendererComponent
{
public:
    static void Reflect(TypeBuilder<LineRenderer>& b);

    // Number of points; growing adds points at the origin, shrinking drops the last ones.
    int positionCount() const { return static_cast<int>(m_positions.size()); }
    void SetPositionCount(int count);
    // Point `index` (0 .. positionCount - 1); a bad index is an error (logged), and reads give zero.
    void SetPosition(int index, const Vector3& position);
    Vector3 GetPosition(int index) const;
    // Replaces every point (and the count).
    void SetPositions(const std::vector<Vector3>& positions);
    // All points, in world space or in the object's space (see useWorldSpace).
    const std::vector<Vector3>& GetPositions() const { return m_positions; }

    // Points are world positions when set, else relative to the object's transform.
    bool useWorldSpace() const { return m_useWorldSpace; }
    void SetUseWorldSpace(bool world) { m_useWorldSpace = world; }
    // Joins the last point back to the first.
    bool loop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }

    // Width over the normalised length of the line (0 at the first point, 1 at the last).
    const Curve& widthCurve() const { return m_widthCurve; }
    void SetWidthCurve(const Curve& curve) { m_widthCurve = curve; }
    float widthMultiplier() const { return m_widthMultiplier; }
    void SetWidthMultiplier(float multiplier) { m_widthMultiplier = multiplier; }
    // Width at both ends; setting one makes the curve a straight line between the two ends.
    float startWidth() const { return WidthAt(0.0f); }
    void SetStartWidth(float width);
    float endWidth() const { return WidthAt(1.0f); }
    void SetEndWidth(float width);
    // World width at normalised length t: widthCurve(t) * widthMultiplier.
    float WidthAt(float t) const { return m_widthCurve.Evaluate(t) * m_widthMultiplier; }

    // Colour gradient, multiplied by the material colour when drawn.
    Color startColor() const { return m_startColor; }
    void SetStartColor(const Color& color) { m_startColor = color; }
    Color endColor() const { return m_endColor; }
    void SetEndColor(const Color& color) { m_endColor = color; }
    Color ColorAt(float t) const { return Color::Lerp(m_startColor, m_endColor, t); }

    // The points in world space (the object's transform applied when not useWorldSpace).
    std::vector<Vector3> WorldPositions() const;

private:
    void SetEndsLinear(float start, float end);

    std::vector<Vector3> m_positions;
    bool m_useWorldSpace = true;
    bool m_loop = false;
    Curve m_widthCurve = Curve::Constant(0.0f, 1.0f, 1.0f);
    float m_widthMultiplier = 1.0f;
    Color m_startColor = Color::white;
    Color m_endColor = Color::white;
};

}  // namespace engine
