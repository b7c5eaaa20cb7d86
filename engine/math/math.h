#pragma once

// Everything in the engine's math library: scalars, vectors, quaternions, matrices, colours,
// rectangles, keyframe curves and the random generator.

#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/mathf.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"
