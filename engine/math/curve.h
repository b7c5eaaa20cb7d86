#pragma once

// Keyframe curves (the animation-curve type): piecewise cubic Hermite between keys sorted by
// time. Tangents are slopes (value per second). Between keys k0 and k1 the curve uses
// k0.outTangent and k1.inTangent, each scaled by the interval length; an infinite tangent on
// either side makes that segment a step that holds k0's value. Outside the key range the first
// or last value is held (unless a wrap mode says otherwise). No keys evaluate to 0, one key to
// its value.

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace engine
{

// One key of a Curve; tangents are slopes in value per unit of time.
struct Keyframe
{
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    constexpr Keyframe() = default;
    // A key with flat tangents.
    constexpr Keyframe(float inTime, float inValue) : time(inTime), value(inValue) {}
    // A key with the given tangents.
    constexpr Keyframe(float inTime, float inValue, float inInTangent, float inOutTangent)
        : time(inTime), value(inValue), inTangent(inInTangent), outTangent(inOutTangent)
    {
    }
};

// Exact comparison of all four fields.
constexpr bool operator==(const Keyframe& a, const Keyframe& b)
{
    return a.time == b.time && a.value == b.value && a.inTangent == b.inTangent &&
           a.outTangent == b.outTangent;
}

// What Evaluate does before the first key (pre) or after the last (post).
enum class CurveWrapMode
{
    CLAMP,      // hold the first / last value
    LOOP,       // repeat the key range
    PING_PONG,  // repeat the key range forwards then backwards
};

// A keyframe curve. Value type (copyable); evaluation is const and allocation-free, so many
// threads may evaluate one curve while nobody edits it.
class Curve
{
public:
    Curve() = default;
    // From keys in any order; they are sorted by time (later duplicates of a time are dropped).
    Curve(std::initializer_list<Keyframe> keys);
    // From keys in any order; as above.
    explicit Curve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1); a single key when t0 == t1.
    static Curve Linear(float t0, float v0, float t1, float v1);
    // An ease-in-out (flat tangents at both ends) from (t0, v0) to (t1, v1); one key when t0 == t1.
    static Curve EaseInOut(float t0, float v0, float t1, float v1);
    // The constant v over [t0, t1].
    static Curve Constant(float t0, float t1, float v);

    // The keys, sorted by time.
    const std::vector<Keyframe>& keys() const { return m_keys; }
    // Replaces all keys (sorted here; later duplicates of a time are dropped).
    void SetKeys(std::vector<Keyframe> keys);
    // Number of keys.
    int length() const { return static_cast<int>(m_keys.size()); }
    // Key by index (0 .. length() - 1).
    const Keyframe& operator[](int index) const { return m_keys[static_cast<size_t>(index)]; }

    // Adds a key at (time, value) with smoothed tangents (SmoothTangents(index, 0)). Returns its
    // index, or -1 (and changes nothing) when a key already sits at exactly that time.
    int AddKey(float time, float value);
    // Adds a key as given. Returns its index, or -1 when a key already sits at that time.
    int AddKey(const Keyframe& key);
    // Replaces key index with key and re-sorts; if another key already sits at key.time, the
    // old key's time is kept instead. Returns the key's new index (-1 for a bad index).
    int MoveKey(int index, const Keyframe& key);
    // Removes key index; a bad index is ignored.
    void RemoveKey(int index);
    // Removes all keys.
    void Clear() { m_keys.clear(); }

    // Value at time t. O(log n) in the number of keys.
    float Evaluate(float t) const;

    // Sets key index's in- and out-tangent to one slope, blending the slopes of the segments to
    // its left (m1) and right (m2): (1 + weight) / 2 * m1 + (1 - weight) / 2 * m2, so weight 0
    // gives their average. End keys take the slope of their one segment. Needs two keys.
    void SmoothTangents(int index, float weight);

    // Behaviour before the first key.
    CurveWrapMode preWrapMode() const { return m_preWrap; }
    // Sets the behaviour before the first key.
    void SetPreWrapMode(CurveWrapMode mode) { m_preWrap = mode; }
    // Behaviour after the last key.
    CurveWrapMode postWrapMode() const { return m_postWrap; }
    // Sets the behaviour after the last key.
    void SetPostWrapMode(CurveWrapMode mode) { m_postWrap = mode; }

private:
    // Index where a key at time would be inserted (first key with a later time).
    size_t UpperBound(float time) const;
    void SortAndDeduplicate();

    std::vector<Keyframe> m_keys;
    CurveWrapMode m_preWrap = CurveWrapMode::CLAMP;
    CurveWrapMode m_postWrap = CurveWrapMode::CLAMP;
};

}  // namespace engine
