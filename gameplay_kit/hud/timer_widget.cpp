/*
 * Runs the timer's clock, caption and timed actions from Update. The start methods only set state;
 * while m_running is set, each frame moves m_timer, then writes the caption, then looks at the
 * action list. The list is sorted once in Awake and consumed from the front, so a fired action is
 * gone for good, even if the timer is started again.
 */
#include "gameplay_kit/hud/timer_widget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/platform/log.h"
#include "engine/runtime/time.h"
#include "engine/scene/game_object.h"

namespace VXGameplay
{
void TimeAction::Reflect(engine::TypeBuilder<TimeAction>& b)
{
    b.Field("time", &TimeAction::time).Field("action", &TimeAction::action);
}

void TimerWidget::Reflect(engine::TypeBuilder<TimerWidget>& b)
{
    b.Field("m_display", &TimerWidget::m_display)
        .Field("m_displayFormat", &TimerWidget::m_displayFormat)
        .Field("m_timeActions", &TimerWidget::m_timeActions)
        .Binding("StartTimer", &TimerWidget::StartTimer)
        .Binding("ResumeTimer", &TimerWidget::ResumeTimer)
        .Binding("PauseTimer", &TimerWidget::PauseTimer)
        .Binding("Reset", &TimerWidget::Reset)
        .Binding("StartCountDown", &TimerWidget::StartCountDownBinding)
        .Binding("AddTime", &TimerWidget::AddTime);
}

void TimerWidget::Awake()
{
    // Update looks only at the front entry, so the largest time must come first. The stable sort
    // keeps entries with equal times in their authored order.
    std::stable_sort(m_timeActions.begin(), m_timeActions.end(),
                     [](const TimeAction& a, const TimeAction& b) { return a.time > b.time; });
}

void TimerWidget::StartTimer()
{
    m_timer = 0.0f;
    m_running = true;
    m_countDown = false;
}

void TimerWidget::Reset()
{
    m_timer = m_countDown ? 0.0f : m_time;
}

void TimerWidget::StartCountDown(float seconds, std::function<void()> callback)
{
    // Written as a negated comparison so that NaN is caught as well as negative values.
    if (!(seconds >= 0.0f))
    {
        engine::Log::Error("TimerWidget on '" + gameObject().name() + "': count-down of " +
                           std::to_string(seconds) + " seconds; counting down from 0 instead");
        seconds = 0.0f;
    }
    // The start value is kept in m_time because m_timer changes from the next Update on.
    m_time = seconds;
    m_timer = seconds;
    m_running = true;
    m_countDown = true;
    m_countDownFinishedCallback = std::move(callback);
}

std::string TimerWidget::FormatTime() const
{
    // Rounded down, so 2.3 seconds shows as 2 with SECONDS and as 3 with SECONDS_PLUS_1.
    const int second = static_cast<int>(std::floor(m_timer));
    char text[32];
    switch (m_displayFormat)
    {
        case Format::SECONDS_PLUS_1:
            std::snprintf(text, sizeof(text), "%d", second + 1);
            break;
        case Format::SECONDS:
            std::snprintf(text, sizeof(text), "%d", second);
            break;
        case Format::MINUTES_SECONDS:
        default:
            // 125.7 seconds gives "02:05". The minutes are not wrapped into hours, so 3600 seconds
            // gives "60:00".
            std::snprintf(text, sizeof(text), "%02d:%02d", static_cast<int>(std::floor(m_timer / 60.0f)),
                          second % 60);
            break;
    }
    return text;
}

void TimerWidget::Update()
{
    if (!m_running)
        return;
    if (m_countDown)
    {
        m_timer -= engine::Time::deltaTime();
        if (m_timer <= 0.0f)
        {
            m_timer = 0.0f;
            // Cleared before the callback runs, so a callback that calls StartTimer leaves the
            // timer running.
            m_running = false;
            if (m_countDownFinishedCallback)
                m_countDownFinishedCallback();
        }
    }
    else
    {
        m_timer += engine::Time::deltaTime();
    }
    // Read after the callback, so the caption and the actions below see any time it has set.
    const int second = static_cast<int>(std::floor(m_timer));
    if (engine::Text* display = m_display.Get())
        display->SetText(FormatTime());
    // The list is looked at once per change of the whole second, not once per frame, so at most
    // one action fires for each new second.
    if (!m_timeActions.empty() && second != m_lastSecond)
    {
        // The comparison is not an equality, so a second skipped by a long frame does not lose its
        // action. In a count-down with two actions at 5, the first fires at second 5 and the other
        // at second 4.
        if (m_timeActions.front().time >= second)
        {
            // This is the second now showing, which can be lower than the action's authored time.
            s_actionTime = second;
            // Taken out before it runs, so that an action that touches the timer sees the list
            // without itself.
            TimeAction fired = std::move(m_timeActions.front());
            m_timeActions.erase(m_timeActions.begin());
            fired.action.Invoke();
        }
        m_lastSecond = second;
    }
}
}  // namespace VXGameplay
