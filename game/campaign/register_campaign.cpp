/*
 * Tells the type registry under which names content may refer to the campaign's enum, record, data
 * asset and component.
 */
#include "game/campaign/register_campaign.h"

#include "engine/content/type_registry.h"
#include "game/campaign/campaign_catalogue.h"
#include "game/campaign/encounter_card.h"

void RegisterCampaignTypes()
{
    auto& registry = engine::TypeRegistry::Instance();
    // These strings repeat those of ThreatName, so a new threat has to be added in both places;
    // left out of the switch there, it would be named "NONE".
    registry.RegisterEnum<Threat>({{"NONE", Threat::NONE},
                                   {"GUNMAN", Threat::GUNMAN},
                                   {"THUG", Threat::THUG},
                                   {"TWO_ATTACKERS", Threat::TWO_ATTACKERS},
                                   {"ARMED_BODYGUARD", Threat::ARMED_BODYGUARD},
                                   {"SNIPER", Threat::SNIPER},
                                   {"CROWD", Threat::CROWD}});
    registry.RegisterRecord<CampaignLevel>("CampaignLevel");
    registry.RegisterDataAsset<CampaignCatalogue>("CampaignCatalogue");
    registry.RegisterComponent<EncounterCard>("EncounterCard");
}
