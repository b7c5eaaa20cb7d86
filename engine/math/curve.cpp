/*
 * Stores keyframes sorted by time with no two at the same time, and evaluates a smooth curve
 * through them. Constructors and SetKeys establish that order by sorting; AddKey and MoveKey keep
 * it by inserting at the place UpperBound finds, which itself relies on the order. Evaluate first
 * brings the time into the key range by the wrap mode, then blends the two keys around it. Editing
 * a key leaves its neighbours' tangents alone, so callers who want those smoothed again must call
 * SmoothTangents on them.
 */
#include "engine/math/curve.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/math/mathf.h"

namespace engine
{

namespace
{

// Compares times alone, so keys at one time count as equal and a stable sort keeps their given
// order.
bool EarlierTime(const Keyframe& a, const Keyframe& b)
{
    return a.time < b.time;
}

// Slope dy / dx that treats a zero-length interval as flat instead of dividing by zero.
float SafeSlope(float dy, float dx)
{
    return dx != 0.0f ? dy / dx : 0.0f;
}

// Maps t outside [start, end] back into it according to the wrap mode.
float WrapTime(float t, float start, float end, CurveWrapMode mode)
{
    const float span = end - start;
    switch (mode)
    {
        case CurveWrapMode::LOOP:
            // An empty span has nothing to repeat and gives start. With keys from 1 to 3, time 6
            // becomes 1 + Repeat(5, 2) = 2.
            return span > 0.0f ? start + Mathf::Repeat(t - start, span) : start;
        case CurveWrapMode::PING_PONG:
            // With keys from 1 to 3, time 3.5 is 2.5 past the start, which reflects to 1.5 and
            // gives 2.5.
            return span > 0.0f ? start + Mathf::PingPong(t - start, span) : start;
        case CurveWrapMode::CLAMP:
            break;
    }
    return Mathf::Clamp(t, start, end);
}

}  // namespace

Curve::Curve(std::initializer_list<Keyframe> keys) : m_keys(keys)
{
    SortAndDeduplicate();
}

Curve::Curve(std::vector<Keyframe> keys) : m_keys(std::move(keys))
{
    SortAndDeduplicate();
}

Curve Curve::Linear(float t0, float v0, float t1, float v1)
{
    if (t0 == t1)
    {
        return Curve{Keyframe{t0, v0}};
    }
    const float slope = (v1 - v0) / (t1 - t0);
    // With both inner tangents equal to the slope between the keys, the cubic reduces to a
    // straight line.
    return Curve{Keyframe{t0, v0, 0.0f, slope}, Keyframe{t1, v1, slope, 0.0f}};
}

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1)
{
    if (t0 == t1)
    {
        return Curve{Keyframe{t0, v0}};
    }
    return Curve{Keyframe{t0, v0, 0.0f, 0.0f}, Keyframe{t1, v1, 0.0f, 0.0f}};
}

Curve Curve::Constant(float t0, float t1, float v)
{
    if (t0 == t1)
    {
        return Curve{Keyframe{t0, v}};
    }
    return Curve{Keyframe{t0, v, 0.0f, 0.0f}, Keyframe{t1, v, 0.0f, 0.0f}};
}

void Curve::SetKeys(std::vector<Keyframe> keys)
{
    m_keys = std::move(keys);
    SortAndDeduplicate();
}

void Curve::SortAndDeduplicate()
{
    // Stable, so that of several keys at one time the first given is the one kept.
    std::stable_sort(m_keys.begin(), m_keys.end(), EarlierTime);
    // unique compares neighbours only, so it depends on the sort above to bring equal times
    // together.
    m_keys.erase(std::unique(m_keys.begin(), m_keys.end(),
                             [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }),
                 m_keys.end());
}

size_t Curve::UpperBound(float time) const
{
    const auto it = std::upper_bound(m_keys.begin(), m_keys.end(), time,
                                     [](float t, const Keyframe& k) { return t < k.time; });
    return static_cast<size_t>(it - m_keys.begin());
}

int Curve::AddKey(const Keyframe& key)
{
    const size_t at = UpperBound(key.time);
    // UpperBound skips keys at or before the time, so a key at the same time can only be the one
    // just before the insertion point.
    if (at > 0 && m_keys[at - 1].time == key.time)
    {
        return -1;
    }
    m_keys.insert(m_keys.begin() + static_cast<std::ptrdiff_t>(at), key);
    return static_cast<int>(at);
}

