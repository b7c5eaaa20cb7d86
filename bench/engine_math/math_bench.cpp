// Hot math paths: rotating vectors (transforms, physics sync) and evaluating keyframe curves
// (every animated property, every frame).

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/math/math.h"

namespace
{

using engine::Curve;
using engine::Keyframe;
using engine::Quaternion;
using engine::Random;
using engine::Vector3;

void BM_QuaternionTimesVector3(benchmark::State& state)
{
    // A fixed seed gives the same rotations and points in each run, so timings are compared on
    // equal input.
    Random::InitState(1);
    constexpr size_t N = 1024;
    std::vector<Quaternion> rotations(N);
    std::vector<Vector3> points(N);
    for (size_t i = 0; i < N; ++i)
    {
        rotations[i] = Random::rotation();
        points[i] = Random::insideUnitSphere() * 10.0f;
    }
    for (auto _ : state)
    {
        // Summing the products makes each one contribute to the value given to DoNotOptimize;
        // unused results could be removed by the compiler along with the work being timed.
        Vector3 acc = Vector3::zero;
        for (size_t i = 0; i < N; ++i)
        {
            acc += rotations[i] * points[i];
        }
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(N));
}
BENCHMARK(BM_QuaternionTimesVector3);

void BM_QuaternionEuler(benchmark::State& state)
{
    float angle = 0.0f;
    for (auto _ : state)
    {
        // Changing the angles on each pass keeps the conversion from being computed once and
        // reused.
        angle += 0.37f;
        benchmark::DoNotOptimize(Quaternion::Euler(angle, angle * 0.5f, angle * 0.25f));
    }
}
BENCHMARK(BM_QuaternionEuler);

void BM_QuaternionSlerp(benchmark::State& state)
{
    const Quaternion a = Quaternion::Euler(10.0f, 20.0f, 30.0f);
    const Quaternion b = Quaternion::Euler(-50.0f, 100.0f, 5.0f);
    float t = 0.0f;
    for (auto _ : state)
    {
        // Sweeps the blend factor in steps of 0.001, about a thousand iterations per pass. The
        // wrap comes before the call, so Slerp receives values from 0 to 1.
        t += 0.001f;
        if (t > 1.0f)
        {
            t = 0.0f;
        }
        benchmark::DoNotOptimize(Quaternion::Slerp(a, b, t));
    }
}
BENCHMARK(BM_QuaternionSlerp);

// Curve of state.range(0) keys, evaluated at times sweeping across it (as an animation does).
void BM_CurveEvaluate(benchmark::State& state)
{
    const int keys = static_cast<int>(state.range(0));
    Curve curve;
    Random::InitState(2);
    for (int k = 0; k < keys; ++k)
    {
        curve.AddKey(static_cast<float>(k) * 0.1f, Random::Range(-1.0f, 1.0f));
    }
    // This is one key spacing beyond the last key: 8 keys lie at 0 to 0.7 while length is 0.8, so
    // the last samples fall after the final key.
    const float length = static_cast<float>(keys) * 0.1f;
    constexpr int SAMPLES = 1000;
    for (auto _ : state)
    {
        float acc = 0.0f;
        for (int i = 0; i < SAMPLES; ++i)
        {
            // The multiplication is done first and in float, so dividing by the integer SAMPLES
            // doesn't truncate. With i ending at 999, the time stays below length.
            acc += curve.Evaluate(length * static_cast<float>(i) / SAMPLES);
        }
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * SAMPLES);
}
BENCHMARK(BM_CurveEvaluate)->Arg(2)->Arg(8)->Arg(64);

void BM_Matrix4x4TrsInverse(benchmark::State& state)
{
    // Built once outside the loop, so only the inversion is timed.
    const engine::Matrix4x4 m = engine::Matrix4x4::TRS(
        {1.0f, 2.0f, 3.0f}, Quaternion::Euler(10.0f, 20.0f, 30.0f), {1.0f, 2.0f, 3.0f});
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(m.inverse());
    }
}
BENCHMARK(BM_Matrix4x4TrsInverse);

}  // namespace
