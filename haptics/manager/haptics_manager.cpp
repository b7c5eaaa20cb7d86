#include "haptics/manager/haptics_manager.h"

#include <chrono>
#include <random>

#include "core/services/nexum.h"
#include "engine/content/type_registry.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "haptics/manager/haptics_android.h"

namespace VXHaptics::Haptics
{
namespace
{
PlayerInteractionReporter& Reporter()
{
    static PlayerInteractionReporter s_reporter;
    return s_reporter;
}
}  // namespace

void SetPlayerInteractionReporter(PlayerInteractionReporter reporter)
{
    Reporter() = std::move(reporter);
}

HapticsManager::HapticsManager() = default;
HapticsManager::~HapticsManager() = default;

void HapticsManager::Reflect(engine::TypeBuilder<HapticsManager>&) {}

void HapticsManager::Initialise()
{
    InitialiseWith(std::make_unique<HapticsAndroid>());
}

void HapticsManager::InitialiseWith(std::unique_ptr<HapticsBase> haptics)
{
    m_haptics = std::move(haptics);
    m_supported = m_haptics && m_haptics->IsSupported();
}

bool HapticsManager::Enabled() const
{
    return VXCore::Nexum::Core()->GetBool(HAPTIC_ENABLED_KEY, true);
}

void HapticsManager::SetEnabled(bool value)
{
    VXCore::Nexum::Core()->SetBool(HAPTIC_ENABLED_KEY, value);
    if (const PlayerInteractionReporter& reporter = Reporter())
        reporter("Haptics", value ? 1 : 0);
}

void HapticsManager::Trigger(HapticType type)
{
    if (m_haptics && m_supported && Enabled())
        m_haptics->Trigger(type);
}

void HapticsManager::TriggerBurst(int hapticBurstAmount, float timeBetweenHapticsBurst, HapticType hapticType,
                                  bool useRealTime)
{
    StartRoutine(PlayBurstSequence(hapticBurstAmount, timeBetweenHapticsBurst, hapticType, useRealTime));
}

engine::Routine HapticsManager::PlayBurstSequence(int hapticBurstAmount, float timeBetweenHaptics,
                                                  HapticType hapticType, bool useRealTime)
{
    // A generator of its own, seeded from the clock: the gaps must not disturb (or follow) the
    // process-wide generator that level assembly reseeds.
    std::mt19937 random(
        static_cast<std::mt19937::result_type>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < hapticBurstAmount; ++i)
    {
        // Each pulse asks Trigger again, so switching haptics off silences the rest.
        Trigger(hapticType);
        const double wait = static_cast<double>(timeBetweenHaptics) * unit(random);
        if (useRealTime)
            co_await engine::WaitForSecondsRealtime{wait};
        else
            co_await engine::WaitForSeconds{wait};
    }
}

void HapticsManager::Update()
{
    if (!Enabled() || !engine::Input::GetMouseButtonDown(0))
        return;
    // The event system selected the pressed control in this frame's input phase.
    engine::EventSystem* eventSystem = engine::EventSystem::current();
    engine::GameObject* selected = eventSystem ? eventSystem->currentSelectedGameObject() : nullptr;
    if (!selected || !selected->GetComponent<engine::Selectable>() ||
        selected->CompareTag(DONT_TRIGGER_HAPTIC_TAG))
        return;
    // Through the facade like every other caller; a manager that is not registered (a scene
    // without start-up) gives the pulse itself.
    if (VXCore::HapticsAccess* haptics = VXCore::Nexum::Haptics())
        haptics->Trigger(static_cast<int>(HapticType::SELECTION));
    else
        Trigger(HapticType::SELECTION);
}

}  // namespace VXHaptics::Haptics
