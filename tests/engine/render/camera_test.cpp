/*
 * Checks the camera's conversions between world, viewport and screen space against hand-worked
 * values and round trips, then how cameras are selected and ordered. Each test starts from a new
 * world whose one tagged camera is pitched down, and changes that camera as it needs. The expected
 * numbers rest on a 60 degree vertical field of view and a 1080 x 1920 screen, neither of which is
 * set here, so a change to those defaults breaks them.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/runtime/world.h"
#include "engine/scene/transform.h"

namespace
{
using engine::Camera;
using engine::Vector3;

// Suits world units and viewport fractions. Pixel comparisons pass a looser 0.05, because scaling
// to the screen magnifies rounding: 1e-5 of the height is already about 0.02 pixels.
constexpr float EPS = 1e-3f;

void ExpectNear(const Vector3& a, const Vector3& b, float eps = EPS)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Distance from a point to the line of a ray.
float DistanceToRay(const engine::Ray& ray, const Vector3& p)
{
    // The cross product's length equals the distance only for a unit direction. With direction (0,
    // 0, 1) and offset (3, 0, 4) it is (0, 3, 0), so the distance is 3. Points behind the origin
    // are measured the same way, so callers must check the side separately.
    const Vector3 d = p - ray.origin;
    return Vector3::Cross(ray.direction, d).magnitude();
}

// The level camera pose: at (0, 10, -10), pitched down 45 degrees, on a 1080 x 1920 screen.
class CameraTest : public ::testing::Test
{
protected:
    engine::World world;
    // Belongs to its game object in the world, so it must not be used once that object is
    // destroyed.
    Camera* camera = nullptr;

    void SetUp() override
    {
        engine::GameObject* go = world.CreateGameObject("Main Camera");
        go->SetTag("MainCamera");
        go->transform().SetPosition({0, 10, -10});
        go->transform().SetEulerAngles({45, 0, 0});
        camera = go->AddComponent<Camera>();
    }
};

TEST_F(CameraTest, HandWorkedPointsOfThePitchedCamera)
{
    // The origin lies straight ahead at 10 * sqrt(2).
    ExpectNear(camera->WorldToViewportPoint({0, 0, 0}), {0.5f, 0.5f, 14.1421f});
    // (1, 0, 0) is one unit right at the same depth: x = 0.5 + 0.5 / (d * tan 30 * 1080/1920).
    const float vx = 0.5f + 0.5f / (14.1421f * std::tan(30.0f * engine::Mathf::Deg2Rad) * 0.5625f);
    // The half width at this depth is 14.1421 * 0.57735 * 0.5625, about 4.593, so vx is 0.5 + 0.5
    // / 4.593, about 0.609, or 657.6 pixels.
    ExpectNear(camera->WorldToViewportPoint({1, 0, 0}), {vx, 0.5f, 14.1421f});
    ExpectNear(camera->WorldToScreenPoint({1, 0, 0}), {vx * 1080.0f, 960.0f, 14.1421f}, 0.05f);

    // The ray through the screen centre meets the ground at the origin.
    const engine::Ray ray = camera->ScreenPointToRay({540, 960, 0});
    ExpectNear(ray.direction, {0, -std::sqrt(0.5f), std::sqrt(0.5f)});
    // Rays start on the near plane, not at the camera. For the centre ray the distance along it
    // equals the plane's depth.
    ExpectNear(ray.origin, Vector3(0, 10, -10) + ray.direction * camera->nearClipPlane());
    // Solves origin.y + t * direction.y = 0 for the point where the ray meets the ground.
    const float t = -ray.origin.y / ray.direction.y;
    ExpectNear(ray.GetPoint(t), {0, 0, 0});
}

TEST_F(CameraTest, ScreenRayOfAProjectedPointPassesThroughIt)
{
    const Vector3 points[] = {{0, 0, 0}, {3, 0, 4}, {-2.5f, 1, -3}, {4, 2.5f, 8}, {-6, 0.15f, 12}};
    for (const Vector3& p : points)
    {
        const Vector3 screen = camera->WorldToScreenPoint(p);
        const engine::Ray ray = camera->ScreenPointToRay(screen);
        EXPECT_NEAR(ray.direction.magnitude(), 1.0f, 1e-5f);
        EXPECT_LT(DistanceToRay(ray, p), 1e-3f) << p;
        // The distance check accepts the line in both directions; this one requires the point to
        // lie in front of the ray's origin.
        EXPECT_GT(Vector3::Dot(p - ray.origin, ray.direction), 0.0f) << p;
        // And the way back from the screen point with its depth lands on the point.
        ExpectNear(camera->ScreenToWorldPoint(screen), p);
    }
}

TEST_F(CameraTest, ViewportCornersSpanTheFieldOfView)
{
    const float tanHalf = std::tan(30.0f * engine::Mathf::Deg2Rad);
    const float aspect = 1080.0f / 1920.0f;
    const engine::Transform& t = camera->transform();
    struct Case
    {
        float vx, vy;
    };
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{1, 1}, Case{0.5f, 0.5f}})
    {
        const engine::Ray ray = camera->ViewportPointToRay({c.vx, c.vy, 0});
        const Vector3 local = t.InverseTransformDirection(ray.direction);
        // Viewport 0..1 becomes -1..1 and is scaled by the half extents at depth 1. Corner (1, 1)
        // gives about (0.325, 0.577, 1) before normalizing.
        const Vector3 expected =
            Vector3::Normalize({(c.vx * 2 - 1) * tanHalf * aspect, (c.vy * 2 - 1) * tanHalf, 1});
        ExpectNear(local, expected, 1e-4f);
        // The corner ray starts on the near plane.
        EXPECT_NEAR(Vector3::Dot(ray.origin - t.position(), t.forward()), camera->nearClipPlane(), 1e-4f);
        const Vector3 back = camera->WorldToViewportPoint(ray.GetPoint(5));
        EXPECT_NEAR(back.x, c.vx, 1e-4f);
        EXPECT_NEAR(back.y, c.vy, 1e-4f);
    }
}

TEST_F(CameraTest, ProjectionMatrixAgreesWithViewportPoints)
{
    const Vector3 p{1.5f, 0.3f, 2};
    // The right-hand matrix applies first: world to camera, then projection. Swapping them would
    // give a different transform.
    const engine::Matrix4x4 vp = camera->projectionMatrix() * camera->worldToCameraMatrix();
    const Vector3 ndc = vp.MultiplyPoint(p);
    const Vector3 viewport = camera->WorldToViewportPoint(p);
    EXPECT_NEAR(ndc.x * 0.5f + 0.5f, viewport.x, 1e-5f);
    EXPECT_NEAR(ndc.y * 0.5f + 0.5f, viewport.y, 1e-5f);
    // Near and far planes map to the ends of the depth range.
    const Vector3 atNear = camera->ViewportToWorldPoint({0.5f, 0.5f, camera->nearClipPlane()});
    const Vector3 atFar = camera->ViewportToWorldPoint({0.5f, 0.5f, camera->farClipPlane()});
    EXPECT_NEAR(vp.MultiplyPoint(atNear).z, -1.0f, 1e-4f);
    EXPECT_NEAR(vp.MultiplyPoint(atFar).z, 1.0f, 1e-3f);
}

TEST_F(CameraTest, ViewportRectLimitsTheScreenArea)
{
    // The rect covers pixels 540 to 1080 across, so its centre is 540 + 270 = 810. The aspect
    // follows the rect and not the whole screen.
    camera->SetRect({0.5f, 0, 0.5f, 1});
    EXPECT_FLOAT_EQ(camera->pixelWidth(), 540.0f);
    EXPECT_FLOAT_EQ(camera->aspect(), 540.0f / 1920.0f);
    // The centre of the right half is the centre of the view.
    const engine::Ray ray = camera->ScreenPointToRay({810, 960, 0});
    ExpectNear(ray.direction, camera->transform().forward());
    ExpectNear(camera->WorldToScreenPoint({0, 0, 0}), {810, 960, 14.1421f}, 0.05f);
}

TEST_F(CameraTest, OrthographicRaysAreParallel)
{
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(4);
    const engine::Ray centre = camera->ViewportPointToRay({0.5f, 0.5f, 0});
    const engine::Ray top = camera->ViewportPointToRay({0.5f, 1, 0});
    ExpectNear(centre.direction, camera->transform().forward());
    ExpectNear(top.direction, camera->transform().forward());
    // The orthographic size is half the view's height, so going from the middle (0.5) to the top
    // (1) moves the ray's origin by the full 4 units.
    EXPECT_NEAR(Vector3::Distance(centre.origin, top.origin), 4.0f, 1e-4f);
    const Vector3 p{2, 0, 1};
    ExpectNear(camera->ViewportToWorldPoint(camera->WorldToViewportPoint(p)), p);
}

TEST_F(CameraTest, MainIsTheEnabledTaggedCamera)
{
    EXPECT_EQ(Camera::main(), camera);

    engine::GameObject* other = world.CreateGameObject("Untagged Camera");
    Camera* untagged = other->AddComponent<Camera>();
    // The other camera is enabled but untagged, so it must not step in as a fallback.
    camera->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);

    other->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), untagged);
    // Deactivating the object hides its camera even though the component itself is still enabled.
    other->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);

    camera->SetEnabled(true);
    EXPECT_EQ(Camera::main(), camera);
    world.DestroyImmediate(&camera->gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, AllCamerasAreOrderedByDepth)
{
    Camera* overlay = world.CreateGameObject("Overlay")->AddComponent<Camera>();
    // The overlay is created second but must come first, so the order follows depth and not
    // creation. The fixture's camera keeps its default depth, which has to be above -1.
    overlay->SetDepth(-1);
    const std::vector<Camera*> all = Camera::allCameras();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], overlay);
    EXPECT_EQ(all[1], camera);
}
}  // namespace
