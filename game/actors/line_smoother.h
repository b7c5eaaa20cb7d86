// Smoothing of drawn routes: the raw finger points are kept and cubic curve points are added
// between neighbours that lie far enough apart.
#pragma once

#include <vector>

#include "engine/math/vector3.h"

// Stateless; safe to call from any thread.
class LineSmoother
{
public:
    // Returns every input point, in order and unchanged, with m - 1 points of a smooth per-axis
    // cubic curve (one key per input point, at time = index) between points i and i + 1, where
    // m = distance / segmentSize truncated; nothing is added while m < 2. O(n log n).
    static std::vector<engine::Vector3> SmoothLine(const std::vector<engine::Vector3>& inputPoints,
                                                   float segmentSize);
};
