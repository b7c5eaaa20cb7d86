// A small table-driven state machine for objects that cycle through a fixed set of states.
//
// States are the values of an enumeration chosen by the user, 0 to nStates - 1; each may have an
// enter, an update and an exit callback. SetState requests a change at any time; the owner calls
// Update() once per frame, which carries the change out (exit of the old state, enter of the new
// one, in that order) and then runs the current state's update callback. Only the last request
// made between two updates counts; requesting the current state again changes nothing.
//
// Bad arguments (a state outside 0 .. nStates - 1) are reported on the debug log and ignored;
// Update() before any state was requested only advances the state time. Main thread only.
#pragma once

#include <functional>
#include <type_traits>
#include <vector>

namespace VXGameplay
{
class StateMachine
{
public:
    // A callback with no arguments and no result.
    using Function = std::function<void()>;

    // The number of states is the integer value of `nStates` (usually a final "count" member).
    template <class E>
    requires std::is_enum_v<E>
    explicit StateMachine(E nStates) : StateMachine(static_cast<int>(nStates), false) {}
    // `nStates` empty callback slots; with `debug`, every request and change is logged.
    StateMachine(int nStates, bool debug);

    // Stores the callbacks of `state` (each may be empty).
    void RegisterState(int state, Function onEnter, Function onUpdate, Function onExit);
    template <class E>
    requires std::is_enum_v<E>
    void RegisterState(E state, Function onEnter, Function onUpdate, Function onExit)
    {
        RegisterState(static_cast<int>(state), std::move(onEnter), std::move(onUpdate), std::move(onExit));
    }

    // Requests `state`; carried out at the next Update().
    void SetState(int state);
    template <class E>
    requires std::is_enum_v<E>
    void SetState(E state) { SetState(static_cast<int>(state)); }
    bool IsState(int state) const { return m_currentState == state; }
    template <class E>
    requires std::is_enum_v<E>
    bool IsState(E state) const { return IsState(static_cast<int>(state)); }

    // The current state (-1 before the first change), the one before it, and the seconds of game
    // time spent in the current state.
    int GetState() const { return m_currentState; }
    int GetLastState() const { return m_lastState; }
    float GetStateTime() const { return m_time; }
    int StateCount() const { return static_cast<int>(m_onEnterFunc.size()); }

    // Advances the machine by the last frame's game time; call once per frame.
    void Update();
    // Calls `f` if it is set.
    static void Execute(const Function& f);

private:
    bool IsValidState(int state) const { return state >= 0 && state < StateCount(); }

    int m_currentState = -1;
    int m_NextState = -1;
    int m_lastState = -1;
    bool m_debug = false;
    std::vector<Function> m_onEnterFunc;
    std::vector<Function> m_onUpdateFunc;
    std::vector<Function> m_onExitFunc;
    float m_time = 0.0f;
};

}  // namespace VXGameplay
