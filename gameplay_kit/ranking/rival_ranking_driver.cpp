/*
 * Creates the local player and the rivals as child objects, then runs a routine that keeps raising
 * the rivals' scores. The parent link is what joins the two steps, as the routine finds its
 * players by searching the children. Score changes go through RankedPlayer, which marks the
 * ranking for a re-sort.
 */
#include "gameplay_kit/ranking/rival_ranking_driver.h"

#include <algorithm>

#include "engine/content/type_registry.h"
#include "engine/math/random.h"
#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"
#include "gameplay_kit/ranking/random_ai_name_manager.h"
#include "gameplay_kit/ranking/ranked_player.h"

namespace VXGameplay
{
void RivalRankingDriver::Reflect(engine::TypeBuilder<RivalRankingDriver>& b)
{
    b.Field("m_rivalCount", &RivalRankingDriver::m_rivalCount)
        .Field("m_interval", &RivalRankingDriver::m_interval)
        .Field("m_minGain", &RivalRankingDriver::m_minGain)
        .Field("m_maxGain", &RivalRankingDriver::m_maxGain)
        .Field("m_rivalStartMaxPoints", &RivalRankingDriver::m_rivalStartMaxPoints)
        .Field("m_localName", &RivalRankingDriver::m_localName)
        .Field("m_restrictedNames", &RivalRankingDriver::m_restrictedNames)
        .Binding("AddLocalPoints", &RivalRankingDriver::AddLocalPoints);
}

void RivalRankingDriver::Start()
{
    engine::World& world = gameObject().GetWorld();
    auto makePlayer = [&](const std::string& name, bool local)
    {
        engine::GameObject* object = world.CreateGameObject(local ? "LocalPlayer" : "Rival");
        object->transform().SetParent(&transform(), false);
        auto* player = object->AddComponent<RankedPlayer>();
        player->Init(name, local);
        return player;
    };
    m_localPlayer = engine::Handle<RankedPlayer>(makePlayer(m_localName, true));
    for (int i = 0; i < m_rivalCount; ++i)
    {
        RankedPlayer* rival = makePlayer(m_restrictedNames ? RandomAINameManager::GetRandomNameRestricted()
                                                           : RandomAINameManager::GetRandomName(),
                                         false);
        // Must follow Init, which sets points to 0. A maximum of 10 gives 0 to 10, and a maximum
        // of 0 or less becomes Range(0, 1), which yields 0.
        rival->SetPoints(engine::Random::Range(0, std::max(1, m_rivalStartMaxPoints + 1)));
    }
    // With an interval of zero or less, the rivals keep their starting points.
    if (m_interval > 0.0f)
        StartRoutine(Grow_CR());
}

engine::Routine RivalRankingDriver::Grow_CR()
{
    for (;;)
    {
        co_await engine::WaitForSeconds{m_interval};
        // The children are searched again on each pass, so the set of rivals may change between
        // waits. The local player is a child too and has to be filtered out. Gains of 0 and 4 draw
        // from 0 to 4; a maximum below the minimum, such as 5 and 2, gives exactly 5.
        for (RankedPlayer* player : GetComponentsInChildren<RankedPlayer>())
            if (!player->IsLocalPlayer())
                player->AddPoints(engine::Random::Range(m_minGain, std::max(m_minGain, m_maxGain) + 1));
    }
}

void RivalRankingDriver::AddLocalPoints(int points)
{
    // Points given before Start has created the local player, or after it is gone, are dropped.
    if (RankedPlayer* local = m_localPlayer.Get())
        local->AddPoints(points);
}
}  // namespace VXGameplay
