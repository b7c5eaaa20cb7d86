#include "engine/math/matrix4x4.h"

#include <gtest/gtest.h>

#include "math_test_util.h"

namespace engine
{
namespace
{

using test::Near;
using test::SameRotation;

::testing::AssertionResult NearMatrix(const Matrix4x4& a, const Matrix4x4& b, float tol = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
    {
        if (std::fabs(a.m[i] - b.m[i]) > tol)
        {
            return ::testing::AssertionFailure() << "element " << i << " differs:\n" << a << "\nvs\n" << b;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(Matrix4x4Test, StorageIsColumnMajor)
{
    Matrix4x4 t = Matrix4x4::Translate({1.0f, 2.0f, 3.0f});
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.m[14], 3.0f);
    EXPECT_EQ(t(0, 3), 1.0f);
    EXPECT_EQ(t(2, 3), 3.0f);
    EXPECT_EQ(t.GetColumn(3), Vector4(1.0f, 2.0f, 3.0f, 1.0f));
    EXPECT_EQ(t.GetRow(0), Vector4(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(t.GetPosition(), Vector3(1.0f, 2.0f, 3.0f));
    t(1, 2) = 7.0f;
    EXPECT_EQ(t.m[2 * 4 + 1], 7.0f);
    t.SetColumn(0, {9.0f, 8.0f, 7.0f, 6.0f});
    EXPECT_EQ(t(3, 0), 6.0f);
    t.SetRow(3, {0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(t.GetRow(3), Vector4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(Matrix4x4().isIdentity());
    EXPECT_EQ(Matrix4x4::identity, Matrix4x4());
    EXPECT_EQ(Matrix4x4::Scale({2.0f, 3.0f, 4.0f}).transpose(), Matrix4x4::Scale({2.0f, 3.0f, 4.0f}));
    EXPECT_EQ(t.transpose().transpose(), t);
    EXPECT_EQ(t.transpose()(3, 0), t(0, 3));
}

TEST(Matrix4x4Test, TrsAppliesScaleThenRotationThenTranslation)
{
    const Vector3 pos{1.0f, -2.0f, 3.0f};
    const Quaternion rot = Quaternion::Euler(20.0f, 70.0f, -30.0f);
    const Vector3 scale{2.0f, 0.5f, 3.0f};
    const Matrix4x4 trs = Matrix4x4::TRS(pos, rot, scale);
    const Vector3 points[] = {Vector3::zero, Vector3::one, {4.0f, -1.0f, 2.5f}};
    for (const Vector3 p : points)
    {
        const Vector3 expected = pos + rot * Vector3::Scale(scale, p);
        EXPECT_TRUE(Near(trs.MultiplyPoint3x4(p), expected, 1e-5f)) << p;
        EXPECT_TRUE(Near(trs.MultiplyPoint(p), expected, 1e-5f)) << p;
        EXPECT_TRUE(Near(trs.MultiplyVector(p), rot * Vector3::Scale(scale, p), 1e-5f)) << p;
    }
    // Same as composing the three elementary matrices, rightmost first.
    EXPECT_TRUE(
        NearMatrix(trs, Matrix4x4::Translate(pos) * Matrix4x4::Rotate(rot) * Matrix4x4::Scale(scale)));
    EXPECT_TRUE(Near(trs.lossyScale(), scale, 1e-5f));
    EXPECT_TRUE(SameRotation(trs.rotation(), rot));
    EXPECT_NEAR(trs.determinant(), 3.0f, 1e-4f);  // product of the scales
}

TEST(Matrix4x4Test, InverseRoundTrips)
{
    const Matrix4x4 trs =
        Matrix4x4::TRS({5.0f, 0.5f, -7.0f}, Quaternion::Euler(33.0f, -120.0f, 10.0f), {1.5f, 2.0f, 0.25f});
    const Matrix4x4 inv = trs.inverse();
    EXPECT_TRUE(NearMatrix(trs * inv, Matrix4x4::identity));
    EXPECT_TRUE(NearMatrix(inv * trs, Matrix4x4::identity));
    const Vector3 p{0.3f, -4.0f, 9.0f};
    EXPECT_TRUE(Near(inv.MultiplyPoint3x4(trs.MultiplyPoint3x4(p)), p, 1e-4f));

    const Matrix4x4 proj = Matrix4x4::Perspective(60.0f, 16.0f / 9.0f, 0.3f, 1000.0f);
    EXPECT_TRUE(NearMatrix(proj * proj.inverse(), Matrix4x4::identity, 1e-4f));
    EXPECT_EQ(Matrix4x4::Scale({1.0f, 0.0f, 1.0f}).inverse(), Matrix4x4::zero);  // singular
}

TEST(Matrix4x4Test, ProductAppliesRightOperandFirst)
{
    const Matrix4x4 t = Matrix4x4::Translate({10.0f, 0.0f, 0.0f});
    const Matrix4x4 s = Matrix4x4::Scale({2.0f, 2.0f, 2.0f});
    EXPECT_EQ((t * s).MultiplyPoint({1.0f, 1.0f, 1.0f}), Vector3(12.0f, 2.0f, 2.0f));
    EXPECT_EQ((s * t).MultiplyPoint({1.0f, 1.0f, 1.0f}), Vector3(22.0f, 2.0f, 2.0f));
    EXPECT_EQ(t * Vector4(1.0f, 1.0f, 1.0f, 1.0f), Vector4(11.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(t * Vector4(1.0f, 1.0f, 1.0f, 0.0f), Vector4(1.0f, 1.0f, 1.0f, 0.0f));
}

TEST(Matrix4x4Test, PerspectiveProjectsKnownPoints)
{
    // 90 degrees vertical, twice as wide as high: at depth z the frustum spans |y| <= z, |x| <= 2z.
    const Matrix4x4 p = Matrix4x4::Perspective(90.0f, 2.0f, 1.0f, 101.0f);
    struct Case
    {
        Vector3 view;
        Vector3 ndc;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}},         // centre of the near plane
        {{0.0f, 0.0f, 101.0f}, {0.0f, 0.0f, 1.0f}},        // centre of the far plane
        {{2.0f, 1.0f, 1.0f}, {1.0f, 1.0f, -1.0f}},         // top-right corner of the near plane
        {{-20.0f, -5.0f, 10.0f}, {-1.0f, -0.5f, 0.818f}},  // (1.02 * 10 - 2.02) / 10
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(Near(p.MultiplyPoint(c.view), c.ndc, 1e-5f)) << c.view;
    }
    // Clip w is the view depth; points behind the camera get a negative w.
    EXPECT_FLOAT_EQ((p * Vector4(0.0f, 0.0f, 10.0f, 1.0f)).w, 10.0f);
    EXPECT_LT((p * Vector4(0.0f, 0.0f, -5.0f, 1.0f)).w, 0.0f);
}

TEST(Matrix4x4Test, OrthoMapsTheBoxOntoTheCube)
{
    const Matrix4x4 o = Matrix4x4::Ortho(-4.0f, 4.0f, -2.0f, 6.0f, 1.0f, 11.0f);
    EXPECT_TRUE(Near(o.MultiplyPoint({-4.0f, -2.0f, 1.0f}), {-1.0f, -1.0f, -1.0f}));
    EXPECT_TRUE(Near(o.MultiplyPoint({4.0f, 6.0f, 11.0f}), {1.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(Near(o.MultiplyPoint({0.0f, 2.0f, 6.0f}), {0.0f, 0.0f, 0.0f}));
}

TEST(Matrix4x4Test, ViewMatricesPutTheTargetStraightAhead)
{
    // A camera ten units behind the origin sees it ten units ahead.
    const Matrix4x4 back = Matrix4x4::ViewMatrix({0.0f, 0.0f, -10.0f}, Quaternion::identity);
    EXPECT_TRUE(Near(back.MultiplyPoint3x4(Vector3::zero), {0.0f, 0.0f, 10.0f}));
    // Turned to face +x, a point to the world's right is straight ahead.
    const Matrix4x4 turned = Matrix4x4::ViewMatrix(Vector3::zero, Quaternion::Euler(0.0f, 90.0f, 0.0f));
    EXPECT_TRUE(Near(turned.MultiplyPoint3x4({5.0f, 0.0f, 0.0f}), {0.0f, 0.0f, 5.0f}, 1e-5f));
    EXPECT_TRUE(Near(turned.MultiplyPoint3x4({0.0f, 0.0f, 5.0f}), {-5.0f, 0.0f, 0.0f}, 1e-5f));

    // Looking down at the origin from above and behind: the origin projects to the screen centre.
    const Vector3 eye{0.0f, 8.0f, -6.0f};
    const Matrix4x4 view = Matrix4x4::LookAtView(eye, Vector3::zero);
    EXPECT_TRUE(Near(view.MultiplyPoint3x4(Vector3::zero), {0.0f, 0.0f, 10.0f}, 1e-5f));
    EXPECT_TRUE(NearMatrix(view, Matrix4x4::LookAt(eye, Vector3::zero).inverse()));
    const Matrix4x4 viewProj = Matrix4x4::Perspective(60.0f, 0.5625f, 0.3f, 100.0f) * view;
    const Vector3 ndc = viewProj.MultiplyPoint(Vector3::zero);
    EXPECT_NEAR(ndc.x, 0.0f, 1e-5f);
    EXPECT_NEAR(ndc.y, 0.0f, 1e-5f);
    // A point above the target appears in the upper half of the screen, one to the right on the right.
    EXPECT_GT(viewProj.MultiplyPoint({0.0f, 1.0f, 0.0f}).y, 0.0f);
    EXPECT_GT(viewProj.MultiplyPoint({1.0f, 0.0f, 0.0f}).x, 0.0f);
}

}  // namespace
}  // namespace engine
