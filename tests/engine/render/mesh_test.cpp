/*
 * Checks the built-in primitive meshes for size, unit normals, valid indices and a winding that
 * agrees with the normals. One parameterised test runs over a table of shapes, so a new primitive
 * needs just a new row; separate tests cover the sphere's exact normals and the lookup by name.
 * The mesh comes back through a shared pointer, and equal pointers are the proof that repeated
 * lookups give the same object.
 */
#include "engine/render/mesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using engine::Mesh;
using engine::PrimitiveType;
using engine::Vector3;

// One expected shape. The name is both the lookup key and the suffix of the generated test name,
// so it has to be unique and made of characters GoogleTest accepts there.
struct PrimitiveCase
{
    PrimitiveType type;
    const char* name;
    int vertices;   // -1: not fixed by the shape
    int triangles;  // -1: not fixed by the shape
    Vector3 minCorner, maxCorner;
};

// The cube has 6 faces * 4 corners = 24 vertices, since corners are not shared between faces with
// different normals, and 6 * 2 = 12 triangles. The plane is a grid of 11 * 11 = 121 vertices and
// 10 * 10 * 2 = 200 triangles.
const PrimitiveCase CASES[] = {
    {PrimitiveType::Cube, "box", 24, 12, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {PrimitiveType::Quad, "quad", 4, 2, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
    {PrimitiveType::Plane, "plane", 121, 200, {-5, 0, -5}, {5, 0, 5}},
    {PrimitiveType::Sphere, "sphere", -1, -1, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {PrimitiveType::Capsule, "capsule", -1, -1, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
    {PrimitiveType::Cylinder, "cylinder", -1, -1, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
};

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase>
{
};

TEST_P(PrimitiveTest, ShapeNormalsAndWindingAreConsistent)
{
    const PrimitiveCase& c = GetParam();
    const auto mesh = Mesh::FindPrimitive(c.name);
    ASSERT_NE(mesh, nullptr);
    if (c.vertices >= 0)
    {
        EXPECT_EQ(mesh->vertexCount(), c.vertices);
    }
    if (c.triangles >= 0)
    {
        EXPECT_EQ(mesh->triangleCount(), c.triangles);
    }
    ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());
    ASSERT_EQ(mesh->indices.size() % 3, 0u);
    ASSERT_GT(mesh->triangleCount(), 0);

    // Starting from opposite infinities lets the first vertex set both corners. The bounds must
    // match the table exactly, so a mesh that is too small fails just like one that is too large.
    Vector3 lo = Vector3::positiveInfinity, hi = Vector3::negativeInfinity;
    for (size_t i = 0; i < mesh->vertices.size(); ++i)
    {
        lo = Vector3::Min(lo, mesh->vertices[i]);
        hi = Vector3::Max(hi, mesh->vertices[i]);
        EXPECT_NEAR(mesh->normals[i].magnitude(), 1.0f, 1e-4f) << c.name << " vertex " << i;
    }
    EXPECT_LT(Vector3::Distance(lo, c.minCorner), 1e-4f) << c.name << " " << lo;
    EXPECT_LT(Vector3::Distance(hi, c.maxCorner), 1e-4f) << c.name << " " << hi;

    int facingTriangles = 0;
    for (size_t t = 0; t < mesh->indices.size(); t += 3)
    {
        const uint32_t ia = mesh->indices[t], ib = mesh->indices[t + 1], ic = mesh->indices[t + 2];
        // Fatal checks, because the indices are used to read the vertex and normal arrays right
        // after.
        ASSERT_LT(ia, mesh->vertices.size());
        ASSERT_LT(ib, mesh->vertices.size());
        ASSERT_LT(ic, mesh->vertices.size());
        const Vector3 a = mesh->vertices[ia], b = mesh->vertices[ib], cc = mesh->vertices[ic];
        // The cross product points to the side given by the index order. A positive dot product
        // with the summed vertex normals means that side is the outer one; swapping two indices
        // would flip the sign.
        const Vector3 faceNormal = Vector3::Cross(b - a, cc - a);
        // Triangles that collapse at a pole have no direction to check.
        if (faceNormal.magnitude() < 1e-7f)
            continue;
        const Vector3 vertexNormal = mesh->normals[ia] + mesh->normals[ib] + mesh->normals[ic];
        EXPECT_GT(Vector3::Dot(faceNormal, vertexNormal), 0.0f) << c.name << " triangle " << t / 3;
        ++facingTriangles;
    }
    // Guards the skip above: a mesh of mostly collapsed triangles would otherwise pass with hardly
    // a triangle checked.
    EXPECT_GT(facingTriangles, mesh->triangleCount() / 2);
}

INSTANTIATE_TEST_SUITE_P(Primitives, PrimitiveTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<PrimitiveCase>& p)
                         { return std::string(p.param.name); });

TEST(MeshTest, SphereNormalsPointAwayFromTheCentre)
{
    const auto sphere = Mesh::GetPrimitive(PrimitiveType::Sphere);
    for (size_t i = 0; i < sphere->vertices.size(); ++i)
    {
        // The sphere is centred on the origin with radius 0.5, so the normalised position of a
        // vertex is also its expected normal.
        EXPECT_NEAR(sphere->vertices[i].magnitude(), 0.5f, 1e-4f);
        EXPECT_LT(Vector3::Distance(sphere->normals[i], Vector3::Normalize(sphere->vertices[i])), 1e-4f);
    }
}

TEST(MeshTest, PrimitivesAreFoundByNameAndShared)
{
    // Names ignore case, and "cube" and "box" are two names for one mesh. Unknown and empty names
    // give null.
    EXPECT_EQ(Mesh::FindPrimitive("Cube"), Mesh::FindPrimitive("box"));
    EXPECT_EQ(Mesh::FindPrimitive("SPHERE"), Mesh::GetPrimitive(PrimitiveType::Sphere));
    EXPECT_EQ(Mesh::FindPrimitive("teapot"), nullptr);
    EXPECT_EQ(Mesh::FindPrimitive(""), nullptr);
}
}  // namespace
