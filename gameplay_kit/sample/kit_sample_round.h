// KitSampleRound: the stand-in round of the kit's sample scene. Each PlayRound pays coins, a
// named resource and XP and scores a run, committing it through a game-over score widget (which
// shows the record tags) and adding its points to the local player of the live ranking. It also
// keeps two simple captions, the coin and resource amounts, in step with the bank and the
// resource manager. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/content/type_registry.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/graphic.h"

namespace VXGameplay
{
class RivalRankingDriver;
class ScoreWidget;

class KitSampleRound : public engine::Component
{
public:
    // Plays one stand-in round: coins, resource, XP and a score between m_scoreMin and m_scoreMax.
    void PlayRound();
    int RoundsPlayed() const { return m_roundsPlayed; }

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<KitSampleRound>& b);

    int64_t m_coinsPerRound = 25;
    std::string m_resourceId = "gems";
    int64_t m_resourcePerRound = 1;
    int m_xpPerRound = 40;
    int m_scoreMin = 50;
    int m_scoreMax = 150;
    // The upgrade whose value multiplies the coins of a round (none: x1).
    std::string m_coinValueUpgrade;
    // The upgrade whose value is added to the XP of a round (none: +0).
    std::string m_xpBonusUpgrade;
    engine::Handle<engine::Text> m_coinsText;
    engine::Handle<engine::Text> m_resourceText;
    engine::Handle<ScoreWidget> m_resultWidget;
    // The ranking whose local player gets each round's points (none: the ranking is left alone).
    engine::Handle<RivalRankingDriver> m_ranking;
    // The last round's score (0 before the first).
    int LastScore() const { return m_lastScore; }

private:
    void HandleMoney(int64_t money);
    void HandleResource(const std::string& id, int64_t value);
    int m_roundsPlayed = 0;
    int m_lastScore = 0;
};

// Registers KitSampleRound and the sample scenes' other pieces (DeniedPressFeedback,
// WorldLabel). Idempotent.
void RegisterKitSampleTypes();
}  // namespace VXGameplay
