// Registers the bank and resource manager component types ("SimpleBank", "ResourcesManager").
// Idempotent.
#pragma once

namespace VXGameplay
{
void RegisterEconomyTypes();
}
