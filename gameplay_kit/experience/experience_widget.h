// ExperienceWidget: the current and next level captions (prefix, space, level, space, suffix;
// levels shown 1-based) and an XP bar (a filled image) that eases towards the latest normalised
// XP: each step, every m_valueDelay seconds of game time, closes 1/m_valueInterpSpeed of the
// remaining distance but at least m_stepValue; decreases snap. Follows ExperienceManager's
// XPChanged and LevelUp. Main thread only.
#pragma once

#include <string>

#include "engine/content/type_registry.h"
#include "engine/routines/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/graphic.h"

namespace VXGameplay
{
class ExperienceWidget : public engine::Component
{
public:
    // Refreshes the captions and snaps the bar.
    void Init();
    // New target fill; without `animate` the bar snaps to it.
    void SetValue(float newValue, bool animate);
    void HandleLevelUp(int level, int reward);
    void HandleXPChanged(float value);
    // The fill shown now.
    float ShownValue() const { return m_followValue; }
    // One easing step of the bar (what the routine runs every m_valueDelay seconds).
    void StepBar();

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<ExperienceWidget>& b);

    engine::Handle<engine::Text> m_levelText;
    engine::Handle<engine::Text> m_nextLevelText;
    engine::Handle<engine::Image> m_progressImage;
    std::string m_suffix;
    std::string m_prefix;
    int m_valueInterpSpeed = 4;
    float m_valueDelay = 0.03f;
    float m_stepValue = 0.02f;
    bool m_started = false;
    float m_value = 0.0f;
    float m_followValue = 0.0f;

private:
    engine::Routine BarRoutine();
    void SetFill(float fill);
};
}  // namespace VXGameplay
