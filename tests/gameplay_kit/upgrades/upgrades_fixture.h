// A started framework with pop-ups, the kit's upgrade types registered, the clock pinned, and
// the kit's class-wide state cleared around each test.
#pragma once

#include "common/kit/kit_test_support.h"
#include "core/services/core_types.h"
#include "core/ui/register_core_ui.h"
#include "engine/platform/wall_clock.h"
#include "engine/setup/engine_setup.h"
#include "gameplay_kit/economy/register_economy.h"
#include "gameplay_kit/economy/simple_bank.h"
#include "gameplay_kit/upgrades/offline_earnings_pop_up.h"
#include "gameplay_kit/upgrades/upgrade_manager.h"
#include "gameplay_kit/upgrades/upgrade_setup.h"

namespace kit_test
{
// Builds each test's world in a fixed order and gives short access to the manager, the bank and
// the open pop-ups. Types are registered and the clock is pinned before the base set-up and the
// boot, so start-up code finds both ready. Time moves only when a test calls MoveClock, which
// keeps absences exact to the second.
class UpgradesTest : public KitWorldTest
{
protected:
    // Milliseconds; the value needs 64 bits, hence the cast before the multiplication.
    static constexpr int64_t START_MS = int64_t{1'800'000'000} * 1000;

    void SetUp() override
    {
        engine::RegisterEngineTypes();
        VXCore::RegisterCoreTypes();
        VXCore::UI::RegisterCoreUiTypes();
        VXGameplay::RegisterEconomyTypes();
        VXGameplay::RegisterUpgradeTypes();
        engine::WallClock::SetFixedMilliseconds(START_MS);
        KitWorldTest::SetUp();
        Boot(true);
    }
    // Singletons and class-wide events outlive a world, so they are reset by hand after the base
    // class has cleared its own.
    void ClearStatics() override
    {
        KitWorldTest::ClearStatics();
        VXGameplay::SimpleBank::ResetForTests();
        VXGameplay::UpgradeManager::ResetForTests();
        VXGameplay::OfflineEarningsPopUp::ResetForTests();
        // Callbacks may refer to locals of a finished test and must not be called again.
        VXGameplay::SimpleBank::MoneyValueChanged.Clear();
        VXGameplay::UpgradeManager::UpgradeUpgraded.Clear();
    }
    // An upgrade with a linear cost from `cost` by `step` and a linear value.
    static std::shared_ptr<VXGameplay::UpgradeData> Linear(int64_t cost, float step, float value,
                                                           float valueStep,
                                                           VXGameplay::UpgradeLevelCap cap = {})
    {
        auto data = std::make_shared<VXGameplay::UpgradeData>();
        data->SetName("Display " + std::to_string(cost));
        // Both flags false selects the linear rule.
        data->SetUpgradeCostObject(VXGameplay::UpgradeCost{false, false, cost, step});
        data->SetUpgradeValueObject(VXGameplay::UpgradeValue{false, false, value, valueStep});
        data->SetUpgradeLevelCapObject(cap);
        return data;
    }
    // Asks for the instance on every call, so a test that restarts never holds on to the old
    // manager.
    VXGameplay::UpgradeManager* Upgrades() { return VXGameplay::UpgradeManager::Instance(); }
    VXGameplay::SimpleBank* Bank() { return VXGameplay::SimpleBank::Instance(); }
    std::vector<VXGameplay::OfflineEarningsPopUp*> PopUps() const
    {
        return world->FindObjectsOfType<VXGameplay::OfflineEarningsPopUp>(true);
    }
    // Relative to the current time; a negative number sets the clock back.
    static void MoveClock(int64_t seconds) { engine::WallClock::Advance(seconds * 1000); }
};
}  // namespace kit_test
