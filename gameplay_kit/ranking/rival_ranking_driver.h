// Fills the ranking with generated rivals around the local player: at its first frame it
// creates m_rivalCount RankedPlayer objects under itself, named by RandomAINameManager, plus
// one local player, and every m_interval seconds of game time each rival gains a random
// amount of points in [m_minGain, m_maxGain]. AddLocalPoints gives the local player points.
#pragma once

#include <string>

#include "engine/content/type_registry.h"
#include "engine/routines/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace VXGameplay
{
class RankedPlayer;

class RivalRankingDriver : public engine::Component
{
public:
    void Start() override;
    void AddLocalPoints(int points);
    RankedPlayer* LocalPlayer() const { return m_localPlayer.Get(); }

    // Content fields: every field below; binding AddLocalPoints(int).
    static void Reflect(engine::TypeBuilder<RivalRankingDriver>& b);

    int m_rivalCount = 7;
    float m_interval = 1.0f;
    int m_minGain = 0;
    int m_maxGain = 4;
    int m_rivalStartMaxPoints = 10;
    std::string m_localName = "You";
    bool m_restrictedNames = true;

private:
    engine::Routine Grow_CR();

    engine::Handle<RankedPlayer> m_localPlayer;
};
}  // namespace VXGameplay
