#include "gameplay_kit/input/swipe_detector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/input/input.h"
#include "engine/runtime/time.h"

namespace VXGameplay
{
void SwipeDetector::Reflect(engine::TypeBuilder<SwipeDetector>& b)
{
    b.Field("m_maxAngleDiff", &SwipeDetector::m_maxAngleDiff)
        .Field("m_minDist", &SwipeDetector::m_minDist)
        .Field("m_minSpeed", &SwipeDetector::m_minSpeed)
        .Field("m_onSwipeUp", &SwipeDetector::m_onSwipeUp)
        .Field("m_onSwipeDown", &SwipeDetector::m_onSwipeDown)
        .Field("m_onSwipeLeft", &SwipeDetector::m_onSwipeLeft)
        .Field("m_onSwipeRight", &SwipeDetector::m_onSwipeRight);
}

void SwipeDetector::Update()
{
    const engine::Vector3 pointer = engine::Input::mousePosition();
    if (engine::Input::GetMouseButtonDown(0))
    {
        m_startPos = {pointer.x, pointer.y};
        m_mouseDownTime = engine::Time::time();
    }
    if (engine::Input::GetMouseButtonUp(0))
        Recognise({pointer.x, pointer.y}, engine::Time::time() - m_mouseDownTime);
}

void SwipeDetector::Recognise(engine::Vector2 releasePos, float elapsed)
{
    // No game time between press and release: there is no speed to judge, and dividing by it
    // would make any tap a swipe.
    if (!(elapsed > 0.0f))
        return;
    // In double precision: in float, a swipe along an exact diagonal can round to just under 45
    // degrees and count as a swipe along an axis.
    double dx = static_cast<double>(releasePos.x) - m_startPos.x;
    double dy = static_cast<double>(releasePos.y) - m_startPos.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (!(length / elapsed > m_minSpeed && length > m_minDist))
        return;
    dx /= length;
    dy /= length;

    const auto angleTo = [dx, dy](double axisX, double axisY)
    {
        const double dot = std::clamp(dx * axisX + dy * axisY, -1.0, 1.0);
        return std::acos(dot) * (180.0 / std::numbers::pi);
    };
    const double a = angleTo(-1.0, 0.0);
    if (a < m_maxAngleDiff)
    {
        m_onSwipeLeft.Invoke();
        return;
    }
    if (180.0 - a < m_maxAngleDiff)
    {
        m_onSwipeRight.Invoke();
        return;
    }
    const double b = angleTo(0.0, 1.0);
    if (b < m_maxAngleDiff)
        m_onSwipeUp.Invoke();
    else if (180.0 - b < m_maxAngleDiff)
        m_onSwipeDown.Invoke();
}
}  // namespace VXGameplay
