#include "game/actors/line_smoother.h"

#include <cmath>

#include "engine/math/curve.h"

std::vector<engine::Vector3> LineSmoother::SmoothLine(const std::vector<engine::Vector3>& inputPoints,
                                                      float segmentSize)
{
    const int n = static_cast<int>(inputPoints.size());
    std::vector<engine::Vector3> output;
    if (n == 0)
        return output;

    // One curve per axis, a key per point at its index; the tangents start flat and are then
    // evened out so that the curve is smooth through every key.
    std::vector<engine::Keyframe> keysX, keysY, keysZ;
    keysX.reserve(static_cast<size_t>(n));
    keysY.reserve(static_cast<size_t>(n));
    keysZ.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const auto& p = inputPoints[static_cast<size_t>(i)];
        const float t = static_cast<float>(i);
        keysX.emplace_back(t, p.x, 0.0f, 0.0f);
        keysY.emplace_back(t, p.y, 0.0f, 0.0f);
        keysZ.emplace_back(t, p.z, 0.0f, 0.0f);
    }
    engine::Curve curveX(std::move(keysX));
    engine::Curve curveY(std::move(keysY));
    engine::Curve curveZ(std::move(keysZ));
    if (n >= 2)
    {
        for (int i = 0; i < n; ++i)
        {
            curveX.SmoothTangents(i, 0.0f);
            curveY.SmoothTangents(i, 0.0f);
            curveZ.SmoothTangents(i, 0.0f);
        }
    }

    // A guard against a zero or negative segment size, which would ask for unbounded points.
    const bool canSubdivide = segmentSize > 0.0f && std::isfinite(segmentSize);
    output.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const auto& a = inputPoints[static_cast<size_t>(i)];
        output.push_back(a);
        if (i + 1 >= n || !canSubdivide)
            continue;
        const float d = engine::Vector3::Distance(a, inputPoints[static_cast<size_t>(i + 1)]);
        const int m = static_cast<int>(d / segmentSize);
        if (m < 2)
            continue;
        for (int j = 1; j < m; ++j)
        {
            const float t = static_cast<float>(i) + static_cast<float>(j) / static_cast<float>(m);
            output.emplace_back(curveX.Evaluate(t), curveY.Evaluate(t), curveZ.Evaluate(t));
        }
    }
    return output;
}
