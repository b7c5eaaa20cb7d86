// A scene component that shows the state machine at work: its object idles, hops and spins in
// turn, each state lasting m_stateDuration seconds, with the state's colour on the object's
// renderer and the state's name and time on an optional text.
#pragma once

#include <memory>

#include "engine/content/fwd.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/graphic.h"
#include "gameplay_kit/state_machine/state_machine.h"

namespace VXGameplay
{
class StateCycler : public engine::Component
{
public:
    enum class State
    {
        IDLE,
        HOP,
        SPIN,
        COUNT
    };
    static const char* StateName(int state);

    StateMachine& Machine() { return *m_machine; }

    void Awake() override;
    void Update() override;
    // Content fields: m_stateDuration, m_hopHeight, m_label, m_debug.
    static void Reflect(engine::TypeBuilder<StateCycler>& b);

    float m_stateDuration = 1.0f;
    float m_hopHeight = 1.0f;
    engine::Handle<engine::Text> m_label;
    bool m_debug = false;

private:
    void Tint(const engine::Color& colour);
    void NextAfter(State next);

    std::unique_ptr<StateMachine> m_machine;
    engine::Vector3 m_base;
};

// Registers the state machine's scene component ("StateCycler"). Idempotent.
void RegisterGameplayKitStateMachineTypes();
}  // namespace VXGameplay
