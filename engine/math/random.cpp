#include "engine/math/random.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace engine
{

namespace
{

// One step of splitmix64: a strong 64-bit mixer, used only to spread a seed over the state.
constexpr uint64_t SplitMix64(uint64_t& x)
{
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Spreads a 32-bit seed over the four state words. xorshift's first outputs echo a weakly mixed
// state (nearby seeds would start alike), so the words come from splitmix64 instead.
constexpr Random::State SeedState(int seed)
{
    uint64_t x = static_cast<uint32_t>(seed);
    const uint64_t a = SplitMix64(x);
    const uint64_t b = SplitMix64(x);
    Random::State s;
    s.s0 = static_cast<uint32_t>(a);
    s.s1 = static_cast<uint32_t>(a >> 32);
    s.s2 = static_cast<uint32_t>(b);
    s.s3 = static_cast<uint32_t>(b >> 32);
    if ((s.s0 | s.s1 | s.s2 | s.s3) == 0u)
    {
        s.s0 = 1u;  // unreachable in practice; xorshift must never start all zero
    }
    return s;
}

// Each thread's own generator, and the state it draws from now (its own unless a world bound
// another).
constinit thread_local Random::State t_ownState = SeedState(0);
constinit thread_local Random::State* t_bound = nullptr;

Random::State& Active()
{
    return t_bound ? *t_bound : t_ownState;
}

constexpr float TWO_PI = 2.0f * Mathf::PI;

}  // namespace

void Random::Bind(State* state)
{
    t_bound = state;
}

void Random::InitState(int seed)
{
    Active() = SeedState(seed);
}

Random::State Random::state()
{
    return Active();
}

void Random::SetState(const State& s)
{
    if ((s.s0 | s.s1 | s.s2 | s.s3) == 0u)
    {
        // xorshift never leaves the all-zero state; fall back to a valid one.
        Active() = SeedState(0);
        return;
    }
    Active() = s;
}

uint32_t Random::NextUInt()
{
    // xorshift128 (Marsaglia 2003).
    Random::State& s = Active();
    uint32_t t = s.s0;
    t ^= t << 11;
    t ^= t >> 8;
    s.s0 = s.s1;
    s.s1 = s.s2;
    s.s2 = s.s3;
    s.s3 = s.s3 ^ (s.s3 >> 19) ^ t;
    return s.s3;
}

float Random::value()
{
    // 23 bits over 2^23 - 1, so 0 and 1 are both reachable and every step is exact in float.
    constexpr uint32_t MASK = 0x7FFFFFu;
    return static_cast<float>(NextUInt() & MASK) / static_cast<float>(MASK);
}

int Random::Range(int min, int max)
{
    if (max <= min)
    {
        return min;
    }
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(NextUInt() % span));
}

float Random::Range(float min, float max)
{
    const float t = value();
    // Weighted form, so that t = 0 and t = 1 give min and max exactly; the clamp removes the
    // last-ulp rounding in between.
    const float r = (1.0f - t) * min + t * max;
    return Mathf::Clamp(r, Mathf::Min(min, max), Mathf::Max(min, max));
}

Vector3 Random::onUnitSphere()
{
    // Archimedes: z uniform in [-1, 1] and a uniform angle give a uniform point on the sphere.
    const float z = Range(-1.0f, 1.0f);
    const float angle = value() * TWO_PI;
    const float r = std::sqrt(Mathf::Max(0.0f, 1.0f - z * z));
    return {r * std::cos(angle), r * std::sin(angle), z};
}

Vector3 Random::insideUnitSphere()
{
    // Radius by the cube root keeps the density uniform in volume; a fixed three draws per
    // point (no rejection loop) keeps sequences easy to reason about.
    const Vector3 dir = onUnitSphere();
    return dir * std::cbrt(value());
}

Vector2 Random::insideUnitCircle()
{
    const float angle = value() * TWO_PI;
    const float r = std::sqrt(value());
    return {r * std::cos(angle), r * std::sin(angle)};
}

Quaternion Random::rotation()
{
    // Shoemake's uniform random unit quaternion.
    const float u1 = value();
    const float a = TWO_PI * value();
    const float b = TWO_PI * value();
    const float s1 = std::sqrt(1.0f - u1);
    const float s2 = std::sqrt(u1);
    return Quaternion::Normalize({s1 * std::sin(a), s1 * std::cos(a), s2 * std::sin(b), s2 * std::cos(b)});
}

}  // namespace engine
