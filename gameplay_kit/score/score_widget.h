// ScoreWidget: score captions on a start, game or game-over screen. A game widget follows the
// score as it changes; a game-over widget commits the run's score to the bests, shows the record
// tags (an all-time best wins over a best since start-up) and plays the new-record sound, with
// the captions showing the values from before the commit. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/content/type_registry.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/graphic.h"

namespace VXGameplay
{
class ScoreWidget : public engine::Component
{
public:
    enum class TYPE
    {
        START = 0,
        GAME = 1,
        GAMEOVER = 2,
    };

    // The refresh for m_where.
    void InternalInit();
    void StartAsStartScreen();
    void StartAsGameScreen();
    void StartAsGameOverScreen();
    void SetScore(int value);
    void SetBestScore(int value);
    void SetSessionScore(int value);

    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<ScoreWidget>& b);

    TYPE m_where = TYPE::GAME;
    engine::Handle<engine::Text> m_score;
    engine::Handle<engine::Text> m_bestScore;
    engine::Handle<engine::Text> m_sessionBestScore;
    std::string m_suffix;
    bool m_useUpdatedRecords = false;
    engine::Handle<engine::GameObject> m_bestTag;
    engine::Handle<engine::GameObject> m_dailyBestTag;
    std::vector<engine::Handle<engine::GameObject>> m_toDisableOnBest;
    std::vector<engine::Handle<engine::GameObject>> m_toDisableOnSessionBest;
    bool m_started = false;

private:
    void Write(const engine::Handle<engine::Text>& text, int value) const;
    bool m_subscribedScore = false;
};

// Registers ScoreManager, ScoreWidget and its TYPE names. Idempotent.
void RegisterScoreTypes();
}  // namespace VXGameplay
