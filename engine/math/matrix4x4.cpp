/*
 * Builds, combines, inverts and takes apart 4x4 transforms stored column by column. TRS starts
 * from the matrix Rotate makes, LookAt goes through TRS, and LookAtView goes through ViewMatrix,
 * so one rotation formula serves them all. A vertex normally passes through projection * view *
 * object matrix, and MultiplyPoint then does the divide by w. Matrix results are returned as new
 * values and the operands stay unchanged.
 */
#include "engine/math/matrix4x4.h"

#include <cmath>
#include <ostream>

namespace engine
{

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const
{
    Vector3 r{m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
              m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // Affine matrices give w == 1 and need no divide. At w == 0 the undivided sums are returned
    // instead of infinities.
    if (w != 0.0f && w != 1.0f)
    {
        r /= w;
    }
    return r;
}

// Divides the matrix of signed 3x3 minors (the adjugate) by the determinant. It handles
// projections and shear too; for an unscaled camera pose ViewMatrix gets the inverse far more
// cheaply.
Matrix4x4 Matrix4x4::inverse() const
{
    // Cofactor expansion in double: projection matrices mix 1e-3 and 1e3 scales, and float
    // cofactors lose most of their digits there.
    double a[16];
    for (int i = 0; i < 16; ++i)
    {
        a[i] = m[i];
    }
    double inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Column 0 of the input times row 0 of the adjugate (inv[0], inv[4], inv[8], inv[12]) is the
    // determinant, so the minors above are reused.
    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The test is for exact zero, not a tolerance: a uniform scale of 1e-5 has determinant 1e-15
    // and must still invert. isfinite also catches NaN or infinite input.
    if (det == 0.0 || !std::isfinite(det))
    {
        return zero;
    }
    Matrix4x4 r;
    for (int i = 0; i < 16; ++i)
    {
        r.m[i] = static_cast<float>(inv[i] / det);
    }
    return r;
}

// Swaps all four rows and columns, so a translation ends up in the bottom row. The result is
// therefore an inverse only for a pure rotation.
Matrix4x4 Matrix4x4::transpose() const
{
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
    {
        for (int col = 0; col < 4; ++col)
        {
            r(row, col) = (*this)(col, row);
        }
    }
    return r;
}

float Matrix4x4::determinant() const
{
    const Matrix4x4& a = *this;
    // Laplace expansion along the first row using 2x2 minors of the bottom two rows.
    const float s0 = a(2, 0) * a(3, 1) - a(2, 1) * a(3, 0);
    // s0 to s5 cover the column pairs 01, 02, 03, 12, 13 and 23 in that order.
    const float s1 = a(2, 0) * a(3, 2) - a(2, 2) * a(3, 0);
    const float s2 = a(2, 0) * a(3, 3) - a(2, 3) * a(3, 0);
    const float s3 = a(2, 1) * a(3, 2) - a(2, 2) * a(3, 1);
    const float s4 = a(2, 1) * a(3, 3) - a(2, 3) * a(3, 1);
    const float s5 = a(2, 2) * a(3, 3) - a(2, 3) * a(3, 2);
    // c0 to c3 are the 3x3 minors left after dropping row 0 and the column of that number; their
    // signs alternate in the final sum.
    const float c0 = a(1, 1) * s5 - a(1, 2) * s4 + a(1, 3) * s3;
    const float c1 = a(1, 0) * s5 - a(1, 2) * s2 + a(1, 3) * s1;
    const float c2 = a(1, 0) * s4 - a(1, 1) * s2 + a(1, 3) * s0;
    const float c3 = a(1, 0) * s3 - a(1, 1) * s1 + a(1, 2) * s0;
    return a(0, 0) * c0 - a(0, 1) * c1 + a(0, 2) * c2 - a(0, 3) * c3;
}

// Exact comparison, unlike operator==: a matrix with rounding noise can equal identity there and
// still fail here.
bool Matrix4x4::isIdentity() const
{
    for (int i = 0; i < 16; ++i)
    {
        if (m[i] != identity.m[i])
        {
            return false;
        }
    }
    return true;
}

Quaternion Matrix4x4::rotation() const
{
    // Column 0 is never read, so a negative x scale leaves no trace in the result.
    const Vector3 up{m[4], m[5], m[6]};
    const Vector3 forward{m[8], m[9], m[10]};
    // LookRotation re-orthogonalises, so leftover scale or rounding in the columns is harmless.
    return Quaternion::LookRotation(forward, up);
}

// Lengths lose the sign: a scale of (-2, 3, 1) reads back as (2, 3, 1).
Vector3 Matrix4x4::lossyScale() const
{
    return {Vector3{m[0], m[1], m[2]}.magnitude(), Vector3{m[4], m[5], m[6]}.magnitude(),
            Vector3{m[8], m[9], m[10]}.magnitude()};
}

Matrix4x4 Matrix4x4::TRS(Vector3 pos, Quaternion rot, Vector3 scale)
{
    Matrix4x4 r = Rotate(rot);
    for (int row = 0; row < 3; ++row)
    {
        // Scaling the columns, not the rows, makes the scale act before the rotation. With pos
        // (10, 0, 0), 90 degrees about y and scale (2, 1, 1), the point (1, 0, 0) goes to (2, 0,
        // 0), then (0, 0, -2), then (10, 0, -2).
        r(row, 0) *= scale.x;
        r(row, 1) *= scale.y;
        r(row, 2) *= scale.z;
    }
    r.m[12] = pos.x;
    r.m[13] = pos.y;
    r.m[14] = pos.z;
    return r;
}

Matrix4x4 Matrix4x4::Translate(Vector3 offset)
{
    Matrix4x4 r;
    r.m[12] = offset.x;
    r.m[13] = offset.y;
    r.m[14] = offset.z;
    return r;
}

// Needs a unit quaternion; other lengths distort the axes. Every term is a product of two
// components, so q and -q give the same matrix.
Matrix4x4 Matrix4x4::Rotate(Quaternion q)
{
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 r;
    r(0, 0) = 1.0f - 2.0f * (yy + zz);
    r(0, 1) = 2.0f * (xy - wz);
    r(0, 2) = 2.0f * (xz + wy);
    r(1, 0) = 2.0f * (xy + wz);
    r(1, 1) = 1.0f - 2.0f * (xx + zz);
    r(1, 2) = 2.0f * (yz - wx);
    r(2, 0) = 2.0f * (xz - wy);
    r(2, 1) = 2.0f * (yz + wx);
    r(2, 2) = 1.0f - 2.0f * (xx + yy);
    return r;
}

Matrix4x4 Matrix4x4::Scale(Vector3 s)
{
    Matrix4x4 r;
    r(0, 0) = s.x;
    r(1, 1) = s.y;
    r(2, 2) = s.z;
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovDegrees, float aspect, float zNear, float zFar)
{
    // Cotangent of half the field of view: at 90 degrees f is 1, so the top edge of the view is
    // where y == z.
    const float f = 1.0f / std::tan(fovDegrees * Mathf::Deg2Rad * 0.5f);
    const float range = zFar - zNear;
    // Starting from zero rather than the default identity keeps (3, 3) at 0, so that w is z alone.
    Matrix4x4 r = zero;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // Left-handed: clip w = +z, and z = near / far land on -1 / +1 after the divide.
    r(2, 2) = (zFar + zNear) / range;
    // With near 1 and far 3 the two terms are 2 and -3: z = 1 gives -1 / 1 = -1, z = 3 gives 3 / 3
    // = 1, and z = 2 gives 1 / 2, so depth is not linear. zNear and zFar must differ.
    r(2, 3) = -2.0f * zFar * zNear / range;
    r(3, 2) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    // The identity's bottom row stays, so w remains 1 and depth is linear. Opposite bounds must
    // differ. For left 0 and right 800, x is scaled by 0.0025 and shifted by -1, taking 0 to -1
    // and 800 to 1.
    Matrix4x4 r;
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = 2.0f / (zFar - zNear);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

Matrix4x4 Matrix4x4::LookAt(Vector3 from, Vector3 to, Vector3 up)
{
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one);
}

Matrix4x4 Matrix4x4::ViewMatrix(Vector3 position, Quaternion rotation)
{
    // Inverse of a rigid transform: transpose the rotation, rotate the negated translation.
    Matrix4x4 r = Rotate(rotation).transpose();
    // The offset must be turned into camera axes, as r acts before its own translation is added.
    // An unrotated camera at (0, 0, -10) gets t = (0, 0, 10), which puts the world origin 10 units
    // ahead.
    const Vector3 t = r.MultiplyVector(-position);
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Matrix4x4 Matrix4x4::LookAtView(Vector3 eye, Vector3 target, Vector3 up)
{
    return ViewMatrix(eye, Quaternion::LookRotation(target - eye, up));
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b)
{
    Matrix4x4 r;
    for (int col = 0; col < 4; ++col)
    {
        for (int row = 0; row < 4; ++row)
        {
            // Column col of the product is a applied to column col of b, which is why b acts
            // first.
            r.m[col * 4 + row] = a.m[row] * b.m[col * 4] + a.m[4 + row] * b.m[col * 4 + 1] +
                                 a.m[8 + row] * b.m[col * 4 + 2] + a.m[12 + row] * b.m[col * 4 + 3];
        }
    }
    return r;
}

// Being tolerant, this equality is not transitive: small differences can add up along a chain of
// equal matrices.
bool operator==(const Matrix4x4& a, const Matrix4x4& b)
{
    for (int i = 0; i < 4; ++i)
    {
        if (a.GetColumn(i) != b.GetColumn(i))
        {
            return false;
        }
    }
    return true;
}

std::ostream& operator<<(std::ostream& os, const Matrix4x4& mat)
{
    for (int row = 0; row < 4; ++row)
    {
        // Prints in reading order, row by row, although storage runs by column; no newline follows
        // the closing bracket.
        os << (row == 0 ? "[" : " ") << mat(row, 0) << ", " << mat(row, 1) << ", " << mat(row, 2) << ", "
           << mat(row, 3) << (row == 3 ? "]" : "\n");
    }
    return os;
}

}  // namespace engine
