/*
 * Runs timed waits and interpolations as coroutines that advance once per frame. The position,
 * scale, value, colour and alpha tweens are plain functions that pack their target into two
 * lambdas and hand them to the single loop in Tween: one lambda writes a step and reports whether
 * to go on, the other finishes. Rotate, RotateOverTime and LerpSkinnedMeshMaterial run loops of
 * their own with different end rules. Components are held through handles and looked up again
 * after each wait, because they can be destroyed between frames, while materials are kept alive by
 * shared pointers.
 */
#include "gameplay_kit/routines/coroutine_utils.h"

#include <utility>

#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/time.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"
#include "engine/ui/graphic.h"

namespace VXGameplay
{
namespace
{
using engine::Color;
using engine::Vector3;
using EaseCurve = CoroutineUtils::EaseCurve;

// Progress of a tween; a duration of 0 or less is complete at once (no division by zero).
float Progress(float elapsed, float duration)
{
    return duration > 0.0f ? elapsed / duration : 1.0f;
}

// The interpolation parameter of one step: clamped first (when asked), then eased.
float Shape(float t, const EaseCurve& curve, bool clamp)
{
    // Clamping before the curve keeps the curve's input within 0 to 1 even when the last frame
    // runs past the duration. Without clamp, 1.2 seconds into a 1 second tween the curve is
    // evaluated at 1.2.
    if (clamp)
        t = engine::Mathf::Clamp01(t);
    if (curve)
        t = curve->Evaluate(t);
    return t;
}

// The clamp here acts on the eased value, so it cuts off a curve that overshoots. From 0 to 10
// with an eased t of 1.2, the result is 10 with clamp and 12 without. The overloads let Tween use
// one call for floats, vectors and colours.
float Interpolate(float a, float b, float t, bool clamp)
{
    return clamp ? engine::Mathf::Lerp(a, b, t) : engine::Mathf::LerpUnclamped(a, b, t);
}
Vector3 Interpolate(const Vector3& a, const Vector3& b, float t, bool clamp)
{
    return clamp ? Vector3::Lerp(a, b, t) : Vector3::LerpUnclamped(a, b, t);
}
Color Interpolate(const Color& a, const Color& b, float t, bool clamp)
{
    return clamp ? Color::Lerp(a, b, t) : Color::LerpUnclamped(a, b, t);
}

// The common tween. `write(value)` returns false when its target is gone, which ends the
// routine without the finishing action; `finish()` applies the finishing action and callback.
template <class T, class Write, class Finish>
engine::Routine Tween(T start, T end, float duration, EaseCurve curve, bool clamp, Write write, Finish finish)
{
    float elapsed = 0.0f;
    // Time is added before the value is computed, so the loop normally makes one step at or past
    // the end. With duration 1 and frames of 0.4, the steps see 0.4, 0.8 and 1.2, and finish()
    // runs a frame later. A duration of 0 still gets one step at t = 1, while a negative one skips
    // the loop and goes straight to finish().
    while (elapsed <= duration)
    {
        elapsed += engine::Time::deltaTime();
        const float t = Shape(Progress(elapsed, duration), curve, clamp);
        if (!write(Interpolate(start, end, t, clamp)))
            co_return;
        // Yielding after the write means the final value is visible for a frame before finish()
        // runs.
        co_await engine::NextFrame{};
    }
    finish();
}

// Shared by the position and scale tweens, which differ only in the setter passed as `apply`. This
// is not a coroutine itself: the lambdas own copies of everything they need, since they live on in
// Tween's frame after this function has returned.
template <class Apply>
engine::Routine TransformTween(engine::Transform* transform, Vector3 from, Vector3 to, float duration,
                               EaseCurve curve, CoroutineUtils::Callback finishedCallback, bool clamp,
                               Apply apply)
{
    engine::Handle<engine::Transform> target(transform);
    return Tween(
        from, to, duration, std::move(curve), clamp,
        [target, apply](const Vector3& value)
        {
            engine::Transform* t = target.Get();
            if (t)
                apply(*t, value);
            return t != nullptr;
        },
        [target, apply, to, finishedCallback = std::move(finishedCallback)]
        {
            // A frame has passed since the last write, so the target is looked up again. If it has
            // gone, the callback is skipped as well.
            engine::Transform* t = target.Get();
            if (!t)
                return;
            // Writes the exact end value whatever the last step produced, so a curve that ends at
            // 0.9 still lands on `to`. This happens before the callback, which therefore sees the
            // final transform.
            apply(*t, to);
            if (finishedCallback)
                finishedCallback();
        });
}

// A plain value tween that reports every step and, at the end, the end value.
template <class T, class Report>
engine::Routine ValueTween(T start, T end, float duration, EaseCurve curve, bool clamp, Report changed,
                           Report finished)
{
    return Tween(
        start, end, duration, std::move(curve), clamp,
        [changed = std::move(changed)](const T& value)
        {
            if (changed)
                changed(value);
            // There is no target that could disappear, so a value tween ends early only when its
            // routine is stopped.
            return true;
        },
        [end, finished = std::move(finished)]
        {
            // The end value goes only to `finished`. The last value given to `changed` can differ
            // from it, for example when the curve does not end at 1.
            if (finished)
                finished(end);
        });
}

// Works like TransformTween but without the closing write: the finishing lambda only checks that
// the component still exists and calls back. With a curve that ends at 0.9, the colour stays nine
// tenths of the way to `to`.
template <class Target, class Write>
engine::Routine ComponentColourTween(Target* component, Color from, Color to, float duration, EaseCurve curve,
                                     CoroutineUtils::Callback finishedCallback, bool clamp, Write writeColour)
{
    engine::Handle<Target> target(component);
    return Tween(
        from, to, duration, std::move(curve), clamp,
        [target, writeColour](const Color& value)
        {
            Target* c = target.Get();
            if (c)
                writeColour(*c, value);
            return c != nullptr;
        },
        [target, finishedCallback = std::move(finishedCallback)]
        {
            if (target.Get() && finishedCallback)
                finishedCallback();
        });
}

Color WithAlpha(Color c, float alpha)
{
    c.a = alpha;
    return c;
}

// Gives the plain functions below a valid routine to return when their target is null. It
// completes without calling the finished callback, so callers must not count on that callback for
// a null target.
engine::Routine Nothing()
{
    co_return;
}
}  // namespace

// ---- Waits ----

engine::Routine CoroutineUtils::Delay(float delayInSeconds, Callback finishedCallback)
{
    co_await engine::WaitForSeconds{delayInSeconds};
    if (finishedCallback)
        finishedCallback();
}

// With a time scale of 0.5, a 2 second Delay takes 4 real seconds, while this one takes 2.
engine::Routine CoroutineUtils::DelayRealTime(float delayInSeconds, Callback finishedCallback)
{
    co_await engine::WaitForSecondsRealtime{delayInSeconds};
    if (finishedCallback)
        finishedCallback();
}

// ---- Transform tweens ----

engine::Routine CoroutineUtils::MoveTo(engine::Transform* transform, Vector3 origin, Vector3 target,
                                       float duration, EaseCurve curve, Callback finishedCallback, bool clamp)
{
    return TransformTween(transform, origin, target, duration, std::move(curve), std::move(finishedCallback),
                          clamp, [](engine::Transform& t, const Vector3& v) { t.SetPosition(v); });
}

engine::Routine CoroutineUtils::MoveToLocal(engine::Transform* transform, Vector3 origin, Vector3 target,
                                            float duration, EaseCurve curve, Callback finishedCallback,
                                            bool clamp)
{
    return TransformTween(transform, origin, target, duration, std::move(curve), std::move(finishedCallback),
                          clamp, [](engine::Transform& t, const Vector3& v) { t.SetLocalPosition(v); });
}

engine::Routine CoroutineUtils::ScaleTo(engine::Transform* transform, Vector3 startScale, Vector3 endScale,
                                        float duration, EaseCurve curve, Callback finishedCallback,
                                        bool clamp)
{
    return TransformTween(transform, startScale, endScale, duration, std::move(curve),
                          std::move(finishedCallback), clamp,
                          [](engine::Transform& t, const Vector3& v) { t.SetLocalScale(v); });
}

// ---- Value tweens ----

engine::Routine CoroutineUtils::LerpFloat(float startValue, float endValue, float duration,
                                          FloatCallback valueChangedCallback, FloatCallback finishedCallback,
                                          EaseCurve curve, bool clamp)
{
    return ValueTween(startValue, endValue, duration, std::move(curve), clamp,
                      std::move(valueChangedCallback), std::move(finishedCallback));
}

engine::Routine CoroutineUtils::LerpVector(Vector3 startValue, Vector3 endValue, float duration,
                                           VectorCallback valueChangedCallback, EaseCurve curve,
                                           VectorCallback finishedCallback, bool clamp)
{
    return ValueTween(startValue, endValue, duration, std::move(curve), clamp,
                      std::move(valueChangedCallback), std::move(finishedCallback));
}

engine::Routine CoroutineUtils::LerpColour(Color startColour, Color endColour, float duration,
                                           ColourCallback valueChangedCallback, EaseCurve curve,
                                           ColourCallback finishedCallback, bool clamp)
{
    return ValueTween(startColour, endColour, duration, std::move(curve), clamp,
                      std::move(valueChangedCallback), std::move(finishedCallback));
}

// ---- Colour tweens on engine objects ----

engine::Routine CoroutineUtils::LerpImageColour(engine::Image* image, Color startColour, Color endColour,
                                                float duration, EaseCurve curve, Callback finishedCallback,
                                                bool clamp)
{
    return ComponentColourTween(image, startColour, endColour, duration, std::move(curve),
                                std::move(finishedCallback), clamp,
                                [](engine::Image& i, const Color& c) { i.SetColor(c); });
}

engine::Routine CoroutineUtils::LerpSpriteColour(engine::SpriteRenderer* sprite, Color startColour,
                                                 Color endColour, float duration, EaseCurve curve,
                                                 Callback finishedCallback, bool clamp)
{
    return ComponentColourTween(sprite, startColour, endColour, duration, std::move(curve),
                                std::move(finishedCallback), clamp,
                                [](engine::SpriteRenderer& s, const Color& c) { s.SetColor(c); });
}

engine::Routine CoroutineUtils::LerpMaterialColour(std::shared_ptr<engine::Material> material,
                                                   Color startColour, Color endColour, float duration,
                                                   EaseCurve curve, Callback finishedCallback, bool clamp)
{
    if (!material)
        return Nothing();
    // Calls Tween directly because the captured shared pointer replaces the handle: the material
    // cannot vanish during the tween, so the write lambda can always return true.
    return Tween(
        startColour, endColour, duration, std::move(curve), clamp,
        [material](const Color& value)
        {
            material->SetColor(value);
            return true;
        },
        [finishedCallback = std::move(finishedCallback)]
        {
            if (finishedCallback)
                finishedCallback();
        });
}

engine::Routine CoroutineUtils::LerpRendererColour(engine::RendererComponent* renderer, Color startColour,
                                                   Color endColour, float duration, EaseCurve curve,
                                                   Callback finishedCallback, bool clamp)
{
    if (!renderer)
        return Nothing();
    // The material is fetched once, when this function is called. From then on the tween knows
    // only that material and does not follow the renderer to another one.
    return LerpMaterialColour(renderer->material(), startColour, endColour, duration, std::move(curve),
                              std::move(finishedCallback), clamp);
}

// ---- Alpha tweens ----

engine::Routine CoroutineUtils::LerpAlpha(engine::SpriteRenderer* sprite, float startAlpha, float endAlpha,
                                          float duration, EaseCurve curve, Callback finishedCallback,
                                          bool clamp)
{
    // The cast selects the RendererComponent overload; without it this function would call itself.
    // The fade therefore changes the alpha of the renderer's material, not the sprite's own colour
    // as LerpSpriteColour does. A null sprite stays null through the cast and is caught there.
    return LerpAlpha(static_cast<engine::RendererComponent*>(sprite), startAlpha, endAlpha, duration,
                     std::move(curve), std::move(finishedCallback), clamp);
}

engine::Routine CoroutineUtils::LerpAlpha(engine::Image* image, float startAlpha, float endAlpha,
                                          float duration, EaseCurve curve, Callback finishedCallback,
                                          bool clamp)
{
    if (!image)
        return Nothing();
    // The colour is sampled once, at the call, and its red, green and blue are written back with
    // every step. A change made to them by other code during the fade is overwritten.
    const Color c = image->color();
    return LerpImageColour(image, WithAlpha(c, startAlpha), WithAlpha(c, endAlpha), duration,
                           std::move(curve), std::move(finishedCallback), clamp);
}

engine::Routine CoroutineUtils::LerpAlpha(std::shared_ptr<engine::Material> material, float startAlpha,
                                          float endAlpha, float duration, EaseCurve curve,
                                          Callback finishedCallback, bool clamp)
{
    if (!material)
        return Nothing();
    // Must be read before the pointer is moved into the call below, which leaves `material` empty.
    const Color c = material->color();
    return LerpMaterialColour(std::move(material), WithAlpha(c, startAlpha), WithAlpha(c, endAlpha), duration,
                              std::move(curve), std::move(finishedCallback), clamp);
}

engine::Routine CoroutineUtils::LerpAlpha(engine::RendererComponent* renderer, float startAlpha,
                                          float endAlpha, float duration, EaseCurve curve,
                                          Callback finishedCallback, bool clamp)
{
    if (!renderer)
        return Nothing();
    return LerpAlpha(renderer->material(), startAlpha, endAlpha, duration, std::move(curve),
                     std::move(finishedCallback), clamp);
}

// ---- Rotations ----

engine::Routine CoroutineUtils::Rotate(engine::Transform* transform, Vector3 targetRot, float rotationSpeed,
                                       EaseCurve curve, Callback finishedCallback)
{
    engine::Handle<engine::Transform> target(transform);
    if (!target)
        co_return;
    // The starting rotation is captured once, so each step interpolates between two fixed ends
    // instead of building on the previous result.
    const engine::Quaternion start = target->rotation();
    const engine::Quaternion end = engine::Quaternion::Euler(targetRot);
    float t = 0.0f;
    // Clamps after easing, so a curve cannot swing past either end. The reference capture works
    // because `curve` is a parameter stored in the coroutine frame, which lasts as long as this
    // lambda.
    auto eased = [&curve](float x) { return engine::Mathf::Clamp01(curve ? curve->Evaluate(x) : x); };
    target->SetRotation(engine::Quaternion::Slerp(start, end, eased(t)));
    while (true)
    {
        // Waits before adding time, unlike Tween, so the step that starts the routine shows
        // progress 0. With rotationSpeed 2 and frames of 0.2, t then goes 0.4, 0.8, 1.2 and the
        // turn ends. A speed of 0 or less never reaches 1, so the routine runs until it is stopped
        // or the transform is gone.
        co_await engine::NextFrame{};
        engine::Transform* tr = target.Get();
        if (!tr)
            co_return;
        t += engine::Time::deltaTime() * rotationSpeed;
        if (t >= 1.0f)
        {
            tr->SetRotation(end);
            if (finishedCallback)
                finishedCallback();
            co_return;
        }
        tr->SetRotation(engine::Quaternion::Slerp(start, end, eased(t)));
    }
}

engine::Routine CoroutineUtils::RotateOverTime(engine::Transform* transform, Vector3 targetRot,
                                               float duration, EaseCurve curve, Callback finishedCallback,
                                               bool clamp)
{
    engine::Handle<engine::Transform> target(transform);
    if (!target)
        co_return;
    const engine::Quaternion start = target->rotation();
    const engine::Quaternion end = engine::Quaternion::Euler(targetRot);
    float time = 0.0f;
    // With no interpolation step to run, the routine ends on the target rather than on an
    // arbitrary placeholder.
    engine::Quaternion last = duration > 0.0f ? engine::Quaternion::identity : end;
    // The strict comparison ends the loop as soon as the duration is reached. With duration 1 and
    // frames of 0.5 it makes two steps, where Tween's loop would make a third.
    while (time < duration)
    {
        time += engine::Time::deltaTime();
        // Not clamped before easing: with frames of 0.4 and duration 1, the third step evaluates
        // the curve at 1.2. The `clamp` flag acts only in the choice of lerp below.
        float t = time / duration;
        if (curve)
            t = curve->Evaluate(t);
        last = clamp ? engine::Quaternion::Lerp(start, end, t)
                     : engine::Quaternion::LerpUnclamped(start, end, t);
        engine::Transform* tr = target.Get();
        if (!tr)
            co_return;
        tr->SetRotation(last);
        co_await engine::NextFrame{};
    }
    engine::Transform* tr = target.Get();
    if (!tr)
        co_return;
    // Repeats the last step's rotation, overwriting anything other code set during the final wait.
    // The target rotation itself is used only when no step ran.
    tr->SetRotation(last);
    if (finishedCallback)
        finishedCallback();
}

// ---- Material tween ----

engine::Routine CoroutineUtils::LerpSkinnedMeshMaterial(engine::SkinnedMeshRenderer* mesh,
                                                        std::shared_ptr<engine::Material> endMat,
                                                        float duration, MaterialCallback valueChangedCallback,
                                                        EaseCurve curve, MaterialCallback finishedCallback)
{
    engine::Handle<engine::SkinnedMeshRenderer> target(mesh);
    if (!target || !endMat)
        co_return;
    // The renderer's own material: every step moves on from what the step before wrote.
    std::shared_ptr<engine::Material> current = target->material();
    float elapsed = 0.0f;
    while (elapsed <= duration)
    {
        // `current` keeps the material alive without the renderer, so the renderer must be checked
        // separately for the routine to stop with it.
        if (!target)
            co_return;
        elapsed += engine::Time::deltaTime();
        float t = engine::Mathf::Clamp01(Progress(elapsed, duration));
        if (curve)
            t = curve->Evaluate(t);
        // Because the material is both source and destination, progress compounds and runs ahead
        // of a plain lerp. For a property going from 0 to 1 with t of 0.25, 0.5 and 0.75, the
        // values are 0.25, 0.625 and about 0.906. The result therefore depends on the frame rate.
        current->Lerp(*current, *endMat, t);
        if (valueChangedCallback)
            valueChangedCallback(current);
        co_await engine::NextFrame{};
    }
    if (!target)
        co_return;
    current = endMat;
    if (finishedCallback)
        finishedCallback(endMat);
}
}  // namespace VXGameplay
