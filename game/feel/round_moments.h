// The moments that end a round, made to land: on a loss a pulsing red ring where the attacker
// who got the President stood (the round controller's loss cause) and a halo over him, while
// the game screen's loss card names him; on a win the camera swings round to frame the President in his seat,
// confetti falls, the level-complete title pops and glows, and the next level fades in from black.
//
// RoundMoments sits in the persistent scene with a canvas of its own above the game's screens.
// It listens to GameplayEvents (the win zoom, the win, the rebuild) and watches the President's
// view for his death. It takes the camera only from the win zoom until the level is rebuilt,
// after the level camera has moved it for the frame. Headless nothing is made. Main thread only.
#pragma once

#include <vector>

#include "engine/content/type_registry.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/fwd.h"
#include "engine/scene/handle.h"
#include "engine/ui/fwd.h"

class President;

class RoundMoments : public engine::Component
{
public:
    // Seconds of the camera's swing onto the President, and of the fade into the next level.
    static constexpr float FRAME_SECONDS = 0.8f;
    static constexpr float FADE_SECONDS = 0.6f;
    static constexpr int CONFETTI_PIECES = 70;

    // True while a loss's culprit is ringed.
    bool CulpritMarked() const { return !m_culpritMarks.empty(); }
    bool FramingPresident() const { return m_framing; }
    int ConfettiCount() const { return static_cast<int>(m_confetti.size()); }

    void GameplayEvents_LevelCompleteZoom(bool slowmo);
    void GameplayEvents_LevelComplete();
    void GameplayEvents_RestartedGame();

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;
    static void Reflect(engine::TypeBuilder<RoundMoments>& b);

private:
    struct Piece
    {
        engine::Handle<engine::Image> image;
        engine::Vector2 position;
        engine::Vector2 velocity;
        float phase = 0.0f;
        float width = 20.0f;
    };
    void EnsureCanvas();
    void WatchForLoss();
    void MarkCulprit(const engine::Vector3& at);
    void FramePresident(float dt);
    void AnimateConfetti(float dt);
    void AnimateTitle(float dt);
    void AnimateFade(float dt);
    void ClearLoss();

    engine::Handle<engine::GameObject> m_canvas;
    engine::Handle<engine::Image> m_fade;
    engine::Handle<President> m_president;
    bool m_presidentWasAlive = true;
    std::vector<engine::Handle<engine::SpriteRenderer>> m_culpritMarks;
    engine::Handle<engine::Component> m_culprit;
    float m_lossClock = 0.0f;

    bool m_framing = false;
    bool m_frameTraced = false;
    float m_frameClock = 0.0f;
    engine::Vector3 m_frameFromPosition;
    engine::Quaternion m_frameFromRotation;

    std::vector<Piece> m_confetti;
    engine::Handle<engine::Text> m_title;
    float m_titleClock = -1.0f;
    int m_titleFontSize = 100;
    bool m_won = false;
    float m_fadeClock = -1.0f;
};
