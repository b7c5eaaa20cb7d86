// UIAnimator: the wrapper through which characters and interface elements play named animation
// states on the engine's Animator of their object.
//
// It adds a list of playable states (a state must be listed to be played), a completion
// callback that fires at most once when the played state ends or is left, and two ways of
// blending the local position with the animation (relative playback; blending from the first
// position).
//
// Timing: a play request is carried out by the Animator in the animation phase of the frame; on
// the next Update the requested ("incoming") state is seen as current and becomes the active
// state; from the Update after that, the active state counts as finished once its normalised
// time reaches 1 (also for looping states), once the Animator has left it, or at once for a
// zero-length clip. A new play drops a pending callback without calling it. The callback field
// is cleared before the callback runs, so a callback may start another animation with its own.
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ui/ui_anim_state.h"
#include "engine/animation/animator.h"
#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace VXCore::UI
{
class UIAnimator : public engine::Component
{
public:
    using Callback = std::function<void()>;

    // Starts the listed state `animationName`. Does nothing (and never calls `onFinished`) when
    // the Animator is missing or switched off, when `checkIsPlayingFirst` is set and the state
    // already plays on `layer`, when the object is inactive, or when the name is not listed.
    // `startTime` is a normalised start time; `crossFade` > 0 blends over that fraction of the
    // state's length on the default layer (layer and start time are then not used).
    void PlayAnimation(std::string_view animationName, Callback onFinished = {}, float startTime = 0.0f,
                       bool checkIsPlayingFirst = false, float crossFade = 0.0f, int layer = 0);
    // PlayAnimation(name) with no callback (for buttons and clip events).
    void PlayAnimationByName(const std::string& animationName) { PlayAnimation(animationName); }

    // The Animator's playback speed multiplier.
    void SetAnimatorSpeed(float speed);
    // Switches the Animator off; the object keeps its current pose.
    void StopAnimator();

    // Appends a state with this name unless one is listed already.
    void AddState(const std::string& name);
    // Renames the listed state at `index` (and drops its cached hash).
    void ChangeAnimaState(int index, const std::string& animationName);
    bool HasAnimationStateWithName(std::string_view stateName) const;
    // The first listed state with this name / hash, or nullptr. Pointers stay valid until the
    // list changes.
    UIAnimState* GetAnimStateFromAnimationName(std::string_view animationName);
    UIAnimState* GetAnimStateFromAnimationNameHash(int hash);
    const std::vector<UIAnimState>& GetAnimationList() const { return m_animStates; }
    // The active state's name, or "" when none.
    std::string GetCurrentAnim() const;
    void SetAnimator(engine::Animator* animator) { m_animator = engine::Handle<engine::Animator>(animator); }
    engine::Animator* GetAnimator() const { return m_animator.Get(); }

    // True while a requested state has not yet become current.
    bool HasIncomingState() const { return m_incomingIndex >= 0; }
    // True while a completion callback is stored.
    bool HasPendingCallback() const { return static_cast<bool>(m_animFinishedCallback); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

    // Content fields: m_animStates, m_animator, m_useFirstFrameHack, m_continueAnimationOnEnable,
    // m_turnOnAnimatorOnEnable; bindings PlayAnimation(string), StopAnimator.
    static void Reflect(engine::TypeBuilder<UIAnimator>& b);

    // ---- Set in content ----
    std::vector<UIAnimState> m_animStates;
    engine::Handle<engine::Animator> m_animator;
    bool m_useFirstFrameHack = false;
    bool m_continueAnimationOnEnable = true;
    bool m_turnOnAnimatorOnEnable = true;

private:
    int IndexOfName(std::string_view name) const;
    int IndexOfHash(int hash);
    UIAnimState* Active();
    void PlayAnimationInternal(int index, Callback onFinished, float startTime, float crossFade, int layer);
    void SetupNewActiveAnimState(int index);
    void UpdateAnimFinished(const engine::AnimatorStateInfo& info);
    void UpdateAnimStarted(const engine::AnimatorStateInfo& info);

    engine::Vector3 m_startPosition{0, 0, 0};
    bool m_animStarted = false;
    Callback m_animFinishedCallback;
    // Indices into m_animStates (-1: none), so that the list may grow without dangling.
    int m_activeIndex = -1;
    int m_incomingIndex = -1;
    bool m_activeAnimHasFinished = true;
    float m_currentClipTime = 0.0f;
    bool m_isOverrideFirstPosition = false;
    bool m_isRelativePosition = false;
    int m_layer = 0;
};
}  // namespace VXCore::UI
