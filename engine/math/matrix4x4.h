#pragma once

// 4x4 float matrix, column-major: element (row, col) is m[col * 4 + row], so the array can be
// handed to OpenGL as is (no transpose). Matrices act on column vectors: M * v, and A * B
// applies B first.
//
// Projection convention (differs from the script API on purpose): view space is the engine's
// own left-handed space with the camera looking down +z, y up, x right. So the view matrix is
// simply the inverse of the camera's TRS (see ViewMatrix), with no z flip, and Perspective and
// Ortho map view z = near to NDC z = -1 and z = far to +1 (OpenGL clip space, w = view z for
// perspective). A point straight ahead of the camera lands at NDC (0, 0).
//
// A default-constructed Matrix4x4 is the identity (the script API's default is zero).

#include <iosfwd>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine
{

// A 4x4 matrix of floats; plain value type.
struct Matrix4x4
{
    // Column-major storage: (row, col) at m[col * 4 + row].
    float m[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                   0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    constexpr Matrix4x4() = default;
    // From four columns.
    constexpr Matrix4x4(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3)
        : m{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w}
    {
    }

    // The identity matrix.
    static const Matrix4x4 identity;
    // All zeros (also what inverse() returns for a singular matrix).
    static const Matrix4x4 zero;

    // Element at (row, col), both 0..3.
    constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }
    // Element at (row, col), both 0..3.
    constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }

    // Column i (0..3); column 3 of an affine matrix is the translation.
    constexpr Vector4 GetColumn(int i) const { return {m[i * 4], m[i * 4 + 1], m[i * 4 + 2], m[i * 4 + 3]}; }
    // Row i (0..3).
    constexpr Vector4 GetRow(int i) const { return {m[i], m[4 + i], m[8 + i], m[12 + i]}; }
    // Replaces column i.
    constexpr void SetColumn(int i, Vector4 c)
    {
        m[i * 4] = c.x;
        m[i * 4 + 1] = c.y;
        m[i * 4 + 2] = c.z;
        m[i * 4 + 3] = c.w;
    }
    // Replaces row i.
    constexpr void SetRow(int i, Vector4 r)
    {
        m[i] = r.x;
        m[4 + i] = r.y;
        m[8 + i] = r.z;
        m[12 + i] = r.w;
    }
    // Translation part (column 3) of an affine matrix.
    constexpr Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }

    // Transforms a point with the projective divide by w (skipped when w is 0).
    Vector3 MultiplyPoint(Vector3 p) const;
    // Transforms a point by the affine part only (w taken as 1, no divide); the fast path for
    // TRS matrices.
    constexpr Vector3 MultiplyPoint3x4(Vector3 p) const
    {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Transforms a direction (w = 0: the translation is ignored).
    constexpr Vector3 MultiplyVector(Vector3 v) const
    {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }

    // General inverse; zero when the matrix is singular.
    Matrix4x4 inverse() const;
    // Transposed copy.
    Matrix4x4 transpose() const;
    // Determinant.
    float determinant() const;
    // True when exactly the identity.
    bool isIdentity() const;
    // Rotation of a TRS matrix (scale divided out of the 3x3 part; assumes no shear).
    Quaternion rotation() const;
    // Scale of a TRS matrix: the lengths of the first three columns (always positive).
    Vector3 lossyScale() const;

    // Translation, then rotation, then scale as one matrix: M * p = pos + rot * (scale * p).
    static Matrix4x4 TRS(Vector3 pos, Quaternion rot, Vector3 scale);
    // Pure translation.
    static Matrix4x4 Translate(Vector3 offset);
    // Pure rotation.
    static Matrix4x4 Rotate(Quaternion q);
    // Pure scale.
    static Matrix4x4 Scale(Vector3 s);
    // Perspective projection for the +z-looking view space above. fovDegrees is the full
    // vertical field of view; aspect is width / height.
    static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);
    // Orthographic projection of the box [left, right] x [bottom, top] x [zNear, zFar] of view
    // space onto the NDC cube (z = zNear -> -1, z = zFar -> +1).
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // The object-to-world matrix of an object at from looking towards to with the given up, as
    // in the script API: TRS(from, LookRotation(to - from, up), one). Not a view matrix.
    static Matrix4x4 LookAt(Vector3 from, Vector3 to, Vector3 up = Vector3::up);
    // World-to-view matrix of a camera at position with rotation: the inverse of TRS(position,
    // rotation, one). Combine as Perspective(...) * ViewMatrix(...).
    static Matrix4x4 ViewMatrix(Vector3 position, Quaternion rotation);
    // World-to-view matrix of a camera at eye looking towards target.
    static Matrix4x4 LookAtView(Vector3 eye, Vector3 target, Vector3 up = Vector3::up);
};

inline constexpr Matrix4x4 Matrix4x4::identity{};
inline constexpr Matrix4x4 Matrix4x4::zero{Vector4::zero, Vector4::zero, Vector4::zero, Vector4::zero};

// Matrix product: (a * b) * v == a * (b * v).
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
// Matrix times column vector.
constexpr Vector4 operator*(const Matrix4x4& a, Vector4 v)
{
    return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
            a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
            a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
            a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w};
}
// Approximate: every column equal as a Vector4 (squared distance below 1e-10).
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b)
{
    return !(a == b);
}

// Writes the four rows, one per line, for logs and test failure messages.
std::ostream& operator<<(std::ostream& os, const Matrix4x4& mat);

}  // namespace engine
