// The camera component: projection, viewport and the conversions between world, viewport and
// screen coordinates.
//
// Conventions: the camera looks along its transform's forward (+z), y up, x right (left-handed).
// Screen points are pixels with the origin bottom-left, over the screen size reported by
// engine::Screen (the world's screen, not the window); the camera's `rect` selects the normalised
// part of that screen it draws to. Viewport points are (0, 0) bottom-left to (1, 1) top-right of
// that part; their z is the distance in world units in front of the camera plane.
#pragma once

#include "engine/content/fwd.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/ray.h"
#include "engine/math/rect.h"
#include "engine/math/vector3.h"
#include "engine/scene/component.h"

namespace engine
{
// What a camera clears before it draws.
enum class CameraClearFlags
{
    Skybox = 1,  // drawn as the solid background colour (no sky here)
    SolidColor = 2,
    Depth = 3,  // keep colour, clear depth
    Nothing = 4
};

class Camera : public Component
{
public:
    // Serialised fields (content names without the m_ prefix: "fieldOfView", "backgroundColor" ...).
    static void Reflect(TypeBuilder<Camera>& b);

    // The first enabled camera on an active object tagged "MainCamera" in the current world, or
    // nullptr. Cost: a scan of the registered cameras.
    static Camera* main();
    // Every enabled camera of the current world, in ascending depth (draw order).
    static std::vector<Camera*> allCameras();

    bool orthographic() const { return m_orthographic; }
    void SetOrthographic(bool orthographic) { m_orthographic = orthographic; }
    // Vertical field of view in degrees (perspective).
    float fieldOfView() const { return m_fieldOfView; }
    void SetFieldOfView(float degrees) { m_fieldOfView = degrees; }
    // Half the vertical extent of the view in world units (orthographic).
    float orthographicSize() const { return m_orthographicSize; }
    void SetOrthographicSize(float size) { m_orthographicSize = size; }
    float nearClipPlane() const { return m_nearClipPlane; }
    void SetNearClipPlane(float distance) { m_nearClipPlane = distance; }
    float farClipPlane() const { return m_farClipPlane; }
    void SetFarClipPlane(float distance) { m_farClipPlane = distance; }
    Color backgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(const Color& color) { m_backgroundColor = color; }
    CameraClearFlags clearFlags() const { return m_clearFlags; }
    void SetClearFlags(CameraClearFlags flags) { m_clearFlags = flags; }
    // Normalised viewport rectangle on the screen ((0, 0, 1, 1): the whole screen).
    Rect rect() const { return m_rect; }
    void SetRect(const Rect& rect) { m_rect = rect; }
    // Draw order among cameras: lower depth draws first.
    float depth() const { return m_depth; }
    void SetDepth(float depth) { m_depth = depth; }

    // The camera's part of the screen in pixels.
    Rect pixelRect() const;
    float pixelWidth() const { return pixelRect().width; }
    float pixelHeight() const { return pixelRect().height; }
    // Width over height of the viewport.
    float aspect() const;

    // View-to-clip matrix (OpenGL clip space; see Matrix4x4::Perspective for the convention).
    Matrix4x4 projectionMatrix() const;
    // World-to-view matrix: the inverse of the camera's position and rotation (scale ignored).
    Matrix4x4 worldToCameraMatrix() const;
    // View-to-world matrix.
    Matrix4x4 cameraToWorldMatrix() const;

    // World point to viewport point (z: distance in front of the camera plane).
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    // World point to screen pixels (z: distance in front of the camera plane).
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // Viewport point (z: distance in front of the camera plane) to world.
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    // Screen pixels (z: distance in front of the camera plane) to world.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // Ray from the near plane through a viewport point (z ignored), unit direction.
    Ray ViewportPointToRay(const Vector3& viewport) const;
    // Ray from the near plane through a screen point in pixels (z ignored), unit direction.
    Ray ScreenPointToRay(const Vector3& screen) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    bool m_orthographic = false;
    float m_fieldOfView = 60.0f;
    float m_orthographicSize = 5.0f;
    float m_nearClipPlane = 0.3f;
    float m_farClipPlane = 1000.0f;
    Color m_backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
    CameraClearFlags m_clearFlags = CameraClearFlags::SolidColor;
    Rect m_rect{0.0f, 0.0f, 1.0f, 1.0f};
    float m_depth = 0.0f;
};

}  // namespace engine
