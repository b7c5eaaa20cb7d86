// Triangle meshes and the built-in primitives (box, sphere, capsule, cylinder, plane, quad),
// generated procedurally with normals, in the sizes scripts expect: a unit box, a sphere of
// diameter 1, capsule and cylinder of height 2 and radius 0.5, a 10 x 10 plane facing up and a
// 1 x 1 quad in the xy plane facing -z.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector3.h"

namespace engine
{
enum class PrimitiveType
{
    Sphere,
    Capsule,
    Cylinder,
    Cube,
    Plane,
    Quad
};

// Vertices, normals and a triangle list. Triangles wind so that the cross product of
// (b - a) and (c - a) points along the outward normal.
struct Mesh
{
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;   // one per vertex, unit length
    std::vector<uint32_t> indices;  // three per triangle

    int vertexCount() const { return static_cast<int>(vertices.size()); }
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }

    // A freshly generated primitive.
    static Mesh CreatePrimitive(PrimitiveType type);
    // The shared, immutable mesh of a primitive (generated once per process; thread-safe).
    static std::shared_ptr<const Mesh> GetPrimitive(PrimitiveType type);
    // The primitive named "box"/"cube", "sphere", "capsule", "cylinder", "plane" or "quad"
    // (case-insensitive), or nullptr.
    static std::shared_ptr<const Mesh> FindPrimitive(std::string_view name);
    static std::optional<PrimitiveType> ParsePrimitive(std::string_view name);
};

}  // namespace engine
