/*
 * Fills score captions from the ScoreManager and, on a game-over screen, also ends the run there.
 * Start hooks the widget to the manager's static events and does the first refresh; later enables
 * and placement changes refresh it again through InternalInit, which picks the routine for
 * m_where. On a game-over widget every refresh is also a commit, so a second one without new
 * points shows a score of 0 and hides the record tags.
 */
#include "gameplay_kit/score/score_widget.h"

#include "audio/manager/audio_sound_list.h"
#include "core/services/nexum.h"
#include "engine/content/type_registry.h"
#include "engine/scene/game_object.h"
#include "gameplay_kit/score/score_manager.h"

namespace VXGameplay
{
namespace
{
constexpr int CHANNEL_SFX = 2;

void Show(const engine::Handle<engine::GameObject>& object, bool active)
{
    if (engine::GameObject* o = object.Get())
        o->SetActive(active);
}
}  // namespace

void ScoreWidget::Reflect(engine::TypeBuilder<ScoreWidget>& b)
{
    b.Field("m_where", &ScoreWidget::m_where)
        .Field("m_score", &ScoreWidget::m_score)
        .Field("m_bestScore", &ScoreWidget::m_bestScore)
        .Field("m_sessionBestScore", &ScoreWidget::m_sessionBestScore)
        .Field("m_suffix", &ScoreWidget::m_suffix)
        .Field("m_useUpdatedRecords", &ScoreWidget::m_useUpdatedRecords)
        .Field("m_bestTag", &ScoreWidget::m_bestTag)
        .Field("m_dailyBestTag", &ScoreWidget::m_dailyBestTag)
        .Field("m_toDisableOnBest", &ScoreWidget::m_toDisableOnBest)
        .Field("m_toDisableOnSessionBest", &ScoreWidget::m_toDisableOnSessionBest)
        .Binding("InternalInit", &ScoreWidget::InternalInit);
}

void ScoreWidget::Start()
{
    if (m_where == TYPE::GAME)
    {
        // Only a game widget follows the running score. The flag remembers the subscription, so
        // OnDestroy undoes it even if m_where has been changed since.
        ScoreManager::ScoreChanged.Subscribe(this, &ScoreWidget::SetScore);
        m_subscribedScore = true;
    }
    ScoreManager::PlacementChanged.Subscribe(this, &ScoreWidget::InternalInit);
    InternalInit();
    m_started = true;
}

void ScoreWidget::OnEnable()
{
    // Start does the first refresh, so an enable before it is skipped; otherwise a game-over
    // widget would commit the run twice and show 0.
    if (m_started)
        InternalInit();
}

void ScoreWidget::OnDestroy()
{
    if (m_subscribedScore)
        ScoreManager::ScoreChanged.Unsubscribe(this, &ScoreWidget::SetScore);
    ScoreManager::PlacementChanged.Unsubscribe(this, &ScoreWidget::InternalInit);
}

void ScoreWidget::InternalInit()
{
    switch (m_where)
    {
        case TYPE::START:
            StartAsStartScreen();
            break;
        case TYPE::GAME:
            StartAsGameScreen();
            break;
        case TYPE::GAMEOVER:
            StartAsGameOverScreen();
            break;
    }
}

void ScoreWidget::StartAsStartScreen()
{
    const ScoreManager* manager = ScoreManager::Instance();
    SetScore(0);
    // Without a manager the captions still get a value, 0, instead of keeping their authored text.
    SetBestScore(manager ? manager->BestScore() : 0);
    SetSessionScore(manager ? manager->BestSessionScore() : 0);
}

void ScoreWidget::StartAsGameScreen()
{
    StartAsStartScreen();
}

void ScoreWidget::StartAsGameOverScreen()
{
    ScoreManager* manager = ScoreManager::Instance();
    if (!manager)
        return;
    // These copies must be taken before UpdateScores, which raises the bests and clears the score;
    // the tags and captions below depend on the old values.
    const int score = manager->Score();
    const int best = manager->BestScore();
    const int sessionBest = manager->BestSessionScore();
    const bool newBest = score > best;
    if (m_bestTag.IsAlive())
    {
        // The sound sits inside the tag check, so a widget without a live best tag is silent on a
        // new record.
        Show(m_bestTag, newBest);
        if (newBest)
            if (VXCore::AudioAccess* audio = VXCore::Nexum::Audio())
                if (const VXAudio::AudioSoundList* sounds = audio->AudioSoundList())
                    audio->PlaySFX(&sounds->NewRecord, 0.0f, true, false, {}, CHANNEL_SFX, 1.0f);
    }
    // With a best of 100 and a session best of 90, a score of 95 shows this tag; 120 shows the
    // all-time tag instead, and 90 shows neither because a tie is no record.
    Show(m_dailyBestTag, score > sessionBest && !newBest);
    for (const auto& object : m_toDisableOnBest)
        Show(object, !newBest);
    for (const auto& object : m_toDisableOnSessionBest)
        Show(object, score <= sessionBest);
    // Exactly one of the two UpdateScores calls runs, so the run is committed once per refresh.
    if (m_useUpdatedRecords)
        manager->UpdateScores();
    SetScore(score);
    SetBestScore(best);
    SetSessionScore(sessionBest);
    if (!m_useUpdatedRecords)
        manager->UpdateScores();
}

void ScoreWidget::Write(const engine::Handle<engine::Text>& text, int value) const
{
    // Captions are optional: an empty or dead handle is skipped. The suffix follows the number
    // directly, so any space between them belongs in m_suffix.
    if (engine::Text* t = text.Get())
        t->SetText(std::to_string(value) + m_suffix);
}

void ScoreWidget::SetScore(int value)
{
    Write(m_score, value);
}

void ScoreWidget::SetBestScore(int value)
{
    Write(m_bestScore, value);
}

void ScoreWidget::SetSessionScore(int value)
{
    Write(m_sessionBestScore, value);
}

void RegisterScoreTypes()
{
    auto& registry = engine::TypeRegistry::Instance();
    registry.RegisterEnum<ScoreWidget::TYPE>({{"START", ScoreWidget::TYPE::START},
                                              {"GAME", ScoreWidget::TYPE::GAME},
                                              {"GAMEOVER", ScoreWidget::TYPE::GAMEOVER}});
    registry.RegisterComponent<ScoreManager>("ScoreManager");
    registry.RegisterComponent<ScoreWidget>("ScoreWidget");
}
}  // namespace VXGameplay
