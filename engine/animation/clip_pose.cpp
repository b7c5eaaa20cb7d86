/*
 * Turns weighted clip samples into writes on scene objects. Begin clears the accumulators, each
 * Add sums value times weight and the weight itself per channel, and Write mixes those sums with
 * what the objects currently hold. The bindings from curves to objects and components are built on
 * a clip's first Add and reused by later poses until Reset. The touched lists link the steps:
 * Write visits only entries that an Add reached, and the next Begin clears only those.
 */
#include "engine/animation/clip_pose.h"

#include <cmath>

#include "engine/platform/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine
{
namespace
{
constexpr uint32_t Bit(AnimatedChannel c)
{
    // The channel value is the shift count, so built-in channels have to stay below 32 to fit the
    // mask.
    return 1u << static_cast<unsigned>(c);
}
constexpr uint32_t POSITION_BITS =
    Bit(AnimatedChannel::POSITION_X) | Bit(AnimatedChannel::POSITION_Y) | Bit(AnimatedChannel::POSITION_Z);
constexpr uint32_t EULER_BITS =
    Bit(AnimatedChannel::EULER_X) | Bit(AnimatedChannel::EULER_Y) | Bit(AnimatedChannel::EULER_Z);
constexpr uint32_t ROTATION_BITS = Bit(AnimatedChannel::ROTATION_X) | Bit(AnimatedChannel::ROTATION_Y) |
                                   Bit(AnimatedChannel::ROTATION_Z) | Bit(AnimatedChannel::ROTATION_W);
constexpr uint32_t SCALE_BITS =
    Bit(AnimatedChannel::SCALE_X) | Bit(AnimatedChannel::SCALE_Y) | Bit(AnimatedChannel::SCALE_Z);
}  // namespace

void ClipPose::Reset(Transform* root)
{
    m_root = Handle<Transform>(root);
    // Bound curves and the touched lists hold indexes into m_slots and m_custom, so all of them
    // are emptied together; clearing only some would leave indexes to absent or wrong entries.
    m_bound.clear();
    m_slots.clear();
    m_custom.clear();
    m_touchedSlots.clear();
    m_touchedCustom.clear();
}

void ClipPose::Begin()
{
    // An index is in a touched list exactly when its entry's flag is set, so both are cleared
    // here. The Euler hint is left alone because it has to carry over from one pose to the next.
    for (int i : m_touchedSlots)
    {
        Slot& s = m_slots[static_cast<size_t>(i)];
        s.mask = 0;
        s.touched = false;
        for (int c = 0; c < BUILTIN_CHANNELS; ++c)
            s.sumValue[c] = s.sumWeight[c] = 0;
    }
    for (int i : m_touchedCustom)
    {
        CustomChannel& c = m_custom[static_cast<size_t>(i)];
        c.sumValue = c.sumWeight = 0;
        c.touched = false;
    }
    m_touchedSlots.clear();
    m_touchedCustom.clear();
}

int ClipPose::SlotFor(const std::string& path)
{
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].path == path)
            return static_cast<int>(i);
    Slot s;
    s.path = path;
    // A failed lookup is cached too: the slot keeps an empty handle, WriteSlot skips it, and the
    // path is not tried again before Reset.
    if (Transform* root = m_root.Get())
        if (Transform* t = root->Find(path))
            s.object = Handle<GameObject>(&t->gameObject());
    m_slots.push_back(std::move(s));
    return static_cast<int>(m_slots.size()) - 1;
}

const ClipPose::BoundClip& ClipPose::Bind(const AnimationClip& clip)
{
    // Clips are matched by address and their curves kept as raw pointers, so a bound clip has to
    // stay alive with its curve list unchanged while it is sampled.
    for (const BoundClip& b : m_bound)
        if (b.clip == &clip)
            return b;
    BoundClip bound;
    bound.clip = &clip;
    for (const ClipCurve& c : clip.curves())
    {
        int slot = SlotFor(c.path);
        if (c.channel != AnimatedChannel::CUSTOM)
        {
            bound.curves.push_back({slot, c.channel, &c.curve});
            continue;
        }
        const AnimatedPropertyBinder* binder = AnimatedProperties::Find(c.property);
        if (!binder)
        {
            // The finished binding is cached, so this is logged when the clip is bound and not on
            // every sample.
            Log::Warning("animation clip '" + clip.path() + "': no animatable property named '" + c.property +
                         "' (curve ignored)");
            continue;
        }
        int custom = -1;
        // Clips that animate the same property of the same object share one accumulator; with
        // separate ones each would write, and the last would win instead of blending.
        for (size_t i = 0; i < m_custom.size(); ++i)
            if (m_custom[i].slot == slot && m_custom[i].binder == binder)
                custom = static_cast<int>(i);
        if (custom < 0)
        {
            CustomChannel channel;
            channel.slot = slot;
            channel.binder = binder;
            if (GameObject* go = m_slots[static_cast<size_t>(slot)].object.Get())
                channel.component = Handle<Component>(binder->Resolve(*go));
            m_custom.push_back(channel);
            custom = static_cast<int>(m_custom.size()) - 1;
        }
        bound.curves.push_back({custom, AnimatedChannel::CUSTOM, &c.curve});
    }
    m_bound.push_back(std::move(bound));
    // The reference holds until another clip is bound, when the vector may reallocate; Add is done
    // with it before that.
    return m_bound.back();
}

