/*
 * Builds the haptics manager at start-up and publishes it behind the facade, and registers its
 * types for content. Installing the hook only stores InitHaptics, so it has to happen before the
 * bootstrap runs its haptics step.
 */
#include "haptics/manager/haptics_setup.h"

#include <memory>

#include "core/services/bootstrap.h"
#include "core/services/nexum.h"
#include "engine/content/type_registry.h"
#include "engine/runtime/world.h"
#include "haptics/manager/haptics_manager.h"
#include "haptics/manager/haptics_manager_access.h"

namespace VXHaptics::Haptics
{
void RegisterHapticsTypes()
{
    // A static local is initialised once, so the lambda runs on the first call and later calls
    // register nothing.
    static const bool s_once = []
    {
        auto& registry = engine::TypeRegistry::Instance();
        registry.RegisterComponent<HapticsManager>("HapticsManager");
        // A new HapticType value needs its name added here, as well as a larger HAPTIC_TYPE_COUNT.
        registry.RegisterEnum<HapticType>({{"SELECTION", HapticType::SELECTION},
                                           {"LIGHT", HapticType::LIGHT},
                                           {"MEDIUM", HapticType::MEDIUM},
                                           {"HEAVY", HapticType::HEAVY},
                                           {"NOTIFICATION", HapticType::NOTIFICATION},
                                           {"SUCCESS", HapticType::SUCCESS},
                                           {"WARNING", HapticType::WARNING},
                                           {"FAIL", HapticType::FAIL}});
        return true;
    }();
    (void)s_once;
}

void InitHaptics(VXCore::Bootstrap& bootstrap)
{
    engine::World& world = bootstrap.gameObject().GetWorld();
    engine::GameObject* object = world.CreateGameObject("Haptics");
    if (engine::Transform* parent = bootstrap.GetParentForManagers())
        object->transform().SetParent(parent);
    else
        world.DontDestroyOnLoad(object);
    auto* manager = object->AddComponent<HapticsManager>();
    // Done before publishing: until the device layer exists, Trigger drops every pulse and
    // Supported reads false.
    manager->Initialise();
    // Nexum receives only the access object, which refers to the manager weakly; the component
    // stays with its game object.
    VXCore::Nexum::InitialiseHapticsNexum(std::make_unique<HapticsManagerAccess>(*manager));
}

void InstallHapticsBootstrapHook()
{
    VXCore::Bootstrap::Hooks().initHaptics = &InitHaptics;
}

}  // namespace VXHaptics::Haptics
