// OrvakAnimationPlayer: drives every animation of a hold-to-play scene from the touch area's
// Input notification. A press ramps every collected state machine's speed from 0 to 1 over
// m_playStopTime and resumes the sequence players; a release ramps from 1 to 0 and pauses them.
// Ramps start from their fixed start value, not from the speed reached, and are never
// cancelled: overlapping ramps each keep writing until they end. The scene starts frozen
// (Stop(0) at creation); after OrvakLevelComplete input is ignored.
//
// At creation it collects the state machines and sequence players on the m_gameObjects roots
// and their active descendants, so it must come after them in the scene file. A scene with
// nothing to control, or without a touch area, is reported as a content error. Subscribed from
// creation to destruction. Main thread only.
#pragma once

#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/sequence_player.h"
#include "engine/content/type_registry.h"
#include "engine/routines/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "gameplay_kit/input/touch_area.h"

class OrvakAnimationPlayer : public engine::Component
{
public:
    using PressType = VXGameplay::TouchArea::PressType;

    // UP: Stop(m_playStopTime); DOWN: Play(m_playStopTime); nothing once complete.
    void Event_Input(PressType press);
    // Ramp every state machine to speed 1 / 0 over `time` seconds of game time, and resume /
    // pause every sequence player.
    void Play(float time);
    void Stop(float time);
    // One state machine's speed from `init` to `end` over `time` seconds (at once for 0).
    engine::Routine SpeedOnTime(engine::Handle<engine::Animator> a, float init, float end, float time);
    // Completion: input is ignored from now on.
    void OrvakCompletedEvent_OrvakLevelComplete();

    bool IsEnabled() const { return m_enabled; }
    const std::vector<engine::Handle<engine::Animator>>& Animators() const { return m_animators; }
    const std::vector<engine::Handle<engine::SequencePlayer>>& Directors() const { return m_directors; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Content fields: m_gameObjects, m_playStopTime.
    static void Reflect(engine::TypeBuilder<OrvakAnimationPlayer>& b);

    std::vector<engine::Handle<engine::GameObject>> m_gameObjects;
    float m_playStopTime = 0.5f;

private:
    std::vector<engine::Handle<engine::Animator>> m_animators;
    std::vector<engine::Handle<engine::SequencePlayer>> m_directors;
    bool m_enabled = true;
    bool m_subscribed = false;
};
