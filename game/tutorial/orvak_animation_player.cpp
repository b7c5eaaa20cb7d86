/*
 * Freezes and unfreezes a scene's animation as touch input arrives. Awake subscribes, collects the
 * animators and sequence players under the content roots and stops them; after that, input events
 * call Play or Stop. Animators change speed through a routine per animator, while sequence players
 * are paused or resumed at once. Completion closes the input path but leaves running ramps to
 * finish.
 */
#include "game/tutorial/orvak_animation_player.h"

#include "engine/math/mathf.h"
#include "engine/runtime/time.h"
#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"
#include "game/tutorial/orvak_completed_event.h"
#include "game/tutorial/tutorial_content.h"

void OrvakAnimationPlayer::Reflect(engine::TypeBuilder<OrvakAnimationPlayer>& b)
{
    b.Field("m_gameObjects", &OrvakAnimationPlayer::m_gameObjects)
        .Field("m_playStopTime", &OrvakAnimationPlayer::m_playStopTime)
        .Binding("Play", &OrvakAnimationPlayer::Play)
        .Binding("Stop", &OrvakAnimationPlayer::Stop);
}

void OrvakAnimationPlayer::Awake()
{
    VXGameplay::TouchArea::Input.Subscribe(this, &OrvakAnimationPlayer::Event_Input);
    OrvakCompletedEvent::OrvakLevelComplete.Subscribe(
        this, &OrvakAnimationPlayer::OrvakCompletedEvent_OrvakLevelComplete);
    m_subscribed = true;

    bool missingRoot = false;
    // A root nested under another is collected twice; its two ramps then start together and write
    // the same values.
    for (const auto& root : m_gameObjects)
    {
        engine::GameObject* object = root.Get();
        if (!object)
        {
            missingRoot = true;
            continue;
        }
        // The false leaves out inactive children, so an animator activated later is not controlled
        // by this component.
        for (engine::Animator* animator : object->GetComponentsInChildren<engine::Animator>(false))
            m_animators.emplace_back(animator);
        for (engine::SequencePlayer* director :
             object->GetComponentsInChildren<engine::SequencePlayer>(false))
            m_directors.emplace_back(director);
    }
    // The two reports exclude each other: an empty entry is named only when another root supplied
    // something to play.
    if (m_animators.empty() && m_directors.empty())
        tutorial_detail::ReportContentError(gameObject(),
                                            "OrvakAnimationPlayer: m_gameObjects hold no animators "
                                            "or sequence players; nothing will play");
    else if (missingRoot)
        tutorial_detail::ReportContentError(gameObject(),
                                            "OrvakAnimationPlayer: an entry of m_gameObjects is empty");
    // Must follow the collection above, because Stop acts only on what the two lists hold.
    Stop(0.0f);
}

void OrvakAnimationPlayer::Start()
{
    // Without a touch area nothing ever sends input: the scene stays frozen.
    if (!engine::FindObjectOfType<VXGameplay::TouchArea>())
        tutorial_detail::ReportContentError(
            gameObject(), "OrvakAnimationPlayer: the scene has no TouchArea, so it stays frozen");
}

void OrvakAnimationPlayer::OnDestroy()
{
    if (!m_subscribed)
        return;
    // The events are static and outlive this component, so a subscription left behind would call
    // into a destroyed object.
    VXGameplay::TouchArea::Input.Unsubscribe(this, &OrvakAnimationPlayer::Event_Input);
    OrvakCompletedEvent::OrvakLevelComplete.Unsubscribe(
        this, &OrvakAnimationPlayer::OrvakCompletedEvent_OrvakLevelComplete);
    m_subscribed = false;
}

void OrvakAnimationPlayer::Event_Input(PressType press)
{
    if (!m_enabled)
        return;
    if (press == PressType::UP)
        Stop(m_playStopTime);
    else
        Play(m_playStopTime);
}

void OrvakAnimationPlayer::Stop(float time)
{
    // The ramp starts at 1 even if the animator is slower now: a release halfway through a press
    // ramp jumps from about 0.5 to 1 before falling.
    for (const auto& animator : m_animators)
        if (animator)
            StartRoutine(SpeedOnTime(animator, 1.0f, 0.0f, time));
    for (const auto& director : m_directors)
        if (engine::SequencePlayer* player = director.Get())
            player->Pause();
}

void OrvakAnimationPlayer::Play(float time)
{
    for (const auto& animator : m_animators)
        if (animator)
            StartRoutine(SpeedOnTime(animator, 0.0f, 1.0f, time));
    for (const auto& director : m_directors)
        if (engine::SequencePlayer* player = director.Get())
            player->Resume();
}

// The handle is taken by value because the routine outlives the call that started it.
engine::Routine OrvakAnimationPlayer::SpeedOnTime(engine::Handle<engine::Animator> a, float init, float end,
                                                  float time)
{
    float timer = 0.0f;
    // With a time of 0 the loop is skipped, which also avoids dividing by zero, and only the final
    // write happens.
    while (timer < time)
    {
        // Looked up again each frame, since the animator may be destroyed while the routine waits.
        engine::Animator* animator = a.Get();
        if (!animator)
            co_return;
        // With init 0, end 1 and time 0.5, a timer of 0.125 gives speed 0.25.
        animator->SetSpeed(engine::Mathf::Lerp(init, end, timer / time));
        timer += engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
    // The loop ends before writing the full value, so this sets exactly the end speed whatever the
    // frame lengths were.
    if (engine::Animator* animator = a.Get())
        animator->SetSpeed(end);
}

void OrvakAnimationPlayer::OrvakCompletedEvent_OrvakLevelComplete()
{
    // Nothing in this class sets the flag back, so input stays ignored for the life of the
    // component.
    m_enabled = false;
}
