// The ray type of ray casts (engine/math/ray.h).
#pragma once

#include "engine/math/ray.h"
