// Ready-made timed routines: wait and call back, and interpolate a value over time (positions,
// scales, rotations, numbers, vectors, colours, alphas, materials) with an optional easing curve.
//
// Each operation builds a routine and returns it; the caller starts it on one of its own
// components (`StartRoutine(CoroutineUtils::Delay(0.5f, [this] { Fire(); }))`). The first step
// runs inside the start call and already advances by the current frame's game time; later steps
// run once per frame. A routine stops for good when it finishes, when it is stopped, or when its
// component is destroyed or deactivated; its finished callback is then never called. A tween
// whose target (transform, image, renderer) is destroyed stops the same way.
//
// Tween rule, per step: while elapsed <= duration, elapsed += frame time (scaled), t = elapsed /
// duration, clamped to [0, 1] when `clamp` is set, then eased by the curve, then the value is
// interpolated (clamped again with `clamp`, extrapolated without) and written; once elapsed has
// passed the duration the next step applies the finishing action and the callback. A duration of
// 0 or less counts as t = 1. Arguments are copied into the routine. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/vector3.h"
#include "engine/render/fwd.h"
#include "engine/routines/routine.h"
#include "engine/scene/fwd.h"
#include "engine/ui/fwd.h"

namespace VXGameplay
{
class CoroutineUtils
{
public:
    CoroutineUtils() = delete;

    using Callback = std::function<void()>;
    using FloatCallback = std::function<void(float)>;
    using VectorCallback = std::function<void(engine::Vector3)>;
    using ColourCallback = std::function<void(engine::Color)>;
    using MaterialCallback = std::function<void(const std::shared_ptr<engine::Material>&)>;
    // Optional easing curve, evaluated at the tween's progress.
    using EaseCurve = std::optional<engine::Curve>;

    // ---- Waits ----
    // Calls `finishedCallback` once `delayInSeconds` of game time (scaled) have passed, at the
    // earliest on the next frame.
    static engine::Routine Delay(float delayInSeconds, Callback finishedCallback);
    // Same in real time, unaffected by the time scale.
    static engine::Routine DelayRealTime(float delayInSeconds, Callback finishedCallback);

    // ---- Transform tweens (snap exactly to the end when done) ----
    // World position from `origin` to `target`.
    static engine::Routine MoveTo(engine::Transform* transform, engine::Vector3 origin,
                                  engine::Vector3 target, float duration, EaseCurve curve = std::nullopt,
                                  Callback finishedCallback = {}, bool clamp = true);
    // Local position from `origin` to `target`.
    static engine::Routine MoveToLocal(engine::Transform* transform, engine::Vector3 origin,
                                       engine::Vector3 target, float duration, EaseCurve curve = std::nullopt,
                                       Callback finishedCallback = {}, bool clamp = true);
    // Local scale from `startScale` to `endScale`.
    static engine::Routine ScaleTo(engine::Transform* transform, engine::Vector3 startScale,
                                   engine::Vector3 endScale, float duration, EaseCurve curve = std::nullopt,
                                   Callback finishedCallback = {}, bool clamp = true);

    // ---- Value tweens (the finished callback receives the exact end value) ----
    static engine::Routine LerpFloat(float startValue, float endValue, float duration,
                                     FloatCallback valueChangedCallback, FloatCallback finishedCallback = {},
                                     EaseCurve curve = std::nullopt, bool clamp = true);
    static engine::Routine LerpVector(engine::Vector3 startValue, engine::Vector3 endValue, float duration,
                                      VectorCallback valueChangedCallback, EaseCurve curve = std::nullopt,
                                      VectorCallback finishedCallback = {}, bool clamp = true);
    static engine::Routine LerpColour(engine::Color startColour, engine::Color endColour, float duration,
                                      ColourCallback valueChangedCallback, EaseCurve curve = std::nullopt,
                                      ColourCallback finishedCallback = {}, bool clamp = true);

    // ---- Colour tweens on engine objects (no snap: the last written colour stays) ----
    static engine::Routine LerpImageColour(engine::Image* image, engine::Color startColour,
                                           engine::Color endColour, float duration,
                                           EaseCurve curve = std::nullopt, Callback finishedCallback = {},
                                           bool clamp = true);
    static engine::Routine LerpSpriteColour(engine::SpriteRenderer* sprite, engine::Color startColour,
                                            engine::Color endColour, float duration,
                                            EaseCurve curve = std::nullopt, Callback finishedCallback = {},
                                            bool clamp = true);
    // The material's main colour. The routine shares ownership of the material.
    static engine::Routine LerpMaterialColour(std::shared_ptr<engine::Material> material,
                                              engine::Color startColour, engine::Color endColour,
                                              float duration, EaseCurve curve = std::nullopt,
                                              Callback finishedCallback = {}, bool clamp = true);
    // LerpMaterialColour on the renderer's own material.
    static engine::Routine LerpRendererColour(engine::RendererComponent* renderer, engine::Color startColour,
                                              engine::Color endColour, float duration,
                                              EaseCurve curve = std::nullopt, Callback finishedCallback = {},
                                              bool clamp = true);

    // ---- Alpha tweens: the target's colour as it is now, with the alpha running from
    //      `startAlpha` to `endAlpha` ----
    // On the sprite renderer's own material.
    static engine::Routine LerpAlpha(engine::SpriteRenderer* sprite, float startAlpha, float endAlpha,
                                     float duration, EaseCurve curve = std::nullopt,
                                     Callback finishedCallback = {}, bool clamp = true);
    // On the image's colour.
    static engine::Routine LerpAlpha(engine::Image* image, float startAlpha, float endAlpha, float duration,
                                     EaseCurve curve = std::nullopt, Callback finishedCallback = {},
                                     bool clamp = true);
    // On the material's main colour.
    static engine::Routine LerpAlpha(std::shared_ptr<engine::Material> material, float startAlpha,
                                     float endAlpha, float duration, EaseCurve curve = std::nullopt,
                                     Callback finishedCallback = {}, bool clamp = true);
    // On the renderer's own material.
    static engine::Routine LerpAlpha(engine::RendererComponent* renderer, float startAlpha, float endAlpha,
                                     float duration, EaseCurve curve = std::nullopt,
                                     Callback finishedCallback = {}, bool clamp = true);

    // ---- Rotations ----
    // World rotation to the Euler angles `targetRot` (degrees) at `rotationSpeed` (the turn
    // takes 1 / rotationSpeed seconds); ends exactly on the target.
    static engine::Routine Rotate(engine::Transform* transform, engine::Vector3 targetRot,
                                  float rotationSpeed, EaseCurve curve = std::nullopt,
                                  Callback finishedCallback = {});
    // World rotation to `targetRot` over `duration` by normalised lerp; ends on the last
    // rotation written (which may overshoot without `clamp`). A duration of 0 or less ends on
    // the target.
    static engine::Routine RotateOverTime(engine::Transform* transform, engine::Vector3 targetRot,
                                          float duration, EaseCurve curve = std::nullopt,
                                          Callback finishedCallback = {}, bool clamp = true);

    // ---- Material tween ----
    // Moves the renderer's own material towards `endMat` each step (t clamped to [0, 1], then
    // eased), reporting the material after every step; `finishedCallback(endMat)` at the end.
    static engine::Routine LerpSkinnedMeshMaterial(engine::SkinnedMeshRenderer* mesh,
                                                   std::shared_ptr<engine::Material> endMat, float duration,
                                                   MaterialCallback valueChangedCallback,
                                                   EaseCurve curve = std::nullopt,
                                                   MaterialCallback finishedCallback = {});
};
}  // namespace VXGameplay
