// Bound events: what a button click, a toggle change, an input field's end of editing or a
// clip event calls, as named bindings written in a content file, plus listeners added in code.
//
// In a content file a bound-event field is a list of calls:
//
//   "m_onClick": [ {"target": {"ref": "gameManager"}, "component": "GameManager",
//                   "method": "OnContinueButtonPressed"},
//                  {"target": {"ref": "toggle"}, "method": "SetSound", "arg": true} ]
//
// "component" (a registered type name) is optional; without it the first component of the target
// object offering the method is called. "arg" (bool, int, float or string) is optional; without
// it the call gets the runtime argument of Invoke (the toggle's new value, the field's text).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/type_registry.h"
#include "engine/scene/fwd.h"
#include "engine/scene/handle.h"

namespace engine
{
class BoundEvent;

template <>
struct FieldCodec<BoundEvent>;

// A list of named-binding calls and code listeners. A value type: copying copies the list.
// Calls go to targets by weak handle, so an entry whose target was destroyed is skipped. Main
// thread only.
class BoundEvent
{
public:
    // One call written in content (or added with AddCall).
    struct Call
    {
        Handle<GameObject> target;
        Handle<Component> targetComponent;  // set when the file referenced a component id
        std::string component;              // registered type name; empty: any component
        std::string method;
        BindingArg arg;         // monostate: use the runtime argument
        bool reported = false;  // "no such method" was logged once already
    };

    // Runs every call, then every listener, in the order they were added.
    void Invoke() const { Invoke(BindingArg{}); }
    // Same, handing `runtimeArg` to calls that give no argument of their own and to listeners
    // that take one.
    void Invoke(const BindingArg& runtimeArg) const;

    // Code-side listeners, called after the content calls.
    void AddListener(std::function<void()> listener);
    void AddListener(std::function<void(const BindingArg&)> listener);
    void RemoveAllListeners();

    // Adds a call as content would write it.
    void AddCall(GameObject* target, std::string method, BindingArg arg = {}, std::string component = {});
    const std::vector<Call>& calls() const { return m_calls; }
    // Number of content calls (listeners not counted).
    int GetPersistentEventCount() const { return static_cast<int>(m_calls.size()); }
    bool empty() const { return m_calls.empty() && m_listeners.empty(); }

private:
    friend struct FieldCodec<BoundEvent>;
    mutable std::vector<Call> m_calls;
    std::vector<std::function<void(const BindingArg&)>> m_listeners;
};

// Reads a bound event from a content file (see the file comment).
template <>
struct FieldCodec<BoundEvent>
{
    static bool Read(const Json& v, BoundEvent& out, LoadContext& ctx);
};

// Calls the binding `name` on every component of `object` that offers it (clip events, a
// commercial engine's SendMessage). Returns whether any did.
bool SendMessage(GameObject& object, std::string_view name, const BindingArg& arg = {});

}  // namespace engine
