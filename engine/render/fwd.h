// Forward declarations of the renderer components and their assets, for headers that only name
// them.
#pragma once

namespace engine
{
class Camera;
class Material;
struct Mesh;
class MeshFilter;
class RendererComponent;
class MeshRenderer;
class SkinnedMeshRenderer;
class LineRenderer;
class SpriteRenderer;
struct RenderList;
}  // namespace engine
