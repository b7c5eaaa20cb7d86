/*
 * Streams a rectangle as labelled text in corner-and-size form, not as edges.
 */
#include "engine/math/rect.h"

#include <ostream>

namespace engine
{

std::ostream& operator<<(std::ostream& os, Rect r)
{
    return os << "(x:" << r.x << ", y:" << r.y << ", width:" << r.width << ", height:" << r.height << ')';
}

}  // namespace engine
