// The campaign's catalogue: its levels in order, the threat each one introduces with the card
// shown for it, and the difficulty the route solver measured. A data asset written by
// tools/level_gen (resources/Data/Campaign.json):
//   {"type": "CampaignCatalogue", "fields": {"m_levels": [
//       {"m_scene": "B03", "m_introduces": "GUNMAN", "m_card": "...", "m_difficulty": 0.0,
//        "m_naiveWins": true}, ...]}}
// The catalogue's scene list is the chunk catalogue's list of simple levels (a test keeps the
// two the same). Read-only after loading; main thread.
#pragma once

#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "engine/content/type_registry.h"

// A threat a level can introduce; each has one first-encounter card.
enum class Threat
{
    NONE = 0,
    GUNMAN = 1,
    THUG = 2,
    TWO_ATTACKERS = 3,
    ARMED_BODYGUARD = 4,
    SNIPER = 5,
    CROWD = 6,
};

// The threat's name as content writes it ("GUNMAN"); "NONE" for NONE.
const char* ThreatName(Threat threat);

struct CampaignLevel
{
    std::string m_scene;
    Threat m_introduces = Threat::NONE;
    std::string m_card;         // the card's one line; empty when the level introduces nothing
    float m_difficulty = 0.0f;  // share of sampled route sets that fail
    bool m_naiveWins = false;   // every bodyguard straight at the nearest attacker wins

    // Content fields: the members above.
    static void Reflect(engine::TypeBuilder<CampaignLevel>& b);
};

class CampaignCatalogue : public engine::DataAsset
{
public:
    std::vector<CampaignLevel> m_levels;

    // The level whose scene is `scene`, or nullptr.
    const CampaignLevel* Find(const std::string& scene) const;

    // Content fields: m_levels.
    static void Reflect(engine::TypeBuilder<CampaignCatalogue>& b);
};
