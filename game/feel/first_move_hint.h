// The hint hand. On the first level of a player who has never drawn a route, it drags from a
// bodyguard to the attacker he should stop, with a line of text, until the first route is
// finished (the save store then remembers that it was done and that hint never shows again).
// After repeated losses on a level (GameManager::HINT_AFTER_LOSSES) it comes back while the
// level is planned and drags along one route of the level's stored solution: the one the
// player's plan (his routes, kept from the last attempt) differs from most.
//
// FirstMoveHint sits in the persistent scene with a canvas of its own; the path is a line on
// the ground and the hand follows its projection through the main camera every frame, so it
// follows the camera and the characters. It hides while a route is being drawn. Headless only
// the choice of path is made (HintPath), nothing is drawn. Main thread only.
#pragma once

#include <vector>

#include "engine/content/type_registry.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/fwd.h"
#include "engine/scene/handle.h"
#include "engine/ui/fwd.h"

class Bodyguard;

class FirstMoveHint : public engine::Component
{
public:
    // Seconds of one drag of the hand along the path, and of the pause after it.
    static constexpr float DRAG_SECONDS = 1.3f;
    static constexpr float PAUSE_SECONDS = 0.5f;
    // Width of the path line on the ground, world units.
    static constexpr float PATH_WIDTH = 0.16f;
    static constexpr const char* HINT_TEXT = "Drag from your bodyguard\nto the attacker";
    static constexpr const char* HELP_TEXT = "Try this route";

    // True while the hint is on screen.
    bool Shown() const;
    // The world path the hint shows now (empty when it shows nothing); chosen headless too.
    const std::vector<engine::Vector3>& HintPath() const { return m_path; }
    // True when the path is a solution route shown after repeated losses.
    bool ShowingSolutionRoute() const { return m_helping; }
    // True once the player has finished a first route (read from the save store).
    static bool Done();

    void GameplayEvents_FinishedDrawing();
    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;
    static void Reflect(engine::TypeBuilder<FirstMoveHint>& b);

private:
    // What this level may show: a stored solution's route once it was lost HINT_AFTER_LOSSES
    // times, the first-move drag on the first level before the first route. With neither, no
    // path is looked for.
    struct Wanted
    {
        bool solutionRoute = false;
        bool firstMove = false;
    };
    Wanted WhatThisLevelWants() const;
    void ChoosePath(const std::vector<Bodyguard*>& bodyguards, Wanted wanted);
    void ChooseSolutionRoute(const std::vector<Bodyguard*>& bodyguards);
    void Build();
    void SetShown(bool shown);
    void Place(const std::vector<engine::Vector2>& canvasPath);

    engine::Handle<engine::GameObject> m_canvas;
    engine::Handle<engine::GameObject> m_root;
    engine::Handle<engine::LineRenderer> m_line;
    std::vector<engine::Handle<engine::Image>> m_hand;
    std::vector<engine::Vector2> m_handOffsets;
    engine::Handle<engine::Text> m_text;
    std::vector<engine::Vector3> m_path;
    // The level build the solution route was chosen for (its first bodyguard), and the route.
    engine::Handle<engine::Component> m_helpChosenFor;
    std::vector<engine::Vector3> m_helpRoute;
    bool m_helping = false;
    float m_clock = 0.0f;
    bool m_done = false;
};
