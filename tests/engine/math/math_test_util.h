#pragma once

// Tolerance comparisons shared by the math tests, with readable failure messages.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/math.h"

namespace engine::test
{

// Every component of a and b within tol.
inline ::testing::AssertionResult Near(Vector3 a, Vector3 b, float tol = 1e-5f)
{
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << a << " vs " << b << " (tolerance " << tol << ")";
}

inline ::testing::AssertionResult Near(Vector2 a, Vector2 b, float tol = 1e-5f)
{
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << a << " vs " << b << " (tolerance " << tol << ")";
}

inline ::testing::AssertionResult Near(Vector4 a, Vector4 b, float tol = 1e-5f)
{
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol &&
        std::fabs(a.w - b.w) <= tol)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << a << " vs " << b << " (tolerance " << tol << ")";
}

// Same rotation (q and -q count as the same) within tolDegrees. Measured in double, because
// float acos near 1 cannot resolve angles below a few hundredths of a degree.
inline ::testing::AssertionResult SameRotation(Quaternion a, Quaternion b, double tolDegrees = 0.01)
{
    const double na =
        std::sqrt(double{a.x} * a.x + double{a.y} * a.y + double{a.z} * a.z + double{a.w} * a.w);
    const double nb =
        std::sqrt(double{b.x} * b.x + double{b.y} * b.y + double{b.z} * b.z + double{b.w} * b.w);
    const double dot =
        (double{a.x} * b.x + double{a.y} * b.y + double{a.z} * b.z + double{a.w} * b.w) / (na * nb);
    const double angle = 2.0 * std::acos(std::fmin(1.0, std::fabs(dot))) * 180.0 / 3.14159265358979323846;
    if (angle <= tolDegrees)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << a << " vs " << b << " differ by " << angle << " degrees";
}

}  // namespace engine::test
