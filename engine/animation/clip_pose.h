// Samples clips onto the objects below a root transform, blending several weighted clips.
// Shared by Animator (state blends during cross-fades) and SequencePlayer (clip tracks).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/animated_property.h"
#include "engine/animation/animation_clip.h"
#include "engine/scene/fwd.h"
#include "engine/scene/handle.h"

namespace engine
{
// Per-root binding cache and pose accumulator. Bindings are made on the first sample of each
// clip (child lookups by path), kept until Reset. Main thread only.
class ClipPose
{
public:
    // Forgets every binding; later samples bind against `root`.
    void Reset(Transform* root);
    // Starts a new pose: clears the weights of the previous one.
    void Begin();
    // Adds `clip` sampled at `clipTime` seconds with blend weight `weight` (weights of one pose
    // should sum to 1; what they leave out keeps the object's current value).
    void Add(const AnimationClip& clip, float clipTime, float weight);
    // Writes the blended values of every animated property.
    void Write();

private:
    static constexpr int BUILTIN_CHANNELS = static_cast<int>(AnimatedChannel::CUSTOM);
    struct Slot
    {
        std::string path;
        Handle<GameObject> object;
        float sumValue[BUILTIN_CHANNELS] = {};
        float sumWeight[BUILTIN_CHANNELS] = {};
        uint32_t mask = 0;
        bool touched = false;
        // The angles last written through the Euler channels and the rotation they made: while
        // the object still has that rotation, they are its angles (no conversion back from the
        // quaternion, which costs three atan2 and may pick another set of angles for the same
        // rotation).
        bool hasEulerHint = false;
        Vector3 eulerHint;
        Quaternion eulerHintRotation;
    };
    struct CustomChannel
    {
        int slot = 0;
        const AnimatedPropertyBinder* binder = nullptr;
        Handle<Component> component;
        float sumValue = 0;
        float sumWeight = 0;
        bool touched = false;
    };
    struct BoundCurve
    {
        int index = 0;  // slot for built-in channels, custom channel otherwise
        AnimatedChannel channel = AnimatedChannel::CUSTOM;
        const Curve* curve = nullptr;
    };
    struct BoundClip
    {
        const AnimationClip* clip = nullptr;
        std::vector<BoundCurve> curves;
    };

    const BoundClip& Bind(const AnimationClip& clip);
    int SlotFor(const std::string& path);
    void WriteSlot(Slot& slot);

    Handle<Transform> m_root;
    std::vector<BoundClip> m_bound;
    std::vector<Slot> m_slots;
    std::vector<CustomChannel> m_custom;
    std::vector<int> m_touchedSlots;
    std::vector<int> m_touchedCustom;
};

}  // namespace engine
