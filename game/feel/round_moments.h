// The moments that end a round, made to land: on a loss a pulsing red ring where the attacker
// who got the President stood (the round controller's loss cause) and a halo over him, while
// the game screen's loss card names him; when he is out of the picture (the sniper while the
// camera is zoomed on the car) a red pointer at the screen's edge, on the line from the
// screen's centre towards him, shows where he is; on a win the camera swings round to frame the President in
// his seat, confetti falls, the level-complete title pops and glows, and the next level fades in from black.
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

    // Canvas units kept between the edge pointer's centre and the screen's edges, and its size.
    static constexpr float POINTER_MARGIN = 90.0f;
    static constexpr float POINTER_SIZE = 96.0f;

    // True while a loss's culprit is ringed.
    bool CulpritMarked() const { return !m_culpritMarks.empty(); }
    // True while the culprit is out of the picture and the edge pointer shows where he is;
    // `at` is then its centre on the reference canvas (1080 units wide, from the lower left).
    bool CulpritPointerShown(engine::Vector2* at = nullptr) const;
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
    void PointAtCulprit();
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
    // The edge pointer: a badge and, on its side towards the culprit, a stepped arrow head
    // (the canvas draws axis-aligned rectangles only).
    engine::Handle<engine::GameObject> m_pointer;
    engine::Handle<engine::Image> m_pointerRim;
    engine::Handle<engine::Image> m_pointerBadge;
    std::vector<engine::Handle<engine::Image>> m_pointerHead;
    engine::Vector2 m_pointerAt;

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
