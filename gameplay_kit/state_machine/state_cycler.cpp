/*
 * Loops one object through idle, hop and spin, driven by a StateMachine it owns. Awake builds the
 * machine, registers callbacks that capture this component and requests the first state. Each
 * Update steps the machine first and writes the label second, so the text shows the state just
 * carried out. The update callbacks animate from the state time and ask for the following state
 * through NextAfter.
 */
#include "gameplay_kit/state_machine/state_cycler.h"

#include <cmath>
#include <cstdio>

#include "engine/content/type_registry.h"
#include "engine/math/quaternion.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime/time.h"

namespace VXGameplay
{
// The numbers must stay in step with the order of State; -1, the machine's value before its first
// change, gives "NONE".
const char* StateCycler::StateName(int state)
{
    switch (state)
    {
        case 0:
            return "IDLE";
        case 1:
            return "HOP";
        case 2:
            return "SPIN";
        default:
            return "NONE";
    }
}

void StateCycler::Tint(const engine::Color& colour)
{
    if (auto* renderer = GetComponent<engine::RendererComponent>())
        renderer->material()->SetColor(colour);
}

// Runs inside an update callback, so the change waits for the machine's next Update. With a
// duration of 0 each state lasts one update.
void StateCycler::NextAfter(State next)
{
    if (m_machine->GetStateTime() >= m_stateDuration)
        m_machine->SetState(next);
}

void StateCycler::Awake()
{
    m_base = transform().localPosition();
    m_machine = std::make_unique<StateMachine>(static_cast<int>(State::COUNT), m_debug);
    m_machine->RegisterState(
        State::IDLE,
        [this] {
            Tint({0.6f, 0.6f, 0.65f, 1});
        },
        [this] { NextAfter(State::HOP); }, nullptr);
    m_machine->RegisterState(
        State::HOP,
        [this] {
            Tint({0.95f, 0.8f, 0.2f, 1});
        },
        [this]
        {
            // A zero duration counts as already finished, which avoids dividing by zero.
            const float t = m_stateDuration > 0.0f ? m_machine->GetStateTime() / m_stateDuration : 1.0f;
            // Half a sine wave: t = 0.5 lifts by the full m_hopHeight and t = 1 is back at the
            // base. The last frame can overshoot the duration, and without the cap the object
            // would dip below m_base.
            const float lift = std::sin(std::fmin(t, 1.0f) * 3.14159265f) * m_hopHeight;
            transform().SetLocalPosition(m_base + engine::Vector3{0, lift, 0});
            NextAfter(State::SPIN);
        },
        [this] { transform().SetLocalPosition(m_base); });
    m_machine->RegisterState(
        State::SPIN,
        [this] {
            Tint({0.3f, 0.75f, 0.4f, 1});
        },
        [this]
        {
            const float t = m_stateDuration > 0.0f ? m_machine->GetStateTime() / m_stateDuration : 1.0f;
            transform().SetLocalRotation(engine::Quaternion::Euler(0, 360.0f * std::fmin(t, 1.0f), 0));
            NextAfter(State::IDLE);
        },
        [this] { transform().SetLocalRotation(engine::Quaternion::identity); });
    m_machine->SetState(State::IDLE);
}

void StateCycler::Update()
{
    m_machine->Update();
    if (engine::Text* label = m_label.Get())
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "State machine: %s %.1f s", StateName(m_machine->GetState()),
                      static_cast<double>(m_machine->GetStateTime()));
        label->SetText(buffer);
    }
}

void StateCycler::Reflect(engine::TypeBuilder<StateCycler>& b)
{
    b.Field("m_stateDuration", &StateCycler::m_stateDuration)
        .Field("m_hopHeight", &StateCycler::m_hopHeight)
        .Field("m_label", &StateCycler::m_label)
        .Field("m_debug", &StateCycler::m_debug);
}

void RegisterGameplayKitStateMachineTypes()
{
    engine::TypeRegistry::Instance().RegisterComponent<StateCycler>("StateCycler");
}
}  // namespace VXGameplay