int Curve::AddKey(float time, float value)
{
    const int index = AddKey(Keyframe{time, value});
    if (index >= 0)
    {
        SmoothTangents(index, 0.0f);
    }
    return index;
}

int Curve::MoveKey(int index, const Keyframe& key)
{
    if (index < 0 || index >= length())
    {
        return -1;
    }
    Keyframe moved = key;
    // Must run before the erase, because a clash falls back to the old time stored at index.
    for (int i = 0; i < length(); ++i)
    {
        if (i != index && m_keys[static_cast<size_t>(i)].time == moved.time)
        {
            moved.time = m_keys[static_cast<size_t>(index)].time;
            break;
        }
    }
    m_keys.erase(m_keys.begin() + index);
    // Searched after the erase so the result is a final index. Moving key 0 of times 0, 1, 2 to
    // 1.5 leaves 1, 2 and returns 1.
    const size_t at = UpperBound(moved.time);
    m_keys.insert(m_keys.begin() + static_cast<std::ptrdiff_t>(at), moved);
    return static_cast<int>(at);
}

void Curve::RemoveKey(int index)
{
    if (index < 0 || index >= length())
    {
        return;
    }
    m_keys.erase(m_keys.begin() + index);
}

float Curve::Evaluate(float t) const
{
    if (m_keys.empty())
    {
        return 0.0f;
    }
    const Keyframe& first = m_keys.front();
    const Keyframe& last = m_keys.back();
    if (m_keys.size() == 1)
    {
        return first.value;
    }
    // A time exactly on the last key is not wrapped, so it yields the last value even in LOOP
    // mode, where slightly later times start again near the first.
    if (t < first.time)
    {
        t = WrapTime(t, first.time, last.time, m_preWrap);
    }
    else if (t > last.time)
    {
        t = WrapTime(t, first.time, last.time, m_postWrap);
    }
    if (t <= first.time)
    {
        return first.value;
    }
    if (t >= last.time)
    {
        return last.value;
    }
    // first.time < t < last.time, so the segment [i - 1, i] exists and has positive length.
    const size_t i = UpperBound(t);
    const Keyframe& k0 = m_keys[i - 1];
    const Keyframe& k1 = m_keys[i];
    const float dt = k1.time - k0.time;
    // Tangents are per unit of time, but the blend runs on s from 0 to 1, so they are scaled by
    // the segment length: slope 2 over 0.5 becomes 1.
    const float m0 = k0.outTangent * dt;
    const float m1 = k1.inTangent * dt;
    // Stepped segments must leave here, since an infinite tangent would turn the sum below into
    // infinity or NaN.
    if (!std::isfinite(m0) || !std::isfinite(m1))
    {
        return k0.value;
    }
    const float s = (t - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Hermite weights: h00 and h01 blend the values and always sum to 1, h10 and h11 add the
    // tangents. At s = 0.5 they are 0.5, 0.125, 0.5 and -0.125, so values 0 and 10 with flat
    // tangents give 5.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * m0 + h01 * k1.value + h11 * m1;
}

void Curve::SmoothTangents(int index, float weight)
{
    const int n = length();
    // A lone key has no segment to take a slope from, so its tangents stay as they are.
    if (n < 2 || index < 0 || index >= n)
    {
        return;
    }
    const size_t k = static_cast<size_t>(index);
    float slope = 0.0f;
    if (index == 0)
    {
        slope = SafeSlope(m_keys[1].value - m_keys[0].value, m_keys[1].time - m_keys[0].time);
    }
    else if (index == n - 1)
    {
        slope = SafeSlope(m_keys[k].value - m_keys[k - 1].value, m_keys[k].time - m_keys[k - 1].time);
    }
    else
    {
        const float left =
            SafeSlope(m_keys[k].value - m_keys[k - 1].value, m_keys[k].time - m_keys[k - 1].time);
        const float right =
            SafeSlope(m_keys[k + 1].value - m_keys[k].value, m_keys[k + 1].time - m_keys[k].time);
        // Slopes 2 on the left and 4 on the right give 3 at weight 0, 2 at weight 1 and 4 at
        // weight -1.
        slope = (1.0f + weight) * 0.5f * left + (1.0f - weight) * 0.5f * right;
    }
    // One slope on both sides lets the curve pass through the key without a corner.
    m_keys[k].inTangent = slope;
    m_keys[k].outTangent = slope;
}

}  // namespace engine
