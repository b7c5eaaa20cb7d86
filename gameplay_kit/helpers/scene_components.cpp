/*
 * Implements small behaviours run by engine callbacks: delayed destruction, passing triggers and
 * named events on to calls bound in content, a camera viewport of fixed shape, and an object that
 * faces the camera. They share no state; each works on its own fields and its own object. The
 * Reflect functions tie members to text names, and these names are separate from the C++ ones, so
 * renaming a member does not rename its field.
 */
#include "gameplay_kit/helpers/scene_components.h"

#include "engine/content/resources.h"
#include "engine/content/type_registry.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/runtime/world.h"

namespace VXGameplay
{
void KillMePlease::Awake()
{
    // Start tests the opposite condition, so the destruction is scheduled once as long as the flag
    // does not change between the two calls.
    if (m_onAwake)
        engine::Destroy(&gameObject(), m_killTime);
}

void KillMePlease::Start()
{
    // Here the delay is read at start, so code that creates the object can still set m_killTime
    // before its first frame.
    if (!m_onAwake)
        engine::Destroy(&gameObject(), m_killTime);
}

void KillMePlease::Reflect(engine::TypeBuilder<KillMePlease>& b)
{
    b.Field("m_onAwake", &KillMePlease::m_onAwake).Field("m_killTime", &KillMePlease::m_killTime);
}

void ExecuteOnTrigger::OnTriggerEnter(engine::Collider& /*other*/)
{
    // Whatever enters counts: the other collider is ignored and not filtered.
    m_events.Invoke();
}

void ExecuteOnTrigger::Reflect(engine::TypeBuilder<ExecuteOnTrigger>& b)
{
    b.Field("m_events", &ExecuteOnTrigger::m_events);
}

engine::Rect CameraAutoFit::ViewportFor(int screenWidth, int screenHeight)
{
    // A size of zero or less has no usable ratio and could divide by zero, so the full view is
    // returned.
    if (screenWidth <= 0 || screenHeight <= 0)
        return {0.0f, 0.0f, 1.0f, 1.0f};
    // Below 1 the screen is narrower than the target, above 1 wider. A 1080x2400 screen gives a of
    // about 0.80: full width, height 0.80, starting at y 0.10. A 1920x1080 screen gives about
    // 3.17: full height, width 0.32, starting at x 0.34. Halving the unused part centres the view.
    const float a = (static_cast<float>(screenWidth) / static_cast<float>(screenHeight)) / TARGET_ASPECT;
    if (a < 1.0f)
        return {0.0f, (1.0f - a) / 2.0f, 1.0f, a};
    return {(1.0f - 1.0f / a) / 2.0f, 0.0f, 1.0f / a, 1.0f};
}

void CameraAutoFit::Start()
{
    if (auto* camera = GetComponent<engine::Camera>())
        camera->SetRect(ViewportFor(engine::Screen::width(), engine::Screen::height()));
}

void CameraAutoFit::Reflect(engine::TypeBuilder<CameraAutoFit>&) {}
void MatchBoxCollider::Reflect(engine::TypeBuilder<MatchBoxCollider>&) {}
void AutomatedLightingHelper::Reflect(engine::TypeBuilder<AutomatedLightingHelper>&) {}

void PrefabPainter::PaintObject::Reflect(engine::TypeBuilder<PaintObject>& b)
{
    b.Field("m_prefab", &PaintObject::m_prefab).Field("m_weight", &PaintObject::m_weight);
}

void PrefabPainter::Reflect(engine::TypeBuilder<PrefabPainter>& b)
{
    b.Field("m_objects", &PrefabPainter::m_objects)
        .Field("m_parent", &PrefabPainter::m_parent)
        .Field("m_placementLayers", &PrefabPainter::m_placementLayers)
        .Field("m_contactLayers", &PrefabPainter::m_contactLayers)
        .Field("m_snapToSurface", &PrefabPainter::m_snapToSurface)
        .Field("m_alignToNormal", &PrefabPainter::m_alignToNormal)
        .Field("m_spawnTime", &PrefabPainter::m_spawnTime)
        .Field("m_maxPlacementAttempts", &PrefabPainter::m_maxPlacementAttempts)
        .Field("m_iterations", &PrefabPainter::m_iterations)
        .Field("m_brushSize", &PrefabPainter::m_brushSize)
        .Field("m_brushSizeStep", &PrefabPainter::m_brushSizeStep)
        .Field("m_density", &PrefabPainter::m_density)
        .Field("m_randomRotationMin", &PrefabPainter::m_randomRotationMin)
        .Field("m_randomRotationMax", &PrefabPainter::m_randomRotationMax)
        .Field("m_handleColour", &PrefabPainter::m_handleColour)
        .Field("m_handleShape", &PrefabPainter::m_handleShape)
        .Field("m_spawnOrigin", &PrefabPainter::m_spawnOrigin)
        .Field("m_rotationDirection", &PrefabPainter::m_rotationDirection);
}

}  // namespace VXGameplay

void EventPropagator::PropagateEvent(const std::string& eventName)
{
    // The name is wrapped as a binding argument so that the bound calls can receive it.
    m_event.Invoke(engine::BindingArg{eventName});
}

void EventPropagator::Reflect(engine::TypeBuilder<EventPropagator>& b)
{
    b.Field("m_event", &EventPropagator::m_event).Binding("PropagateEvent", &EventPropagator::PropagateEvent);
}

void Billboard::Awake()
{
    // A camera set in content wins. Otherwise the main camera of this moment is kept, and a later
    // change of main camera is not followed.
    if (!m_camera)
        m_camera = engine::Handle<engine::Camera>(engine::Camera::main());
}

void Billboard::Update()
{
    engine::Camera* camera = m_camera.Get();
    // Without a camera the object keeps the rotation it has.
    if (!camera)
        return;
    const engine::Vector3 toCamera = camera->transform().position() - transform().position();
    // At the camera's own position there is no direction to face. The limit is on the squared
    // length, so 1e-10 stands for a distance of 1e-5.
    if (toCamera.sqrMagnitude() > 1e-10f)
        transform().SetForward(toCamera);
}

void Billboard::Reflect(engine::TypeBuilder<Billboard>& b)
{
    b.Field("m_camera", &Billboard::m_camera);
}
