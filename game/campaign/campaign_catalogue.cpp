/*
 * Maps threats to their names, looks levels up by scene and binds the catalogue's fields for
 * content loading.
 */
#include "game/campaign/campaign_catalogue.h"

// EncounterCard stores these strings, comma separated, in the save. Renaming one would show its
// card again to players who have already seen it.
const char* ThreatName(Threat threat)
{
    switch (threat)
    {
        case Threat::GUNMAN:
            return "GUNMAN";
        case Threat::THUG:
            return "THUG";
        case Threat::TWO_ATTACKERS:
            return "TWO_ATTACKERS";
        case Threat::ARMED_BODYGUARD:
            return "ARMED_BODYGUARD";
        case Threat::SNIPER:
            return "SNIPER";
        case Threat::CROWD:
            return "CROWD";
        // NONE shares the final return with values outside the enum, so the result is never null.
        case Threat::NONE:
            break;
    }
    return "NONE";
}

void CampaignLevel::Reflect(engine::TypeBuilder<CampaignLevel>& b)
{
    b.Field("m_scene", &CampaignLevel::m_scene)
        .Field("m_introduces", &CampaignLevel::m_introduces)
        .Field("m_card", &CampaignLevel::m_card)
        .Field("m_difficulty", &CampaignLevel::m_difficulty)
        .Field("m_naiveWins", &CampaignLevel::m_naiveWins);
}

// Linear search in catalogue order; with duplicate scenes the first wins. The pointer aims into
// m_levels and is invalid once that vector changes.
const CampaignLevel* CampaignCatalogue::Find(const std::string& scene) const
{
    for (const CampaignLevel& level : m_levels)
        if (level.m_scene == scene)
            return &level;
    return nullptr;
}

void CampaignCatalogue::Reflect(engine::TypeBuilder<CampaignCatalogue>& b)
{
    b.Field("m_levels", &CampaignCatalogue::m_levels);
}
