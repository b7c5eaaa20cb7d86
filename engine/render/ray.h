// The ray type that cameras make from screen points (engine/math/ray.h).
#pragma once

#include "engine/math/ray.h"
