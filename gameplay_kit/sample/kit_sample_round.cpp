/*
 * Plays one sample round: it pays coins, a resource and experience, draws a score and passes it to
 * the ranking and the score manager. PlayRound does not write the balance captions itself; Awake
 * subscribes to the bank's and the resources' change events, and the handlers redraw the captions
 * from those. Each manager is looked up on use and its step is skipped when it is absent, so a
 * scene may hold only some of them.
 */
#include "gameplay_kit/sample/kit_sample_round.h"

#include <cmath>

#include "engine/math/random.h"
#include "gameplay_kit/economy/resources_manager.h"
#include "gameplay_kit/economy/simple_bank.h"
#include "gameplay_kit/experience/experience_manager.h"
#include "gameplay_kit/ranking/ranked_player.h"
#include "gameplay_kit/ranking/rival_ranking_driver.h"
#include "gameplay_kit/sample/denied_press_feedback.h"
#include "gameplay_kit/sample/world_label.h"
#include "gameplay_kit/score/score_manager.h"
#include "gameplay_kit/score/score_widget.h"
#include "gameplay_kit/upgrades/number_format.h"
#include "gameplay_kit/upgrades/upgrade_manager.h"

namespace VXGameplay
{
void KitSampleRound::Reflect(engine::TypeBuilder<KitSampleRound>& b)
{
    b.Field("m_coinsPerRound", &KitSampleRound::m_coinsPerRound)
        .Field("m_resourceId", &KitSampleRound::m_resourceId)
        .Field("m_resourcePerRound", &KitSampleRound::m_resourcePerRound)
        .Field("m_xpPerRound", &KitSampleRound::m_xpPerRound)
        .Field("m_scoreMin", &KitSampleRound::m_scoreMin)
        .Field("m_scoreMax", &KitSampleRound::m_scoreMax)
        .Field("m_coinValueUpgrade", &KitSampleRound::m_coinValueUpgrade)
        .Field("m_xpBonusUpgrade", &KitSampleRound::m_xpBonusUpgrade)
        .Field("m_coinsText", &KitSampleRound::m_coinsText)
        .Field("m_resourceText", &KitSampleRound::m_resourceText)
        .Field("m_resultWidget", &KitSampleRound::m_resultWidget)
        .Field("m_ranking", &KitSampleRound::m_ranking)
        .Binding("PlayRound", &KitSampleRound::PlayRound);
}

void KitSampleRound::Awake()
{
    SimpleBank::MoneyValueChanged.Subscribe(this, &KitSampleRound::HandleMoney);
    ResourcesManager::ResourceValueChanged.Subscribe(this, &KitSampleRound::HandleResource);
    // Fills the caption from the current balance, without waiting for the first change event.
    if (SimpleBank* bank = SimpleBank::Instance())
        HandleMoney(bank->Money());
    // An empty id means the round uses no resource, and an id registered elsewhere is left as it
    // is.
    if (ResourcesManager* resources = ResourcesManager::Instance(); resources && !m_resourceId.empty())
        if (!resources->IsRegistered(m_resourceId))
            resources->RegisterResource(m_resourceId);
}

// The events are static and do not belong to this component, so each subscription made in Awake is
// taken back here with the same object and handler.
void KitSampleRound::OnDestroy()
{
    SimpleBank::MoneyValueChanged.Unsubscribe(this, &KitSampleRound::HandleMoney);
    ResourcesManager::ResourceValueChanged.Unsubscribe(this, &KitSampleRound::HandleResource);
}

void KitSampleRound::HandleMoney(int64_t money)
{
    if (engine::Text* text = m_coinsText.Get())
        text->SetText("$" + NumberFormat::Format(money, "#,##0"));
}

void KitSampleRound::HandleResource(const std::string& id, int64_t value)
{
    // The event carries the id of the resource that changed; others must not overwrite this
    // caption.
    if (id != m_resourceId)
        return;
    if (engine::Text* text = m_resourceText.Get())
        text->SetText(id + ": " + NumberFormat::Format(value, "#,##0"));
}

void KitSampleRound::PlayRound()
{
    ++m_roundsPlayed;
    // Neutral values: without the upgrades the round pays the plain coins and experience.
    float multiplier = 1.0f;
    int xpBonus = 0;
    if (UpgradeManager* upgrades = UpgradeManager::PeekInstance())
    {
        if (!m_coinValueUpgrade.empty() && upgrades->IsRegistered(m_coinValueUpgrade))
            multiplier = upgrades->GetValue(m_coinValueUpgrade, -1);
        // The cast drops the fraction, so a value of 2.9 adds 2 experience.
        if (!m_xpBonusUpgrade.empty() && upgrades->IsRegistered(m_xpBonusUpgrade))
            xpBonus = static_cast<int>(upgrades->GetValue(m_xpBonusUpgrade, -1));
    }
    // Multiplied as double and rounded to the nearest whole coin, halves away from zero: 25 coins
    // at 1.5 give 37.5, paid as 38.
    if (SimpleBank* bank = SimpleBank::Instance())
        bank->AddMoney(static_cast<int64_t>(std::llround(static_cast<double>(m_coinsPerRound) * multiplier)));
    // An id that is not registered earns nothing here.
    if (ResourcesManager* resources = ResourcesManager::Instance();
        resources && resources->IsRegistered(m_resourceId))
        resources->Add(m_resourceId, m_resourcePerRound);
    if (ExperienceManager* experience = ExperienceManager::Instance())
        experience->GiveXP(m_xpPerRound + xpBonus);
    // The + 1 lets m_scoreMax itself be drawn: 10 and 20 give a score from 10 to 20. When the
    // maximum is not above the minimum, the minimum is used without a draw.
    m_lastScore = m_scoreMax > m_scoreMin ? engine::Random::Range(m_scoreMin, m_scoreMax + 1) : m_scoreMin;
    // The ranking gets the same number as the score manager, so the two agree on the round.
    if (RivalRankingDriver* ranking = m_ranking.Get())
        ranking->AddLocalPoints(m_lastScore);
    if (ScoreManager* score = ScoreManager::Instance())
    {
        // Added before either branch below, so that the run being committed includes this round.
        // Only one branch runs, which keeps the run from being committed twice.
        score->AddScore(m_lastScore);
        // The game-over widget commits the run and switches its record tags.
        if (ScoreWidget* result = m_resultWidget.Get())
            result->StartAsGameOverScreen();
        else
            score->UpdateScores();
    }
}

// Ties each sample component to the string it has in the type registry. The strings are written
// out, so renaming a class does not change them, and a further sample component needs its own line
// here.
void RegisterKitSampleTypes()
{
    auto& registry = engine::TypeRegistry::Instance();
    registry.RegisterComponent<KitSampleRound>("KitSampleRound");
    registry.RegisterComponent<DeniedPressFeedback>("DeniedPressFeedback");
    registry.RegisterComponent<WorldLabel>("WorldLabel");
}
}  // namespace VXGameplay
