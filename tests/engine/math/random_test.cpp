#include "engine/math/random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

namespace engine
{
namespace
{

// The calling thread's generator; each test seeds it so that order does not matter.
class RandomTest : public ::testing::Test
{
protected:
    void SetUp() override { Random::InitState(42); }
};

TEST_F(RandomTest, SequenceIsPinnedForASeed)
{
    // Golden values: a change here changes every replay and every seeded level layout.
    Random::InitState(42);
    EXPECT_EQ(Random::NextUInt(), 0x5c04bf7du);
    EXPECT_EQ(Random::NextUInt(), 0x5846f0d9u);
    EXPECT_EQ(Random::NextUInt(), 0xdd2dfc3bu);
    Random::InitState(-7);
    EXPECT_EQ(Random::NextUInt(), 0x7e533bfau);
    Random::InitState(0);
    EXPECT_EQ(Random::NextUInt(), 0xfb9d56bfu);
    Random::InitState(42);
    EXPECT_FLOAT_EQ(Random::value(), 0.037093763f);
}

TEST_F(RandomTest, ABoundStateIsDrawnFromInsteadOfTheThreadsOwn)
{
    Random::State bound = Random::state();
    Random::Bind(&bound);
    const uint32_t first = Random::NextUInt();
    Random::Bind(nullptr);
    EXPECT_EQ(Random::NextUInt(), first) << "the thread's own state did not move while another was bound";
    EXPECT_EQ(bound.s3, first);
}

TEST_F(RandomTest, SameSeedSameDrawsDifferentSeedDifferentDraws)
{
    const auto draw = []
    {
        std::vector<float> out;
        for (int i = 0; i < 8; ++i)
        {
            out.push_back(Random::Range(-5.0f, 5.0f));
            out.push_back(static_cast<float>(Random::Range(0, 1000)));
        }
        return out;
    };
    Random::InitState(7);
    const std::vector<float> a = draw();
    Random::InitState(7);
    EXPECT_EQ(draw(), a);
    Random::InitState(8);
    EXPECT_NE(draw(), a);
}

TEST_F(RandomTest, StateSavesAndRestores)
{
    for (int i = 0; i < 3; ++i)
    {
        Random::NextUInt();
    }
    const Random::State saved = Random::state();
    const float first = Random::value();
    const int second = Random::Range(0, 1 << 30);
    Random::SetState(saved);
    EXPECT_EQ(Random::value(), first);
    EXPECT_EQ(Random::Range(0, 1 << 30), second);
    // An all-zero state would lock xorshift at zero forever; it is replaced by a live one.
    Random::SetState(Random::State{});
    EXPECT_NE(Random::NextUInt() | Random::NextUInt(), 0u);
}

TEST_F(RandomTest, IntRangeExcludesMax)
{
    std::array<int, 3> counts{};
    for (int i = 0; i < 30000; ++i)
    {
        const int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        ++counts[static_cast<size_t>(v)];
    }
    for (const int c : counts)
    {
        EXPECT_NEAR(c, 10000, 500);  // roughly uniform
    }
    for (int i = 0; i < 1000; ++i)
    {
        const int v = Random::Range(-10, -7);
        ASSERT_TRUE(v >= -10 && v < -7) << v;
    }
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(4, 5), 4);
    // The widest range does not overflow.
    for (int i = 0; i < 100; ++i)
    {
        const int v = Random::Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST_F(RandomTest, FloatRangeIncludesBothBounds)
{
    // Raw states whose next output has the low 23 bits all set / all clear: value() is then
    // exactly 1 / exactly 0, so the bounds themselves must come out.
    const Random::State allOnes{0u, 0u, 0u, 0x7FFFF0u};  // x ^ (x >> 19) == 0x7FFFFF
    const Random::State allZeros{0u, 1u, 0u, 0u};
    Random::SetState(allOnes);
    EXPECT_EQ(Random::Range(2.0f, 5.0f), 5.0f);
    Random::SetState(allOnes);
    EXPECT_EQ(Random::value(), 1.0f);
    Random::SetState(allZeros);
    EXPECT_EQ(Random::Range(2.0f, 5.0f), 2.0f);
    Random::SetState(allZeros);
    EXPECT_EQ(Random::value(), 0.0f);

    Random::InitState(3);
    float lo = 1.0f;
    float hi = 0.0f;
    for (int i = 0; i < 20000; ++i)
    {
        const float v = Random::Range(-1.5f, 2.5f);
        ASSERT_GE(v, -1.5f);
        ASSERT_LE(v, 2.5f);
        const float u = Random::value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    EXPECT_EQ(Random::Range(3.0f, 3.0f), 3.0f);
    const float reversed = Random::Range(5.0f, 2.0f);
    EXPECT_TRUE(reversed >= 2.0f && reversed <= 5.0f);
}

TEST_F(RandomTest, GeometricDrawsStayInTheirShapes)
{
    Vector3 sum = Vector3::zero;
    int insideHalfRadius = 0;
    constexpr int N = 20000;
    for (int i = 0; i < N; ++i)
    {
        const Vector3 on = Random::onUnitSphere();
        ASSERT_NEAR(on.magnitude(), 1.0f, 1e-5f);
        sum += on;
        const Vector3 in = Random::insideUnitSphere();
        ASSERT_LE(in.magnitude(), 1.0f + 1e-6f);
        insideHalfRadius += in.magnitude() < 0.5f ? 1 : 0;
        ASSERT_LE(Random::insideUnitCircle().magnitude(), 1.0f + 1e-6f);
        const Quaternion q = Random::rotation();
        ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
    // Uniform on the sphere: the mean is near the centre. Uniform in volume: 1/8 of the points
    // lie within half the radius.
    EXPECT_LT((sum / static_cast<float>(N)).magnitude(), 0.03f);
    EXPECT_NEAR(static_cast<float>(insideHalfRadius) / N, 0.125f, 0.01f);
}

}  // namespace
}  // namespace engine
