/*
 * Enters the two economy component types in the engine's shared type registry, each under a string
 * equal to its class name.
 */
#include "gameplay_kit/economy/register_economy.h"

#include "engine/content/type_registry.h"
#include "gameplay_kit/economy/resources_manager.h"
#include "gameplay_kit/economy/simple_bank.h"

namespace VXGameplay
{
void RegisterEconomyTypes()
{
    auto& registry = engine::TypeRegistry::Instance();
    registry.RegisterComponent<SimpleBank>("SimpleBank");
    registry.RegisterComponent<ResourcesManager>("ResourcesManager");
}
}  // namespace VXGameplay
