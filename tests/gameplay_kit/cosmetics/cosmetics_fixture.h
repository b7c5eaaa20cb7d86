// A booted kit world (save store with the game's buckets, framework pop-up canvas) holding a
// CosmeticManager over a catalogue built in code: item ids "a", "b", ... with "a" the default.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>  // the JSON codec of the stored lists
#include <string>
#include <vector>

#include "common/kit/kit_test_support.h"
#include "core/services/core_interfaces.h"
#include "core/services/core_types.h"
#include "core/ui/pop_up_base.h"
#include "core/ui/ui_events.h"
#include "engine/content/resources.h"
#include "engine/setup/engine_setup.h"
#include "gameplay_kit/cosmetics/cosmetic_manager.h"
#include "gameplay_kit/cosmetics/register_cosmetics.h"

namespace kit_test
{
inline std::shared_ptr<VXGameplay::CosmeticData> MakeItem(const std::string& id)
{
    auto item = std::make_shared<VXGameplay::CosmeticData>();
    item->clientID = id;
    item->localKey = "Item " + id;
    item->SetPath("Test/Cosmetics/" + id);
    return item;
}

class CosmeticsWorldTest : public KitWorldTest
{
protected:
    void SetUp() override
    {
        // The shipped pop-up templates and their configuration need the engine's and core's types.
        engine::RegisterEngineTypes();
        VXCore::RegisterCoreTypes();
        VXGameplay::RegisterCosmeticsTypes();
        KitWorldTest::SetUp();
        BootWithCanvas();
    }
    void ClearStatics() override
    {
        KitWorldTest::ClearStatics();
        VXGameplay::CosmeticManager::ResetForTests();
        VXGameplay::UnlockManager::ClearAllForTests();
        VXCore::UI::UIEvents::ClearAllForTests();
    }
    // Boot() plus the framework canvas that pop-ups are placed on.
    void BootWithCanvas()
    {
        engine::GameObject* object = world->CreateGameObject("Bootstrap");
        object->SetActive(false);
        auto* boot = object->AddComponent<VXCore::Bootstrap>();
        boot->SetSaveDataInterface(std::make_shared<ProjectSaveDataInterface>());
        boot->SetCoreUIInterface(engine::Resources::Load<VXCore::CoreUIInterface>("Config/CoreUIInterface"));
        object->SetActive(true);
        auto access = std::make_unique<RecordingAnalytics>();
        analytics = access.get();
        VXCore::Nexum::InitialiseAnalyticsNexum(std::move(access));
    }
    // Quit (which saves) and start again over the same data folder.
    void RestartWithCanvas()
    {
        world->SendApplicationQuit();
        ClearStatics();
        Reset();
        BootWithCanvas();
    }
    // A manager over items `ids` (the first is the default), started.
    VXGameplay::CosmeticManager* MakeManager(const std::vector<std::string>& ids,
                                             const std::string& subKey = "hats")
    {
        engine::GameObject* object = world->CreateGameObject("Cosmetics");
        object->SetActive(false);
        auto* manager = object->AddComponent<VXGameplay::CosmeticManager>();
        manager->m_subKey = subKey;
        for (const std::string& id : ids)
            manager->m_cosmetics.push_back(MakeItem(id));
        if (!manager->m_cosmetics.empty())
            manager->m_defaultCosmetic = manager->m_cosmetics.front();
        object->SetActive(true);
        Step();
        return manager;
    }
    std::vector<std::string> Stored(const char* key, const std::string& subKey = "hats") const
    {
        return VXCore::Nexum::Core()->GetList<std::string>(key, subKey);
    }
};
}  // namespace kit_test
