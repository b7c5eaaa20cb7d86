// The first-move hint: on the first level of a player who has never drawn a route, a hand
// drags along a dotted path from a bodyguard to the attacker he should stop, with a line of
// text, until the first route is finished; the save store then remembers that it was done and
// the hint never shows again.
//
// FirstMoveHint sits in the persistent scene with a canvas of its own; it projects the two
// characters to that canvas through the main camera every frame, so the path follows the
// camera and the characters. It hides while a route is being drawn. Headless nothing is made
// (the saved flag is still set by a finished route). Main thread only.
#pragma once

#include <vector>

#include "engine/content/type_registry.h"
#include "engine/math/vector2.h"
#include "engine/scene/component.h"
#include "engine/scene/fwd.h"
#include "engine/scene/handle.h"
#include "engine/ui/fwd.h"

class Bodyguard;
class EnemyBase;

class FirstMoveHint : public engine::Component
{
public:
    // Seconds of one drag of the hand along the path, and of the pause after it.
    static constexpr float DRAG_SECONDS = 1.3f;
    static constexpr float PAUSE_SECONDS = 0.5f;
    static constexpr int DOTS = 12;
    static constexpr const char* HINT_TEXT = "Drag from your bodyguard\nto the attacker";

    // True while the hint is on screen.
    bool Shown() const;
    // True once the player has finished a first route (read from the save store).
    static bool Done();

    void GameplayEvents_FinishedDrawing();
    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;
    static void Reflect(engine::TypeBuilder<FirstMoveHint>& b);

private:
    void Build();
    void SetShown(bool shown);
    void Place(engine::Vector2 from, engine::Vector2 to);

    engine::Handle<engine::GameObject> m_canvas;
    engine::Handle<engine::GameObject> m_root;
    std::vector<engine::Handle<engine::Image>> m_dots;
    std::vector<engine::Handle<engine::Image>> m_hand;
    std::vector<engine::Vector2> m_handOffsets;
    engine::Handle<engine::Text> m_text;
    float m_clock = 0.0f;
    bool m_done = false;
};
