#include "engine/render/mesh.h"

#include <array>
#include <cctype>
#include <cmath>

#include "engine/math/mathf.h"

namespace engine
{
namespace
{
constexpr int SEGMENTS = 24;  // around the y axis
constexpr int RINGS = 16;     // pole to pole on a sphere

void AddQuad(Mesh& m, Vector3 centre, Vector3 u, Vector3 v, Vector3 normal)
{
    // Corners centre -u -v, +u -v, +u +v, -u +v; the winding is chosen so that the triangles
    // face along `normal` whatever the handedness of u and v.
    const auto base = static_cast<uint32_t>(m.vertices.size());
    const Vector3 corners[4] = {centre - u - v, centre + u - v, centre + u + v, centre - u + v};
    for (const Vector3& c : corners)
    {
        m.vertices.push_back(c);
        m.normals.push_back(normal);
    }
    const bool alongNormal = Vector3::Dot(Vector3::Cross(u, v), normal) > 0.0f;
    const std::array<uint32_t, 6> ccw = {0, 1, 2, 0, 2, 3};
    const std::array<uint32_t, 6> cw = {0, 2, 1, 0, 3, 2};
    for (uint32_t i : alongNormal ? ccw : cw)
        m.indices.push_back(base + i);
}

Mesh Box()
{
    Mesh m;
    const float h = 0.5f;
    const Vector3 axes[3] = {Vector3::right, Vector3::up, Vector3::forward};
    for (int a = 0; a < 3; ++a)
        for (float sign : {1.0f, -1.0f})
        {
            const Vector3 n = axes[a] * sign;
            const Vector3 u = axes[(a + 1) % 3] * h;
            const Vector3 v = axes[(a + 2) % 3] * h;
            AddQuad(m, n * h, u, v, n);
        }
    return m;
}

// A grid of (rows + 1) x (SEGMENTS + 1) vertices swept around the y axis, from a profile of
// (radius, y, normal radial part, normal y part) per row; the seam column is duplicated so that
// the grid stays regular. Quads wind outward.
struct ProfilePoint
{
    float radius, y, nr, ny;
};

void AddLathe(Mesh& m, const std::vector<ProfilePoint>& profile)
{
    const auto base = static_cast<uint32_t>(m.vertices.size());
    const int rows = static_cast<int>(profile.size());
    for (const ProfilePoint& p : profile)
        for (int s = 0; s <= SEGMENTS; ++s)
        {
            const float a = static_cast<float>(s) / SEGMENTS * 2.0f * Mathf::PI;
            const float cx = std::cos(a);
            const float sz = std::sin(a);
            m.vertices.push_back({p.radius * cx, p.y, p.radius * sz});
            m.normals.push_back(Vector3::Normalize({p.nr * cx, p.ny, p.nr * sz}));
        }
    const auto cols = static_cast<uint32_t>(SEGMENTS + 1);
    for (int r = 0; r + 1 < rows; ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(SEGMENTS); ++s)
        {
            const uint32_t i0 = base + static_cast<uint32_t>(r) * cols + s;  // lower row
            const uint32_t i1 = i0 + 1;
            const uint32_t i2 = i0 + cols;  // upper row
            const uint32_t i3 = i2 + 1;
            // Profiles run bottom to top and the angle turns from +x towards +z, so
            // (i1 - i0) x (i2 - i0) points outward for the order (i0, i2, i1).
            for (uint32_t i : {i0, i2, i1, i1, i2, i3})
                m.indices.push_back(i);
        }
}

// Hemisphere rows of a sphere of `radius` centred at height `centreY`, from the pole or the
// equator; `from` and `to` are latitudes in radians (-pi/2 is the bottom pole).
void AppendCap(std::vector<ProfilePoint>& profile, float radius, float centreY, float from, float to,
               int rows)
{
    for (int i = 0; i <= rows; ++i)
    {
        const float lat = from + (to - from) * static_cast<float>(i) / static_cast<float>(rows);
        const float c = std::cos(lat);
        const float s = std::sin(lat);
        profile.push_back({radius * c, centreY + radius * s, c, s});
    }
}

void AddDisc(Mesh& m, float y, float radius, bool up)
{
    const auto centre = static_cast<uint32_t>(m.vertices.size());
    const Vector3 n = up ? Vector3::up : Vector3::down;
    m.vertices.push_back({0.0f, y, 0.0f});
    m.normals.push_back(n);
    for (int s = 0; s <= SEGMENTS; ++s)
    {
        const float a = static_cast<float>(s) / SEGMENTS * 2.0f * Mathf::PI;
        m.vertices.push_back({radius * std::cos(a), y, radius * std::sin(a)});
        m.normals.push_back(n);
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(SEGMENTS); ++s)
    {
        const uint32_t a = centre + 1 + s;
        const uint32_t b = a + 1;
        // The angle turns from +x towards +z: (a - c) x (b - c) points down, so the top disc
        // takes (c, b, a).
        if (up)
            for (uint32_t i : {centre, b, a})
                m.indices.push_back(i);
        else
            for (uint32_t i : {centre, a, b})
                m.indices.push_back(i);
    }
}

Mesh Sphere()
{
    Mesh m;
    std::vector<ProfilePoint> profile;
    AppendCap(profile, 0.5f, 0.0f, -Mathf::PI * 0.5f, Mathf::PI * 0.5f, RINGS);
    AddLathe(m, profile);
    return m;
}

Mesh Capsule()
{
    Mesh m;
    std::vector<ProfilePoint> profile;
    AppendCap(profile, 0.5f, -0.5f, -Mathf::PI * 0.5f, 0.0f, RINGS / 2);
    AppendCap(profile, 0.5f, 0.5f, 0.0f, Mathf::PI * 0.5f, RINGS / 2);
    AddLathe(m, profile);
    return m;
}

Mesh Cylinder()
{
    Mesh m;
    AddLathe(m, {{0.5f, -1.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 1.0f, 0.0f}});
    AddDisc(m, 1.0f, 0.5f, true);
    AddDisc(m, -1.0f, 0.5f, false);
    return m;
}

Mesh Plane()
{
    // 10 x 10 cells, as scripts expect of the built-in plane.
    Mesh m;
    constexpr int CELLS = 10;
    for (int z = 0; z <= CELLS; ++z)
        for (int x = 0; x <= CELLS; ++x)
        {
            m.vertices.push_back({static_cast<float>(x) - 5.0f, 0.0f, static_cast<float>(z) - 5.0f});
            m.normals.push_back(Vector3::up);
        }
    for (uint32_t z = 0; z < CELLS; ++z)
        for (uint32_t x = 0; x < CELLS; ++x)
        {
            const uint32_t i0 = z * (CELLS + 1) + x;
            const uint32_t i1 = i0 + 1;
            const uint32_t i2 = i0 + CELLS + 1;
            const uint32_t i3 = i2 + 1;
            // (i2 - i0) x (i1 - i0) = +z x +x = +y.
            for (uint32_t i : {i0, i2, i1, i1, i2, i3})
                m.indices.push_back(i);
        }
    return m;
}

Mesh Quad()
{
    Mesh m;
    AddQuad(m, Vector3::zero, Vector3::right * 0.5f, Vector3::up * 0.5f, Vector3::back);
    return m;
}

const char* PrimitiveName(PrimitiveType type)
{
    switch (type)
    {
        case PrimitiveType::Sphere:
            return "Sphere";
        case PrimitiveType::Capsule:
            return "Capsule";
        case PrimitiveType::Cylinder:
            return "Cylinder";
        case PrimitiveType::Cube:
            return "Cube";
        case PrimitiveType::Plane:
            return "Plane";
        case PrimitiveType::Quad:
            return "Quad";
    }
    return "";
}
}  // namespace

Mesh Mesh::CreatePrimitive(PrimitiveType type)
{
    Mesh m;
    switch (type)
    {
        case PrimitiveType::Sphere:
            m = Sphere();
            break;
        case PrimitiveType::Capsule:
            m = Capsule();
            break;
        case PrimitiveType::Cylinder:
            m = Cylinder();
            break;
        case PrimitiveType::Cube:
            m = Box();
            break;
        case PrimitiveType::Plane:
            m = Plane();
            break;
        case PrimitiveType::Quad:
            m = Quad();
            break;
    }
    m.name = PrimitiveName(type);
    return m;
}

std::shared_ptr<const Mesh> Mesh::GetPrimitive(PrimitiveType type)
{
    // Built on first use; a function-local static is initialised once even across threads.
    static const std::array<std::shared_ptr<const Mesh>, 6> s_primitives = []
    {
        std::array<std::shared_ptr<const Mesh>, 6> all;
        for (int i = 0; i < 6; ++i)
            all[static_cast<size_t>(i)] =
                std::make_shared<const Mesh>(CreatePrimitive(static_cast<PrimitiveType>(i)));
        return all;
    }();
    return s_primitives[static_cast<size_t>(type)];
}

std::optional<PrimitiveType> Mesh::ParsePrimitive(std::string_view name)
{
    std::string lower;
    for (char c : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "box" || lower == "cube")
        return PrimitiveType::Cube;
    if (lower == "sphere")
        return PrimitiveType::Sphere;
    if (lower == "capsule")
        return PrimitiveType::Capsule;
    if (lower == "cylinder")
        return PrimitiveType::Cylinder;
    if (lower == "plane")
        return PrimitiveType::Plane;
    if (lower == "quad")
        return PrimitiveType::Quad;
    return std::nullopt;
}

std::shared_ptr<const Mesh> Mesh::FindPrimitive(std::string_view name)
{
    const auto type = ParsePrimitive(name);
    return type ? GetPrimitive(*type) : nullptr;
}

}  // namespace engine
