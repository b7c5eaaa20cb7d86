// SwipeDetector: recognises a quick, straight swipe of the primary pointer in one of four
// directions, judged from press to release, and fires the matching scene-bound notification.
//
// A swipe counts when its average speed is above m_minSpeed and its length above m_minDist
// (both strictly), and it lies within m_maxAngleDiff of an axis (strictly, so an exact diagonal
// fires nothing with the default 45 degrees). A press and release in the same frame (no game
// time between them) recognises nothing. At most one notification per release. Main thread only.
#pragma once

#include "engine/content/bound_event.h"
#include "engine/math/vector2.h"
#include "engine/scene/component.h"

namespace VXGameplay
{
class SwipeDetector : public engine::Component
{
public:
    void Update() override;

    // Content fields: m_maxAngleDiff, m_minDist, m_minSpeed and the four notifications.
    static void Reflect(engine::TypeBuilder<SwipeDetector>& b);

    // Degrees between the swipe and an axis direction, at most (exclusive).
    float m_maxAngleDiff = 45.0f;
    // Screen pixels, more than.
    float m_minDist = 60.0f;
    // Pixels per second, average from press to release, more than.
    float m_minSpeed = 1500.0f;
    engine::BoundEvent m_onSwipeUp;
    engine::BoundEvent m_onSwipeDown;
    engine::BoundEvent m_onSwipeLeft;
    engine::BoundEvent m_onSwipeRight;

    // Pointer position (pixels) and game time of the last press.
    engine::Vector2 m_startPos{0.0f, 0.0f};
    float m_mouseDownTime = 0.0f;

private:
    void Recognise(engine::Vector2 releasePos, float elapsed);
};
}  // namespace VXGameplay
