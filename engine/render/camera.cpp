/*
 * Registers cameras with the world while they are enabled and converts points between world,
 * viewport and screen space. OnEnable and OnDisable maintain the registry that main and allCameras
 * search. World points pass through the view and projection matrices to viewport space, and
 * pixelRect carries them on to pixels. The way back rebuilds the view-space point from the field
 * of view or orthographic size instead of inverting the projection, so a change to one direction
 * needs its match in the other.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/content/type_registry.h"
#include "engine/input/input.h"
#include "engine/render/render_registry.h"
#include "engine/runtime/world.h"
#include "engine/scene/transform.h"

namespace engine
{
void Camera::Reflect(TypeBuilder<Camera>& b)
{
    b.Field("orthographic", &Camera::m_orthographic)
        .Field("fieldOfView", &Camera::m_fieldOfView)
        .Field("orthographicSize", &Camera::m_orthographicSize)
        .Field("nearClipPlane", &Camera::m_nearClipPlane)
        .Field("farClipPlane", &Camera::m_farClipPlane)
        .Field("backgroundColor", &Camera::m_backgroundColor)
        .Field("clearFlags", &Camera::m_clearFlags)
        .Field("rect", &Camera::m_rect)
        .Field("depth", &Camera::m_depth);
}

Camera* Camera::main()
{
    World* world = World::Current();
    if (!world)
        return nullptr;
    RenderRegistry* registry = world->FindSystem<RenderRegistry>();
    if (!registry)
        return nullptr;
    for (Camera* c : registry->cameras())
        if (c->CompareTag("MainCamera") && c->isActiveAndEnabled())
            return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras()
{
    // Sorting happens on this copy, so the registry's own order, which main() searches in, stays
    // as it was.
    std::vector<Camera*> out;
    World* world = World::Current();
    if (RenderRegistry* registry = world ? world->FindSystem<RenderRegistry>() : nullptr)
        for (Camera* c : registry->cameras())
            if (c->isActiveAndEnabled())
                out.push_back(c);
    // Stable, so cameras of equal depth keep their enabling order.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
    return out;
}

void Camera::OnEnable()
{
    GetWorld().GetSystem<RenderRegistry>().Add(this);
}
void Camera::OnDisable()
{
    GetWorld().GetSystem<RenderRegistry>().Remove(this);
}

Rect Camera::pixelRect() const
{
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    // A rect of (0.5, 0, 0.5, 1) on a 1920 x 1080 screen gives (960, 0, 960, 1080).
    return {m_rect.x * w, m_rect.y * h, m_rect.width * w, m_rect.height * h};
}

float Camera::aspect() const
{
    const Rect r = pixelRect();
    // A viewport without height counts as square, which keeps the division out of the projection.
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::projectionMatrix() const
{
    if (m_orthographic)
    {
        const float halfH = m_orthographicSize;
        // The size fixes the height and the width follows the viewport: size 5 at aspect 2 spans
        // 20 by 10 units.
        const float halfW = halfH * aspect();
        return Matrix4x4::Ortho(-halfW, halfW, -halfH, halfH, m_nearClipPlane, m_farClipPlane);
    }
    return Matrix4x4::Perspective(m_fieldOfView, aspect(), m_nearClipPlane, m_farClipPlane);
}

Matrix4x4 Camera::worldToCameraMatrix() const
{
    return Matrix4x4::ViewMatrix(transform().position(), transform().rotation());
}

Matrix4x4 Camera::cameraToWorldMatrix() const
{
    // Unit scale makes this the inverse of worldToCameraMatrix; the object's own scale would
    // otherwise stretch unprojected points.
    return Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::one);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const
{
    const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    const Vector4 clip = projectionMatrix() * Vector4(view.x, view.y, view.z, 1.0f);
    // A point on the camera plane has no projection; report it at the centre rather than
    // dividing by zero.
    const float w = std::fabs(clip.w) < 1e-12f ? 1.0f : clip.w;
    // Maps -1..1 to 0..1, so 0.5 becomes 0.75. The z returned is the view-space distance, not clip
    // depth, because ViewportToWorldPoint expects a distance.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const
{
    const Rect r = pixelRect();
    return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const
{
    const Rect r = pixelRect();
    // An empty viewport divides by 1, so the result stays finite.
    const float w = r.width != 0.0f ? r.width : 1.0f;
    const float h = r.height != 0.0f ? r.height : 1.0f;
    return {(screen.x - r.x) / w, (screen.y - r.y) / h, screen.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const
{
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const
{
    const float ndcX = viewport.x * 2.0f - 1.0f;
    const float ndcY = viewport.y * 2.0f - 1.0f;
    const float distance = viewport.z;
    float halfH = m_orthographicSize;
    if (!m_orthographic)
        halfH = std::tan(m_fieldOfView * 0.5f * Mathf::Deg2Rad) * distance;
    const Vector3 view{ndcX * halfH * aspect(), ndcY * halfH, distance};
    return cameraToWorldMatrix().MultiplyPoint3x4(view);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const
{
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const
{
    const Vector3 origin = ViewportToWorldPoint({viewport.x, viewport.y, m_nearClipPlane});
    if (m_orthographic)
        return Ray(origin, transform().forward());
    // Perspective rays fan out from the camera position, so the near plane must lie away from it
    // for this difference to have a direction. Orthographic rays all run parallel to forward.
    return Ray(origin, origin - transform().position());
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const
{
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

}  // namespace engine
