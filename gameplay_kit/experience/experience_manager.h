// ExperienceManager: grants XP to the Experience component on its own object, raises LevelUp
// (level, reward) when a grant completes a level and XPChanged (normalised XP) after every
// grant, and with m_saveBetweenBoots keeps "current_level" and "current_xp" in the preference
// storage. A single-instance component; main thread only.
#pragma once

#include "core/services/mono_singleton.h"
#include "engine/content/type_registry.h"
#include "engine/events/event.h"
#include "engine/runtime/world_local.h"
#include "engine/scene/handle.h"
#include "gameplay_kit/experience/experience.h"

namespace VXGameplay
{
class ExperienceManager : public VXCore::MonoSingleton<ExperienceManager>
{
public:
    using FloatDelegate = engine::Delegate<void(float)>;
    using LevelUpDelegate = engine::Delegate<void(int, int)>;
    static constexpr const char* CURRENT_XP = "current_xp";
    static constexpr const char* CURRENT_LEVEL = "current_level";

    inline static engine::WorldEvent<float> XPChanged;
    inline static engine::WorldEvent<int, int> LevelUp;

    // Grants XP (nothing without an Experience component, error logged).
    void GiveXP(int xp);

    int Level() const;
    int CurrentXP() const;
    int MaxLevel() const;
    float CurrentXPNormalized() const;
    Experience* GetExperience() const { return m_xp.Get(); }

    static void SendXPChangedEvent(float normalizedValue) { XPChanged.Send(normalizedValue); }
    static void SendLevelUpEvent(int newValue, int reward) { LevelUp.Send(newValue, reward); }

    static void Reflect(engine::TypeBuilder<ExperienceManager>& b);

    bool m_saveBetweenBoots = false;

protected:
    // Finds the Experience beside it and loads the saved level and XP.
    void Init() override;

private:
    engine::Handle<Experience> m_xp;
};
}  // namespace VXGameplay
