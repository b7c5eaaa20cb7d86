// Animator controllers: layers of named states with clips, and the transitions between them.
//
// A controller file (JSON under assets/resources/, read by the ".json" loader):
//
//   {"layers": [{"name": "Base Layer", "defaultState": "Idle",
//      "states": [{"name": "Idle", "clip": "Animations/Idle", "speed": 1, "loop": true},
//                 {"name": "Pop", "clip": {"length": 0.5, "curves": [...]}}],
//      "transitions": [{"from": "Pop", "to": "Idle", "hasExitTime": true, "exitTime": 1,
//                       "duration": 0.25, "fixedDuration": false, "offset": 0},
//                      {"from": "Any", ...}]}]}
//
// A file with "states" at the top level is one layer named "Base Layer". "clip" is a resource
// path of a clip file or an inline clip object; "loop" overrides the clip's own loop flag. The
// default state is the named one, else the first. A transition fires when the source state's
// normalised time passes `exitTime` (each loop for an exit time below 1, once otherwise);
// transitions without an exit time would need parameters, which controllers do not have, and
// are reported and ignored. `duration` is a fraction of the target state's length, or seconds
// with "fixedDuration": true.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/content/asset.h"
#include "engine/content/fwd.h"

namespace engine
{
struct AnimatorControllerState
{
    std::string name;
    int nameHash = 0;                     // Animator::StringToHash(name)
    int fullPathHash = 0;                 // Animator::StringToHash(layer name + "." + name)
    std::shared_ptr<AnimationClip> clip;  // may be empty: a state of length 0
    float speed = 1;
    int loopOverride = -1;  // -1: the clip decides; 0 or 1: forced
    bool IsLooping() const { return loopOverride >= 0 ? loopOverride == 1 : (clip && clip->isLooping()); }
    float ClipLength() const { return clip ? clip->length() : 0.0f; }
};

struct AnimatorControllerTransition
{
    int fromState = -1;  // index into the layer's states; -1: any state
    int toState = 0;
    float exitTime = 1;
    bool hasExitTime = true;
    float duration = 0;
    bool fixedDuration = false;  // duration in seconds rather than a fraction of the target
    float offset = 0;            // normalised start time of the target
};

struct AnimatorControllerLayer
{
    std::string name = "Base Layer";
    std::vector<AnimatorControllerState> states;
    std::vector<AnimatorControllerTransition> transitions;
    int defaultState = 0;
    // The index of the state with this short name hash, or -1.
    int FindState(int nameHash) const;
};

class AnimatorController : public Asset
{
public:
    std::vector<AnimatorControllerLayer>& layers() { return m_layers; }
    const std::vector<AnimatorControllerLayer>& layers() const { return m_layers; }
    // Adds a layer and returns it (for controllers built in code).
    AnimatorControllerLayer& AddLayer(std::string name);
    // Adds a state to a layer (hashes computed); returns its index.
    static int AddState(AnimatorControllerLayer& layer, std::string name, std::shared_ptr<AnimationClip> clip,
                        float speed = 1, int loopOverride = -1);

    // Reads a controller from JSON. Clip paths load through `assets` (nullptr: inline clips
    // only). Problems are reported naming `fileName`; never returns nullptr.
    static std::shared_ptr<AnimatorController> FromJson(const Json& json, const std::string& fileName,
                                                        AssetDatabase* assets);

private:
    std::vector<AnimatorControllerLayer> m_layers;
};

}  // namespace engine
