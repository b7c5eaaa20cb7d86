// What one camera sees, as plain data for a graphics backend: meshes with their model matrices
// and colours, line ribbons already expanded to triangle strips facing the camera, and sprite
// quads. Building it touches only engine state (no graphics API), so it is tested headless.
// Missing meshes, materials and sprites are reported once per renderer as content errors and
// drawn magenta.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/rect.h"
#include "engine/math/vector3.h"
#include "engine/render/camera.h"
#include "engine/render/fwd.h"
#include "engine/render/mesh.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/fwd.h"

namespace engine
{
// The colour drawn where a mesh, material or sprite is missing.
inline constexpr Color MISSING_CONTENT_COLOR = Color::magenta;

struct MeshDraw
{
    std::shared_ptr<const Mesh> mesh;
    Matrix4x4 model;
    Color color;
};

struct LineVertex
{
    Vector3 position;
    Color color;
};

// One line as a triangle strip: vertices alternate left and right of the line.
struct LineDraw
{
    std::vector<LineVertex> strip;
};

// A line's triangle strip inside RenderList::lineVertices.
struct LineStrip
{
    size_t first = 0;
    size_t count = 0;
};

// A sprite quad: the unit quad [-0.5, 0.5]^2 of the xy plane mapped by `model`.
struct SpriteDraw
{
    Matrix4x4 model;
    Color color;
    SpriteShape shape = SpriteShape::Square;
    float ringThickness = 0.12f;  // fraction of the radius
    std::string image;            // for SpriteShape::None
    float viewDepth = 0;          // distance in front of the camera, for back-to-front order
    int sortingOrder = 0;
};

struct RenderList
{
    Matrix4x4 view;
    Matrix4x4 projection;
    Vector3 cameraPosition;
    Rect viewport{0, 0, 1, 1};  // normalised
    Color background;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    // Direction the light travels (unit), and the ambient share of the lighting.
    Vector3 lightDirection;
    float ambient = 0.45f;
    std::vector<MeshDraw> meshes;
    std::vector<LineStrip> lines;          // in draw order, each a strip of lineVertices
    std::vector<LineVertex> lineVertices;  // every line's strip, one after the other
    std::vector<SpriteDraw> sprites;       // in draw order
};

// Everything the camera would draw in its world. Cost: linear in the enabled renderers.
RenderList BuildRenderList(const Camera& camera);
// The same into `out`, whose storage is reused (a frame loop keeps one list per camera).
void BuildRenderList(const Camera& camera, RenderList& out);

// Expands a line into a ribbon facing `viewer` (world space). Empty for fewer than two points.
LineDraw BuildLineRibbon(const LineRenderer& line, const Vector3& viewer);
// The same ribbon appended to `out`; returns the number of vertices appended.
size_t AppendLineRibbon(const LineRenderer& line, const Vector3& viewer, std::vector<LineVertex>& out);

}  // namespace engine
