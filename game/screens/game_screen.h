// The game screen shown during play: the level label, the run control (popped up once the first
// path is drawn; pressing it starts the level, once), and the screen transition shown after a
// loss, whose animation rebuilds the level and puts up a fresh game screen.
//
// Listens to GameplayEvents.GameOver and FinishedDrawing from creation to destruction. Main
// thread only.
#pragma once

#include "core/ui/screen.h"
#include "engine/animation/animator.h"
#include "engine/scene/handle.h"
#include "engine/ui/graphic.h"

class GameScreen : public VXUserInterface::Screen
{
public:
    // The run control's press: sends GameStarted the first time only.
    void Run();

    // The first finished path pops the run control up; later ones change nothing.
    void GameplayEvents_FinishedDrawing();
    // Hides the level label and shows the screen transition.
    void GameplayEvents_GameOver();

    bool IsRunButtonOnScreen() const { return m_runButtonOnScreen; }
    bool IsRunPressed() const { return m_runPressed; }

    // Subscribes, then shows "Level " + (current level + 1).
    void Awake() override;
    void OnDestroy() override;

    // Content fields: m_runButton, m_levelNumber, m_screenTransition; binding Run.
    static void Reflect(engine::TypeBuilder<GameScreen>& b);

    static constexpr const char* ANIM_POP_UP_BUTTON = "PopUpButton";
    static constexpr const char* ANIM_POP_DOWN_BUTTON = "PopDownButton";

    engine::Handle<engine::Animator> m_runButton;
    engine::Handle<engine::Text> m_levelNumber;
    // Inactive in the template; activating it starts the transition.
    engine::Handle<engine::GameObject> m_screenTransition;

private:
    bool m_runButtonOnScreen = false;
    bool m_runPressed = false;
    bool m_subscribed = false;
};
