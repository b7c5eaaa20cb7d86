#include "game/actors/crowd_group.h"

#include "game/actors/president.h"
#include "game/actors/spectator.h"

void CrowdGroup::Awake()
{
    if (!m_president)
        return;
    // Inactive spectators too: a group may hold some that a level switches on later.
    for (Spectator* spectator : GetComponentsInChildren<Spectator>(true))
        if (!spectator->m_president)
            spectator->m_president = m_president;
}

void CrowdGroup::Reflect(engine::TypeBuilder<CrowdGroup>& b)
{
    b.Field("m_president", &CrowdGroup::m_president);
}
