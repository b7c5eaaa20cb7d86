// A timer that counts up or down in game time, shows itself in one of three formats and fires
// authored actions at given whole seconds (at most one per frame, the largest time first). A
// count-down stops at 0 and runs its finished callback once.
#pragma once

#include <functional>
#include <vector>

#include "engine/content/bound_event.h"
#include "engine/content/type_registry.h"
#include "engine/runtime/world_local.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/graphic.h"

namespace VXGameplay
{
// An action to fire when the timer passes a whole second.
struct TimeAction
{
    int time = 0;
    engine::BoundEvent action;

    // Content fields: time, action.
    static void Reflect(engine::TypeBuilder<TimeAction>& b);
};

class TimerWidget : public engine::Component
{
public:
    enum class Format
    {
        MINUTES_SECONDS = 0,
        SECONDS = 1,
        SECONDS_PLUS_1 = 2
    };

    // The second at which the last action of any timer fired.
    static int ActionTime() { return s_actionTime; }

    void SetDisplay(engine::Text* display) { m_display = engine::Handle<engine::Text>(display); }
    bool IsRunning() const { return m_running; }
    float GetTime() const { return m_timer; }
    // Counts up from 0.
    void StartTimer();
    void ResumeTimer() { m_running = true; }
    void PauseTimer() { m_running = false; }
    // Back to 0 when counting down, else to the start value of the last count-down.
    void Reset();
    // Counts down from `seconds` (a negative value is reported and counts from 0) and runs
    // `callback` when it reaches 0.
    void StartCountDown(float seconds, std::function<void()> callback = {});
    void AddTime(float seconds) { m_timer += seconds; }
    // The caption the current time gives in the current format.
    std::string FormatTime() const;

    void Awake() override;
    void Update() override;

    // Content fields: m_display, m_displayFormat, m_timeActions; bindings StartTimer,
    // ResumeTimer, PauseTimer, Reset, StartCountDown(float), AddTime(float).
    static void Reflect(engine::TypeBuilder<TimerWidget>& b);

    engine::Handle<engine::Text> m_display;
    Format m_displayFormat = Format::MINUTES_SECONDS;
    std::vector<TimeAction> m_timeActions;
    float m_timer = 0.0f;
    bool m_running = false;
    bool m_countDown = false;
    float m_time = 0.0f;
    int m_lastSecond = -1;
    std::function<void()> m_countDownFinishedCallback;

private:
    void StartCountDownBinding(float seconds) { StartCountDown(seconds); }

    inline static engine::WorldLocal<int> s_actionTime;
};
}  // namespace VXGameplay