void ClipPose::Add(const AnimationClip& clip, float clipTime, float weight)
{
    if (weight <= 0)
        return;
    const BoundClip& bound = Bind(clip);
    for (const BoundCurve& b : bound.curves)
    {
        float v = b.curve->Evaluate(clipTime) * weight;
        if (b.channel == AnimatedChannel::CUSTOM)
        {
            CustomChannel& c = m_custom[static_cast<size_t>(b.index)];
            if (!c.touched)
            {
                c.touched = true;
                m_touchedCustom.push_back(b.index);
            }
            c.sumValue += v;
            c.sumWeight += weight;
            continue;
        }
        Slot& s = m_slots[static_cast<size_t>(b.index)];
        if (!s.touched)
        {
            s.touched = true;
            m_touchedSlots.push_back(b.index);
        }
        const auto ch = static_cast<size_t>(b.channel);
        s.sumValue[ch] += v;
        s.sumWeight[ch] += weight;
        s.mask |= Bit(b.channel);
    }
}

void ClipPose::WriteSlot(Slot& s)
{
    GameObject* go = s.object.Get();
    if (!go)
        return;
    Transform& t = go->transform();
    // A channel's blend leaves (1 - weight) of the object's current value in place.
    auto blend = [&s](AnimatedChannel c, float base)
    {
        const auto i = static_cast<size_t>(c);
        if (!(s.mask & Bit(c)))
            return base;
        // For example, a sample of 8 at weight 0.25 on a current value of 4 gives 2 + 0.75 * 4 =
        // 5. With weights summing to 1 the current value drops out.
        return s.sumValue[i] + (1.0f - s.sumWeight[i]) * base;
    };
    if (s.mask & POSITION_BITS)
    {
        Vector3 p = t.localPosition();
        t.SetLocalPosition({blend(AnimatedChannel::POSITION_X, p.x), blend(AnimatedChannel::POSITION_Y, p.y),
                            blend(AnimatedChannel::POSITION_Z, p.z)});
    }
    if (s.mask & EULER_BITS)
    {
        // Exactly the rotation written last (operator== is only approximate): nobody else turned it.
        const Quaternion q = t.localRotation();
        const Quaternion& h = s.eulerHintRotation;
        const bool unchanged = s.hasEulerHint && q.x == h.x && q.y == h.y && q.z == h.z && q.w == h.w;
        const Vector3 e = unchanged ? s.eulerHint : t.localEulerAngles();
        // A clip with only a Z curve takes X and Y from e unchanged, so the hint also keeps the
        // axes that are not animated from drifting through repeated conversions.
        const Vector3 angles{blend(AnimatedChannel::EULER_X, e.x), blend(AnimatedChannel::EULER_Y, e.y),
                             blend(AnimatedChannel::EULER_Z, e.z)};
        t.SetLocalRotation(Quaternion::Euler(angles.x, angles.y, angles.z));
        s.hasEulerHint = true;
        s.eulerHint = angles;
        // Read back from the transform rather than kept from the Euler call, because the exact
        // comparison above is against what the transform returns.
        s.eulerHintRotation = t.localRotation();
    }
    else if (s.mask & ROTATION_BITS)
    {
        // Reached only without Euler channels, which therefore win when both kinds are added.
        // Blending by component does not keep unit length, hence the Normalize.
        Quaternion q = t.localRotation();
        Quaternion r(blend(AnimatedChannel::ROTATION_X, q.x), blend(AnimatedChannel::ROTATION_Y, q.y),
                     blend(AnimatedChannel::ROTATION_Z, q.z), blend(AnimatedChannel::ROTATION_W, q.w));
        t.SetLocalRotation(Quaternion::Normalize(r));
    }
    if (s.mask & SCALE_BITS)
    {
        Vector3 sc = t.localScale();
        t.SetLocalScale({blend(AnimatedChannel::SCALE_X, sc.x), blend(AnimatedChannel::SCALE_Y, sc.y),
                         blend(AnimatedChannel::SCALE_Z, sc.z)});
    }
    if (s.mask & Bit(AnimatedChannel::ACTIVE))
    {
        // The threshold is strict: a value of 1 at weight 0.5 gives 0.5 on an inactive object,
        // which stays off, and 1.0 on an active one, which stays on.
        bool on = blend(AnimatedChannel::ACTIVE, go->activeSelf() ? 1.0f : 0.0f) > 0.5f;
        if (on != go->activeSelf())
            go->SetActive(on);
    }
}

void ClipPose::Write()
{
    for (int i : m_touchedSlots)
        WriteSlot(m_slots[static_cast<size_t>(i)]);
    for (int i : m_touchedCustom)
    {
        CustomChannel& c = m_custom[static_cast<size_t>(i)];
        Component* component = c.component.Get();
        if (!component)
        {
            // The component may have been added after the binding was made.
            if (GameObject* go = m_slots[static_cast<size_t>(c.slot)].object.Get())
            {
                component = c.binder->Resolve(*go);
                c.component = Handle<Component>(component);
            }
            if (!component)
                continue;
        }
        // At full weight the current value has no share, so the getter call is saved.
        float base = c.sumWeight < 1.0f ? c.binder->Get(*component) : 0.0f;
        c.binder->Set(*component, c.sumValue + (1.0f - c.sumWeight) * base);
    }
}

}  // namespace engine
