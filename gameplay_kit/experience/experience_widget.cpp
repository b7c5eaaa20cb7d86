/*
 * Shows two level captions and a progress bar driven by the manager's events. m_value is the
 * target fill and m_followValue the fill on screen: XPChanged moves the target through SetValue,
 * and the routine calls StepBar repeatedly to bring the shown fill to it. A level-up runs Init
 * instead, which rewrites the captions and snaps both values.
 */
#include "gameplay_kit/experience/experience_widget.h"

#include <cmath>

#include "engine/math/mathf.h"
#include "gameplay_kit/experience/experience_manager.h"

namespace VXGameplay
{
void ExperienceWidget::Reflect(engine::TypeBuilder<ExperienceWidget>& b)
{
    b.Field("m_levelText", &ExperienceWidget::m_levelText)
        .Field("m_nextLevelText", &ExperienceWidget::m_nextLevelText)
        .Field("m_progressImage", &ExperienceWidget::m_progressImage)
        .Field("m_suffix", &ExperienceWidget::m_suffix)
        .Field("m_prefix", &ExperienceWidget::m_prefix)
        .Field("m_valueInterpSpeed", &ExperienceWidget::m_valueInterpSpeed)
        .Field("m_valueDelay", &ExperienceWidget::m_valueDelay)
        .Field("m_stepValue", &ExperienceWidget::m_stepValue)
        .Binding("Init", &ExperienceWidget::Init);
}

void ExperienceWidget::Awake()
{
    // The subscriptions last until OnDestroy, not just until a disable, so a disabled widget still
    // takes in new targets and its bar catches up once the routine restarts.
    ExperienceManager::XPChanged.Subscribe(this, &ExperienceWidget::HandleXPChanged);
    ExperienceManager::LevelUp.Subscribe(this, &ExperienceWidget::HandleLevelUp);
    Init();
}

void ExperienceWidget::OnEnable()
{
    // Deactivation ends routines, so the bar's routine starts again with each enable.
    StartRoutine(BarRoutine());
}

void ExperienceWidget::OnDestroy()
{
    ExperienceManager::XPChanged.Unsubscribe(this, &ExperienceWidget::HandleXPChanged);
    ExperienceManager::LevelUp.Unsubscribe(this, &ExperienceWidget::HandleLevelUp);
}

void ExperienceWidget::Init()
{
    ExperienceManager* manager = ExperienceManager::Instance();
    const int level = manager ? manager->Level() : 0;
    // The level is a 0-based index, so index 0 gives captions with 1 and 2; a missing manager
    // shows the same.
    if (engine::Text* text = m_levelText.Get())
        text->SetText(m_prefix + " " + std::to_string(level + 1) + " " + m_suffix);
    if (engine::Text* text = m_nextLevelText.Get())
        text->SetText(m_prefix + " " + std::to_string(level + 2) + " " + m_suffix);
    m_value = manager ? manager->CurrentXPNormalized() : 0.0f;
    SetValue(m_value, false);
}

void ExperienceWidget::SetFill(float fill)
{
    if (engine::Image* image = m_progressImage.Get())
        image->SetFillAmount(fill);
}

void ExperienceWidget::SetValue(float newValue, bool animate)
{
    // A snap shows the new value, an unchanged target leaves the easing where it is, and a new
    // target starts again from the old one. With target 0.4 and 0.3 shown, a new target of 0.8
    // jumps to 0.4 and eases on from there.
    float shown = 0.0f;
    if (!animate)
    {
        shown = newValue;
        m_followValue = newValue;
    }
    else if (engine::Mathf::Approximately(newValue, m_value))
        shown = m_followValue;
    else
    {
        // The bar restarts its easing from the previous target.
        m_followValue = m_value;
        shown = m_value;
    }
    m_value = newValue;
    SetFill(shown);
}

void ExperienceWidget::HandleLevelUp(int, int)
{
    Init();
}

void ExperienceWidget::HandleXPChanged(float value)
{
    SetValue(value, true);
}

void ExperienceWidget::StepBar()
{
    const float d = m_value - m_followValue;
    float next = m_value;
    // With the defaults, going from 0 to 0.8 first moves 0.8 / 4 = 0.2, then 0.6 / 4 = 0.15. Once
    // a quarter is below 0.02 the step is held at 0.02, which cannot overshoot because d is at
    // least that here. A smaller or negative distance skips this branch and lands on the target.
    if (!engine::Mathf::Approximately(m_followValue, m_value) && d >= m_stepValue)
    {
        float step = d / static_cast<float>(m_valueInterpSpeed > 0 ? m_valueInterpSpeed : 1);
        if (step < m_stepValue)
            step = std::copysign(m_stepValue, d);
        next = m_followValue + step;
    }
    m_followValue = next;
    SetFill(next);
}

engine::Routine ExperienceWidget::BarRoutine()
{
    while (true)
    {
        StepBar();
        co_await engine::WaitForSeconds{m_valueDelay};
    }
}
}  // namespace VXGameplay
