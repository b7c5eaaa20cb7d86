/*
 * Steps the registered animators and then the sequence players once per OnAnimate. Components may
 * register or unregister from inside those steps, so the lists hold still meanwhile: Unregister
 * only nulls the slot and sets a dirty flag, and Compact erases the nulls once the loop over that
 * list is done.
 */
#include "engine/animation/animation_system.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/animation/sequence_player.h"

namespace engine
{
void AnimationSystem::Register(Animator* animator)
{
    // A second registration is ignored; otherwise the animator would advance twice per frame.
    if (std::find(m_animators.begin(), m_animators.end(), animator) == m_animators.end())
        m_animators.push_back(animator);
}

void AnimationSystem::Unregister(Animator* animator)
{
    // Cleared, not erased: the list may be under iteration.
    for (auto& a : m_animators)
        if (a == animator)
        {
            a = nullptr;
            m_animatorsDirty = true;
        }
}

void AnimationSystem::Register(SequencePlayer* player)
{
    if (std::find(m_players.begin(), m_players.end(), player) == m_players.end())
        m_players.push_back(player);
}

void AnimationSystem::Unregister(SequencePlayer* player)
{
    for (auto& p : m_players)
        if (p == player)
        {
            p = nullptr;
            m_playersDirty = true;
        }
}

size_t AnimationSystem::animatorCount() const
{
    // Slots nulled by Unregister may still be in the list, so its size would count too many.
    return static_cast<size_t>(
        std::count_if(m_animators.begin(), m_animators.end(), [](Animator* a) { return a; }));
}

template <class T>
void AnimationSystem::Compact(std::vector<T*>& list, bool& dirty)
{
    if (!dirty)
        return;
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    dirty = false;
}

void AnimationSystem::OnAnimate(double deltaTime, double unscaledDeltaTime)
{
    // The count is taken up front and slots are reached by index, because a registration during
    // Update can reallocate the vector and would invalidate iterators. Newcomers land beyond the
    // count and wait for the next frame.
    const size_t animators = m_animators.size();
    for (size_t i = 0; i < animators; ++i)
    {
        Animator* a = m_animators[i];
        if (!a || !a->isActiveAndEnabled())
            continue;
        double dt = a->updateMode() == AnimatorUpdateMode::UNSCALED_TIME ? unscaledDeltaTime : deltaTime;
        a->Update(static_cast<float>(dt));
    }
    Compact(m_animators, m_animatorsDirty);
    const size_t players = m_players.size();
    for (size_t i = 0; i < players; ++i)
        if (SequencePlayer* p = m_players[i]; p && p->isActiveAndEnabled())
            p->Advance(deltaTime);
    Compact(m_players, m_playersDirty);
}

}  // namespace engine
