/*
 * Keeps the callbacks in three parallel arrays indexed by state number, and separates asking for a
 * state from entering it. SetState only records the request; Update compares it with the current
 * state, changes over when they differ, then runs the update callback. Callbacks can therefore
 * call SetState without nesting one change inside another.
 */
#include "gameplay_kit/state_machine/state_machine.h"

#include <string>

#include "core/debugging/debugger.h"
#include "engine/runtime/time.h"

namespace VXGameplay
{
using VXCore::Debugging::Debugger;

StateMachine::StateMachine(int nStates, bool debug) : m_debug(debug)
{
    if (nStates < 0)
    {
        Debugger::Error("StateMachine: a machine cannot have " + std::to_string(nStates) +
                        " states; it has none");
        // Cast to size_t, a negative count would become a huge size. With 0, IsValidState rejects
        // every state number.
        nStates = 0;
    }
    m_onEnterFunc.resize(static_cast<size_t>(nStates));
    m_onUpdateFunc.resize(static_cast<size_t>(nStates));
    m_onExitFunc.resize(static_cast<size_t>(nStates));
}

void StateMachine::RegisterState(int state, Function onEnter, Function onUpdate, Function onExit)
{
    if (!IsValidState(state))
    {
        Debugger::Error("StateMachine: RegisterState(" + std::to_string(state) + ") is outside 0.." +
                        std::to_string(StateCount() - 1) + "; ignored");
        return;
    }
    const auto i = static_cast<size_t>(state);
    m_onEnterFunc[i] = std::move(onEnter);
    m_onUpdateFunc[i] = std::move(onUpdate);
    m_onExitFunc[i] = std::move(onExit);
}

void StateMachine::SetState(int state)
{
    if (!IsValidState(state))
    {
        Debugger::Error("StateMachine: SetState(" + std::to_string(state) + ") is outside 0.." +
                        std::to_string(StateCount() - 1) + "; ignored");
        return;
    }
    m_NextState = state;
    if (m_debug)
        Debugger::Log("SET From " + std::to_string(m_currentState) + " to " + std::to_string(m_NextState));
}

void StateMachine::Update()
{
    m_time += engine::Time::deltaTime();
    // Both start at -1 and SetState stores only valid numbers, so a request that differs is always
    // a usable index.
    if (m_currentState != m_NextState)
    {
        if (m_currentState >= 0)
            Execute(m_onExitFunc[static_cast<size_t>(m_currentState)]);
        if (m_debug)
            Debugger::Log("From " + std::to_string(m_currentState) + " to " + std::to_string(m_NextState));
        // Read the request only now: an exit callback that asked for another state redirects the change.
        m_lastState = m_currentState;
        m_currentState = m_NextState;
        Execute(m_onEnterFunc[static_cast<size_t>(m_currentState)]);
        // Reset after the enter callback: exit and enter callbacks still read the old state's
        // time, while the update callback below starts at 0.
        m_time = 0.0f;
    }
    if (m_currentState >= 0)
        Execute(m_onUpdateFunc[static_cast<size_t>(m_currentState)]);
}

// Calling an empty std::function throws std::bad_function_call, so unset callbacks are skipped.
void StateMachine::Execute(const Function& f)
{
    if (f)
        f();
}

}  // namespace VXGameplay
