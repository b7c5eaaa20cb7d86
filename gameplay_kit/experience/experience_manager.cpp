/*
 * Connects the Experience component on the same object with the rest of the game: grants go in
 * through GiveXP, results come out as events and, if enabled, saved preferences. Init has to find
 * the component first; without it the readers return 0 and GiveXP only logs an error.
 */
#include "gameplay_kit/experience/experience_manager.h"

#include "engine/platform/log.h"
#include "engine/platform/player_prefs.h"
#include "engine/scene/game_object.h"

namespace VXGameplay
{
void ExperienceManager::Reflect(engine::TypeBuilder<ExperienceManager>& b)
{
    b.Field("m_saveBetweenBoots", &ExperienceManager::m_saveBetweenBoots)
        .Binding("GiveXP", &ExperienceManager::GiveXP);
}

void ExperienceManager::Init()
{
    Experience* xp = gameObject().GetComponent<Experience>();
    m_xp = engine::Handle<Experience>(xp);
    if (!xp)
    {
        engine::Log::Error("ExperienceManager on '" + gameObject().name() +
                           "': no Experience component beside it");
        return;
    }
    // Experience::Init marks the component as initialised, so an Awake that runs later keeps these
    // loaded values.
    if (m_saveBetweenBoots)
        xp->Init(engine::PlayerPrefs::GetInt(CURRENT_LEVEL, 0), engine::PlayerPrefs::GetInt(CURRENT_XP, 0));
}

void ExperienceManager::GiveXP(int xp)
{
    Experience* experience = m_xp.Get();
    if (!experience)
    {
        engine::Log::Error("ExperienceManager: GiveXP without an Experience component");
        return;
    }
    if (experience->GiveXP(xp))
    {
        // LevelUp goes out before XPChanged: ExperienceWidget snaps to the new level on the first,
        // and the second then brings it the same value.
        SendLevelUpEvent(experience->Level(), experience->RewardAt(experience->Level()));
        if (m_saveBetweenBoots)
            engine::PlayerPrefs::SetInt(CURRENT_LEVEL, experience->Level());
    }
    // Sent for refused grants as well, such as at the top of the table, where the value stays 1.
    SendXPChangedEvent(experience->CurrentXPNormalized());
    if (m_saveBetweenBoots)
        engine::PlayerPrefs::SetInt(CURRENT_XP, experience->CurrentXP());
}

int ExperienceManager::Level() const
{
    const Experience* xp = m_xp.Get();
    return xp ? xp->Level() : 0;
}

int ExperienceManager::CurrentXP() const
{
    const Experience* xp = m_xp.Get();
    return xp ? xp->CurrentXP() : 0;
}

int ExperienceManager::MaxLevel() const
{
    const Experience* xp = m_xp.Get();
    return xp ? xp->MaxLevel() : 0;
}

float ExperienceManager::CurrentXPNormalized() const
{
    const Experience* xp = m_xp.Get();
    return xp ? xp->CurrentXPNormalized() : 0.0f;
}
}  // namespace VXGameplay
