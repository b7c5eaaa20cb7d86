/*
 * Builds animator controllers, either in code through AddLayer and AddState or from JSON through
 * FromJson. FromJson hands each layer object to ReadLayer, which adds the states first and only
 * then looks up the default state and the transition ends by name hash, because those are stored
 * as indexes into the finished state list. Problems are reported through one shared context that
 * carries the name of the layer or state being read; a reported problem drops or empties just the
 * item concerned and reading goes on.
 */
#include "engine/animation/animator_controller.h"

#include <nlohmann/json.hpp>

#include "engine/animation/animator.h"
#include "engine/content/asset_database.h"

namespace engine
{
// The first match wins, so of two states with the same name only the earlier one can be reached by
// name.
int AnimatorControllerLayer::FindState(int nameHash) const
{
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == nameHash)
            return static_cast<int>(i);
    return -1;
}

// The reference points into m_layers, and the next AddLayer can invalidate it: finish one layer
// before adding another.
AnimatorControllerLayer& AnimatorController::AddLayer(std::string name)
{
    m_layers.emplace_back();
    m_layers.back().name = std::move(name);
    return m_layers.back();
}

int AnimatorController::AddState(AnimatorControllerLayer& layer, std::string name,
                                 std::shared_ptr<AnimationClip> clip, float speed, int loopOverride)
{
    AnimatorControllerState s;
    // Both hashes read the name, so they must come before it is moved away. State "Idle" in "Base
    // Layer" hashes "Base Layer.Idle" for the full path; renaming the layer later does not update
    // that hash.
    s.nameHash = Animator::StringToHash(name);
    s.fullPathHash = Animator::StringToHash(layer.name + "." + name);
    s.name = std::move(name);
    s.clip = std::move(clip);
    s.speed = speed;
    s.loopOverride = loopOverride;
    layer.states.push_back(std::move(s));
    return static_cast<int>(layer.states.size()) - 1;
}

namespace
{
void ReadLayer(const Json& json, AnimatorController& controller, detail::AssetFileContext& ctx,
               AssetDatabase* assets, const std::string& fileName)
{
    AnimatorControllerLayer& layer = controller.AddLayer(json.value("name", std::string("Base Layer")));
    const Json states = json.value("states", Json::array());
    for (const Json& s : states)
    {
        // A missing name reads as null, so absent and non-string names both end here. The skipped
        // entry takes no index, and the states after it move down by one.
        if (!s.is_object() || !s.value("name", Json()).is_string())
        {
            ctx.object = layer.name;
            ctx.Error("a state needs a 'name'");
            continue;
        }
        std::string name = s["name"].get<std::string>();
        ctx.object = layer.name + "." + name;
        std::shared_ptr<AnimationClip> clip;
        if (auto c = s.find("clip"); c != s.end() && !c->is_null())
        {
            if (c->is_object())
            {
                clip = AnimationClip::FromJson(*c, fileName);
                // An inline clip has no resource path of its own, so it takes the state's, such as
                // "Base Layer.Pop", which lets later warnings name it.
                clip->SetPath(layer.name + "." + name);
            }
            else if (c->is_string())
            {
                std::string error;
                // Without a database, or when the load fails, the clip stays empty. The state is
                // still added, with length 0, so transitions that name it resolve.
                if (assets)
                    clip = std::dynamic_pointer_cast<AnimationClip>(
                        assets->LoadQuiet(typeid(AnimationClip), c->get<std::string>(), &error));
                if (!clip)
                    ctx.Error("clip '" + c->get<std::string>() + "' cannot be loaded" +
                              (error.empty() ? std::string() : ": " + error));
            }
            else
                ctx.Error("'clip' must be a resource path or an inline clip");
        }
        // A missing or non-boolean "loop" leaves -1, which lets the clip decide.
        int loop = -1;
        if (auto l = s.find("loop"); l != s.end() && l->is_boolean())
            loop = l->get<bool>() ? 1 : 0;
        AnimatorController::AddState(layer, std::move(name), std::move(clip), s.value("speed", 1.0f), loop);
    }
    // The remaining errors concern the layer, not the last state read.
    ctx.object = layer.name;
    if (layer.states.empty())
        ctx.Error("the layer has no states");
    if (auto d = json.find("defaultState"); d != json.end() && d->is_string())
    {
        // An unknown name leaves defaultState at 0, the first state.
        int index = layer.FindState(Animator::StringToHash(d->get<std::string>()));
        if (index < 0)
            ctx.Error("default state '" + d->get<std::string>() + "' is not a state of the layer");
        else
            layer.defaultState = index;
    }
    // Turns a state name into an index. -1 is a valid answer meaning any state, so failure needs
    // its own value, -2. The wildcard names are tested before the lookup, so a state really called
    // "Any" cannot be singled out as a source. As a target, "Any" is looked up like every other
    // name.
    auto stateIndex = [&](const Json& v, bool allowAny) -> int
    {
        if (!v.is_string())
            return -2;
        std::string n = v.get<std::string>();
        if (allowAny && (n == "Any" || n == "Any State" || n == "*"))
            return -1;
        int index = layer.FindState(Animator::StringToHash(n));
        return index < 0 ? -2 : index;
    };
    for (const Json& t : json.value("transitions", Json::array()))
    {
        AnimatorControllerTransition tr;
        tr.fromState = stateIndex(t.value("from", Json()), true);
        tr.toState = stateIndex(t.value("to", Json()), false);
        if (tr.fromState == -2 || tr.toState < 0)
        {
            ctx.Error("a transition names an unknown 'from' or 'to' state: " + t.dump());
            continue;
        }
        // With just "from" and "to" given, the transition fires at the end of the source's first
        // loop (exit time 1) and switches at once (duration 0).
        tr.hasExitTime = t.value("hasExitTime", true);
        tr.exitTime = t.value("exitTime", 1.0f);
        tr.duration = t.value("duration", 0.0f);
        tr.fixedDuration = t.value("fixedDuration", false);
        tr.offset = t.value("offset", 0.0f);
        if (!tr.hasExitTime)
        {
            ctx.Error("a transition without an exit time never fires (no parameters): " + t.dump());
            continue;
        }
        layer.transitions.push_back(tr);
    }
}
}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const Json& json,
                                                                 const std::string& fileName,
                                                                 AssetDatabase* assets)
{
    auto controller = std::make_shared<AnimatorController>();
    detail::AssetFileContext ctx(fileName);
    ctx.object = "controller";
    if (!json.is_object())
    {
        ctx.Error("a controller is a JSON object");
        return controller;
    }
    if (auto layers = json.find("layers"); layers != json.end() && layers->is_array())
    {
        // An entry that is not an object takes no layer index: in [object, 3, object] the last one
        // becomes layer 1.
        for (const Json& l : *layers)
            if (l.is_object())
                ReadLayer(l, *controller, ctx, assets, fileName);
            else
                ctx.Error("a layer is a JSON object");
    }
    else if (json.contains("states"))
        ReadLayer(json, *controller, ctx, assets, fileName);
    else
        ctx.Error("the controller has no 'layers'");
    return controller;
}

}  // namespace engine
