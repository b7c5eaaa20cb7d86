// Registration of the campaign's types (the catalogue and its records, the first-encounter card).
#pragma once

// Registers CampaignCatalogue, CampaignLevel, the Threat names and EncounterCard. Idempotent;
// call before the first content load.
void RegisterCampaignTypes();
