/*
 * Runs the calls bound to an event by method name, then the listeners added by code. Calls come
 * from a content file through the codec or from AddCall, and TypeRegistry looks up their method
 * only when the event is invoked, so a name that no component offers shows up then. Targets are
 * held as handles, so an event may outlive the objects it calls. SendMessage uses the same
 * bindings without an event and offers the message to each live component, where a bound call
 * stops at the first that takes it.
 */
#include "engine/content/bound_event.h"

#include <nlohmann/json.hpp>

#include "engine/platform/log.h"
#include "engine/scene/game_object.h"

namespace engine
{
namespace
{
// An argument fixed in the call wins over the one passed at run time: with 3 in the file,
// Invoke(7) passes 3; with none set, it passes 7.
const BindingArg& Choose(const BindingArg& own, const BindingArg& runtime)
{
    return std::holds_alternative<std::monostate>(own) ? runtime : own;
}
}  // namespace

void BoundEvent::Invoke(const BindingArg& runtimeArg) const
{
    const TypeRegistry& registry = TypeRegistry::Instance();
    // Index loops: a call may add calls or listeners to this very event.
    for (size_t i = 0; i < m_calls.size(); ++i)
    {
        GameObject* target = m_calls[i].target.Get();
        if (!target || target->IsDestroyed())
            continue;  // the target was destroyed: nothing to call
        // Copied because the invoked method may add calls, and a growing vector would leave
        // references into it dangling.
        const std::string method = m_calls[i].method;
        const std::string typeName = m_calls[i].component;
        const BindingArg arg = Choose(m_calls[i].arg, runtimeArg);
        bool called = false;
        // A call bound to one component goes to that one alone. If it is gone the call is skipped
        // silently, with no search among the object's other components.
        if (!m_calls[i].targetComponent.Id().IsNone())
        {
            Component* c = m_calls[i].targetComponent.Get();
            if (!c)
                continue;
            called = registry.Invoke(*c, method, arg);
        }
        else
        {
            // AddCall does not check the component name. An unknown one matches nothing here, so
            // the call ends up in the error below.
            const TypeInfo* filter = typeName.empty() ? nullptr : registry.Find(typeName);
            if (typeName.empty() || (filter && filter->isInstance))
            {
                const auto& components = target->components();
                // The size is read anew on each pass because a binding may change the list, and
                // the loop ends with the first component that accepts.
                for (size_t j = 0; j < components.size() && !called; ++j)
                {
                    Component* c = components[j].get();
                    if (c->IsDestroyed() || (filter && !filter->isInstance(*c)))
                        continue;
                    called = registry.Invoke(*c, method, arg);
                }
            }
        }
        // Reported once per call, so an event that fires often does not flood the log.
        if (!called && i < m_calls.size() && !m_calls[i].reported)
        {
            m_calls[i].reported = true;
            Log::Error("bound event: no component" +
                       (typeName.empty() ? std::string() : " of type '" + typeName + "'") + " of object '" +
                       target->name() + "' offers the binding '" + method + "'");
        }
    }
    // A copy: a listener may remove the listeners.
    const auto listeners = m_listeners;
    // Listeners get the run-time argument, never one fixed in a call. Those added by the calls
    // above already run now; those added by a listener wait for the next Invoke.
    for (const auto& listener : listeners)
        listener(runtimeArg);
}

void BoundEvent::AddListener(std::function<void()> listener)
{
    // Empty functions are dropped here because invoking one would throw. The wrapper discards the
    // argument so that both kinds share one list.
    if (listener)
        m_listeners.push_back([fn = std::move(listener)](const BindingArg&) { fn(); });
}

void BoundEvent::AddListener(std::function<void(const BindingArg&)> listener)
{
    if (listener)
        m_listeners.push_back(std::move(listener));
}

void BoundEvent::RemoveAllListeners()
{
    // Bound calls are kept; only what code added through AddListener goes.
    m_listeners.clear();
}

void BoundEvent::AddCall(GameObject* target, std::string method, BindingArg arg, std::string component)
{
    Call call;
    call.target = Handle<GameObject>(target);
    call.method = std::move(method);
    call.arg = std::move(arg);
    call.component = std::move(component);
    m_calls.push_back(std::move(call));
}

bool FieldCodec<BoundEvent>::Read(const Json& v, BoundEvent& out, LoadContext& ctx)
{
    // Reading replaces the calls but leaves the listeners alone. A null value gives an event
    // without calls and counts as success.
    out.m_calls.clear();
    if (v.is_null())
        return true;
    if (!v.is_array())
    {
        ctx.Error("expected a list of calls [{\"target\": {\"ref\": id}, \"method\": name}, ...]");
        return false;
    }
    // A bad entry is left out and the rest are kept: with the second of three wrong, two calls
    // remain and the result is false.
    bool ok = true;
    for (const Json& entry : v)
    {
        // Checked before the keys are walked, so the messages below can name the method wherever
        // it stands in the entry.
        if (!entry.is_object() || !entry.contains("method") || !entry["method"].is_string() ||
            !entry.contains("target"))
        {
            ctx.Error("a call needs a \"target\" reference and a \"method\" name");
            ok = false;
            continue;
        }
        BoundEvent::Call call;
        call.method = entry["method"].get<std::string>();
        bool valid = true;
        for (auto it = entry.begin(); it != entry.end(); ++it)
        {
            const std::string& key = it.key();
            const Json& value = it.value();
            if (key == "method")
                continue;
            if (key == "target")
            {
                Component* direct = nullptr;
                GameObject* object = detail::HandleTargetObject(value, ctx, &direct);
                if (!object)
                    valid = false;
                call.target = Handle<GameObject>(object);
                // Once set, this makes Invoke pass over the object's other components.
                if (direct)
                    call.targetComponent = Handle<Component>(direct);
            }
            else if (key == "component")
            {
                if (!value.is_string() || !TypeRegistry::Instance().Find(value.get<std::string>()))
                {
                    ctx.Error("call '" + call.method + "': unknown component type " + value.dump());
                    valid = false;
                }
                else
                    call.component = value.get<std::string>();
            }
            else if (key == "arg")
            {
                // The spelling of a number picks its type: 2 is passed as an int, 2.0 as a float.
                // A null leaves the argument unset, so the run-time one is used.
                if (value.is_boolean())
                    call.arg = value.get<bool>();
                else if (value.is_number_integer())
                    call.arg = value.get<int>();
                else if (value.is_number_float())
                    call.arg = value.get<float>();
                else if (value.is_string())
                    call.arg = value.get<std::string>();
                else if (!value.is_null())
                {
                    ctx.Error("call '" + call.method + "': \"arg\" must be a bool, a number or a string");
                    valid = false;
                }
            }
            else
                ctx.Error("call '" + call.method + "': unknown key '" + key + "'");
        }
        if (valid)
            out.m_calls.push_back(std::move(call));
        else
            ok = false;
    }
    return ok;
}

bool SendMessage(GameObject& object, std::string_view name, const BindingArg& arg)
{
    if (object.IsDestroyed())
        return false;
    // Handles first: a binding may add, remove or destroy components of the object.
    std::vector<Handle<Component>> targets;
    targets.reserve(object.components().size());
    for (const auto& c : object.components())
        if (!c->IsDestroyed())
            targets.emplace_back(c.get());
    const TypeRegistry& registry = TypeRegistry::Instance();
    bool any = false;
    // Components added by a binding meanwhile are not asked, and those whose handle no longer
    // resolves are skipped. Invoke stands before `any` because the other order would stop calling
    // after the first success.
    for (const Handle<Component>& h : targets)
        if (Component* c = h.Get())
            any = registry.Invoke(*c, name, arg) || any;
    return any;
}

}  // namespace engine
