/*
 * Plays listed states on an Animator and reports their end through a callback. A play request
 * stores the callback, start position and blend flags and marks the state as incoming. Update
 * waits until the Animator reports that state, makes it active, and on later frames checks first
 * for its end and then for state changes the Animator made by itself. LateUpdate uses the stored
 * flags and clip time to blend the local position over the animated pose. Disabling switches the
 * Animator off, and enabling can resume the active state from the stored clip time.
 */
#include "core/ui/ui_animator.h"

#include <cfloat>
#include <utility>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/math/mathf.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace VXCore::UI
{
void UIAnimator::Reflect(engine::TypeBuilder<UIAnimator>& b)
{
    b.Field("m_animStates", &UIAnimator::m_animStates)
        .Field("m_animator", &UIAnimator::m_animator)
        .Field("m_useFirstFrameHack", &UIAnimator::m_useFirstFrameHack)
        .Field("m_continueAnimationOnEnable", &UIAnimator::m_continueAnimationOnEnable)
        .Field("m_turnOnAnimatorOnEnable", &UIAnimator::m_turnOnAnimatorOnEnable)
        .Binding("PlayAnimation", &UIAnimator::PlayAnimationByName)
        .Binding("StopAnimator", &UIAnimator::StopAnimator);
}

// ---- Lookup ----

int UIAnimator::IndexOfName(std::string_view name) const
{
    for (size_t i = 0; i < m_animStates.size(); ++i)
        if (m_animStates[i].animationName == name)
            return static_cast<int>(i);
    return -1;
}

// Not const, because the search fills in the cached hash of the entries it visits.
int UIAnimator::IndexOfHash(int hash)
{
    for (size_t i = 0; i < m_animStates.size(); ++i)
        if (m_animStates[i].GetAnimNameHash() == hash)
            return static_cast<int>(i);
    return -1;
}

// The list is a public field and may have been shortened, hence the upper bound check.
// UpdateAnimFinished treats a null result as a state that was left.
UIAnimState* UIAnimator::Active()
{
    return m_activeIndex >= 0 && m_activeIndex < static_cast<int>(m_animStates.size())
               ? &m_animStates[static_cast<size_t>(m_activeIndex)]
               : nullptr;
}

bool UIAnimator::HasAnimationStateWithName(std::string_view stateName) const
{
    return IndexOfName(stateName) >= 0;
}

UIAnimState* UIAnimator::GetAnimStateFromAnimationName(std::string_view animationName)
{
    const int index = IndexOfName(animationName);
    return index >= 0 ? &m_animStates[static_cast<size_t>(index)] : nullptr;
}

UIAnimState* UIAnimator::GetAnimStateFromAnimationNameHash(int hash)
{
    const int index = IndexOfHash(hash);
    return index >= 0 ? &m_animStates[static_cast<size_t>(index)] : nullptr;
}

std::string UIAnimator::GetCurrentAnim() const
{
    return m_activeIndex >= 0 && m_activeIndex < static_cast<int>(m_animStates.size())
               ? m_animStates[static_cast<size_t>(m_activeIndex)].animationName
               : std::string();
}

void UIAnimator::AddState(const std::string& name)
{
    if (!HasAnimationStateWithName(name))
        m_animStates.push_back(UIAnimState{name});
}

void UIAnimator::ChangeAnimaState(int index, const std::string& animationName)
{
    if (index < 0 || index >= static_cast<int>(m_animStates.size()))
        return;
    m_animStates[static_cast<size_t>(index)].animationName = animationName;
    // With the old hash kept, Update and IndexOfHash would go on matching this entry to the state
    // of its former name.
    m_animStates[static_cast<size_t>(index)].animationNameHash = -1;
}

// ---- Playing ----

void UIAnimator::SetAnimatorSpeed(float speed)
{
    if (engine::Animator* animator = m_animator.Get())
        animator->SetSpeed(speed);
}

// A stored callback is neither called nor dropped here. Later PlayAnimation calls return early
// until the Animator is enabled again.
void UIAnimator::StopAnimator()
{
    if (engine::Animator* animator = m_animator.Get())
        animator->SetEnabled(false);
}

void UIAnimator::PlayAnimation(std::string_view animationName, Callback onFinished, float startTime,
                               bool checkIsPlayingFirst, float crossFade, int layer)
{
    // The checks all come before any member changes, so a rejected request leaves the running
    // animation and its pending callback as they were.
    engine::Animator* animator = m_animator.Get();
    if (!animator || !animator->enabled())
        return;
    if (checkIsPlayingFirst && animator->GetCurrentAnimatorStateInfo(layer).IsName(animationName))
        return;
    if (!gameObject().activeInHierarchy())
        return;
    const int index = IndexOfName(animationName);
    if (index < 0)
        return;
    PlayAnimationInternal(index, std::move(onFinished), startTime, crossFade, layer);
}

void UIAnimator::PlayAnimationInternal(int index, Callback onFinished, float startTime, float crossFade,
                                       int layer)
{
    const UIAnimState& state = m_animStates[static_cast<size_t>(index)];
    // While this is set, Update skips the finish check, so the new callback cannot fire because of
    // the state that is being left.
    m_incomingIndex = index;
    // A callback still pending from an earlier play is dropped without being called.
    m_animFinishedCallback = std::move(onFinished);
    // Both kinds of blending measure from this position, so it has to be taken before the new
    // state moves the object.
    m_startPosition = transform().localPosition();
    m_isOverrideFirstPosition = state.overrideFirstPosition;
    m_isRelativePosition = state.isPositionRelative;
    m_layer = layer;
    engine::Animator* animator = m_animator.Get();
    if (crossFade > 0.0f)
        animator->CrossFade(state.animationName, crossFade);
    else
        animator->Play(state.animationName, layer, startTime);
    m_currentClipTime = 0.0f;
    // Until the state becomes active, Update still stores the clip time of whatever is current.
    // This flag makes LateUpdate use progress 0 instead, which holds the override blend at the
    // start position.
    m_animStarted = false;
}

// Serves requested states and those the Animator entered by itself; the latter get their blend
// flags only here. The start position is not touched, so such a state blends from the position
// saved by the last play request.
void UIAnimator::SetupNewActiveAnimState(int index)
{
    const UIAnimState& state = m_animStates[static_cast<size_t>(index)];
    m_activeIndex = index;
    m_isOverrideFirstPosition = state.overrideFirstPosition;
    m_isRelativePosition = state.isPositionRelative;
    m_activeAnimHasFinished = false;
    m_animStarted = true;
}

// ---- Frame hooks ----

void UIAnimator::Awake()
{
    // An Animator already assigned is kept; only an empty handle falls back to the one on this
    // object.
    if (!m_animator)
        m_animator = engine::Handle<engine::Animator>(GetComponent<engine::Animator>());
}

void UIAnimator::Start()
{
    // Applies the first pose before the first picture is drawn.
    if (m_useFirstFrameHack)
        if (engine::Animator* animator = m_animator.Get())
            animator->Update(0.02f);
}

void UIAnimator::Update()
{
    engine::Animator* animator = m_animator.Get();
    if (!animator)
        return;
    const engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(m_layer);
    m_currentClipTime = info.normalizedTime;

    if (m_incomingIndex >= 0)
    {
        if (info.shortNameHash == m_animStates[static_cast<size_t>(m_incomingIndex)].GetAnimNameHash())
        {
            SetupNewActiveAnimState(m_incomingIndex);
            m_incomingIndex = -1;
        }
        // Returns even in the frame the state becomes active, so its end is judged from the next
        // Update at the earliest.
        return;
    }
    // The finish check must run first. UpdateAnimStarted can move the active index on to the state
    // the Animator has entered, after which the old state would no longer be seen as left and its
    // callback would wait on the new one.
    UpdateAnimFinished(info);
    UpdateAnimStarted(info);
}

void UIAnimator::UpdateAnimFinished(const engine::AnimatorStateInfo& info)
{
    if (m_activeAnimHasFinished)
        return;
    UIAnimState* active = Active();
    // In the active state a normalised time of 0.4 returns early and 1.0 finishes. Leaving the
    // state at 0.4 finishes it too, so the callback means "ended or interrupted", not "played to
    // the end".
    const bool zeroLength = info.length <= FLT_MIN;
    const bool leftState = !active || info.shortNameHash != active->GetAnimNameHash();
    if (!zeroLength && !leftState && info.normalizedTime < 1.0f)
        return;
    // Set before the callback runs, so the same activation is not reported again on the next
    // Update.
    m_activeAnimHasFinished = true;
    if (m_animFinishedCallback)
    {
        // Cleared first: the callback may start a new animation with a callback of its own.
        Callback callback = std::move(m_animFinishedCallback);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly;
        // HasPendingCallback relies on that.
        m_animFinishedCallback = nullptr;
        callback();
    }
}

void UIAnimator::UpdateAnimStarted(const engine::AnimatorStateInfo& info)
{
    // A callback above may have started a new animation; it becomes active through the
    // incoming path instead.
    if (m_incomingIndex >= 0)
        return;
    UIAnimState* active = Active();
    if (active && info.shortNameHash == active->GetAnimNameHash())
        return;
    // Follows state changes the Animator makes by itself; such states have no callback.
    const int index = IndexOfHash(info.shortNameHash);
    // An unlisted state is ignored: the active index keeps pointing at the last listed one, and
    // GetCurrentAnim goes on returning its name.
    if (index >= 0)
        SetupNewActiveAnimState(index);
}

void UIAnimator::LateUpdate()
{
    engine::Animator* animator = m_animator.Get();
    // Blending adds to the pose the Animator wrote this frame; with the Animator off there is no
    // fresh pose, and adding again would drift.
    if (!animator || !animator->isActiveAndEnabled())
        return;
    if (!m_isRelativePosition && !m_isOverrideFirstPosition)
        return;
    // Only the axes the playing clips animate carry a fresh pose this frame; an axis no clip
    // touches still holds what was written last frame, and blending it again would drift.
    bool animatedAxis[3] = {false, false, false};
    // Subtracting POSITION_X turns the channel into an axis index from 0 to 2, which requires the
    // X, Y and Z channels to stay consecutive and in that order.
    for (const engine::AnimatorClipInfo& info : animator->GetCurrentAnimatorClipInfo(m_layer))
        if (info.clip)
            for (const engine::ClipCurve& curve : info.clip->curves())
                if (curve.path.empty() && curve.channel >= engine::AnimatedChannel::POSITION_X &&
                    curve.channel <= engine::AnimatedChannel::POSITION_Z)
                    animatedAxis[static_cast<int>(curve.channel) -
                                 static_cast<int>(engine::AnimatedChannel::POSITION_X)] = true;
    engine::Transform& t = transform();
    const engine::Vector3 animated = t.localPosition();
    engine::Vector3 blended = animated;
    // Clamping ends the override blend after the first loop: a clip time of 2.3 gives progress 1,
    // which leaves the animated position unchanged.
    const float progress = engine::Mathf::Clamp01(m_animStarted ? m_currentClipTime : 0.0f);
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!animatedAxis[axis])
            continue;
        // Relative playback wins when both flags are set. With start 100 and animated 20 it gives
        // 120; the override blend gives 20 + 80 * 0.75 = 80 at progress 0.25 and 20 at progress 1.
        if (m_isRelativePosition)
            blended[axis] = animated[axis] + m_startPosition[axis];
        else
            blended[axis] = animated[axis] + (m_startPosition[axis] - animated[axis]) * (1.0f - progress);
    }
    t.SetLocalPosition(blended);
}

void UIAnimator::OnEnable()
{
    engine::Animator* animator = m_animator.Get();
    if (!animator)
        return;
    // Works in both directions: with m_turnOnAnimatorOnEnable false the Animator is switched off
    // here, and PlayAnimation ignores requests until something enables it.
    animator->SetEnabled(m_turnOnAnimatorOnEnable);
    if (m_activeIndex >= 0 && m_continueAnimationOnEnable)
    {
        const UIAnimState& active = m_animStates[static_cast<size_t>(m_activeIndex)];
        // Resumes at the clip time last stored by Update, so a state interrupted at 0.6 continues
        // from 0.6 rather than from its beginning.
        animator->Play(engine::Animator::StringToHash(active.animationName), m_layer, m_currentClipTime);
        // Until the Animator carries the request out it reports its default state; waiting for
        // the state as an incoming one keeps the finish check from firing on that.
        if (!m_activeAnimHasFinished)
            m_incomingIndex = m_activeIndex;
    }
}

void UIAnimator::OnDisable()
{
    if (engine::Animator* animator = m_animator.Get())
        animator->SetEnabled(false);
}
}  // namespace VXCore::UI
