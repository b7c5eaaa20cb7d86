/*
 * Flattens the active renderers of a camera's world into plain draw data. BuildRenderList empties
 * the list, copies the camera's state into it, then walks the RenderRegistry and passes renderers
 * by dynamic type to AddMesh, AddSprite or AppendLineRibbon. The camera's position and view matrix
 * must be stored before that walk, because ribbons turn towards the position and sprite depths are
 * measured with the matrix. Meshes and lines stay in registry order, while sprites are sorted once
 * all are collected.
 */
#include "engine/render/render_list.h"

#include <algorithm>

#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_registry.h"
#include "engine/runtime/world.h"
#include "engine/scene/transform.h"

namespace engine
{
namespace
{
// The usual key light: pitched down 50 degrees, turned 30 degrees to the left.
const Vector3 LIGHT_DIRECTION = Quaternion::Euler(50.0f, -30.0f, 0.0f) * Vector3::forward;

Color Tint(const RendererComponent& r)
{
    return r.drawColor();
}

void AddMesh(RenderList& out, RendererComponent& renderer, std::shared_ptr<const Mesh> mesh,
             const std::string& meshName)
{
    Color color = Tint(renderer);
    // The mesh is tested first, so a renderer lacking both mesh and material reports just the
    // mesh. With only the material missing, the real mesh is kept and the colour alone changes.
    if (!mesh)
    {
        renderer.ReportContentErrorOnce("unknown mesh '" + meshName + "' (drawn as a magenta box)");
        mesh = Mesh::GetPrimitive(PrimitiveType::Cube);
        color = MISSING_CONTENT_COLOR;
    }
    else if (!renderer.sharedMaterial())
    {
        renderer.ReportContentErrorOnce("renderer has no material (drawn magenta)");
        color = MISSING_CONTENT_COLOR;
    }
    out.meshes.push_back({std::move(mesh), renderer.transform().localToWorldMatrix(), color});
}

void AddSprite(RenderList& out, SpriteRenderer& sprite, const Matrix4x4& view)
{
    SpriteDraw draw;
    draw.shape = sprite.builtinShape();
    draw.color = sprite.color() * sprite.drawColor();
    draw.ringThickness = sprite.ringThickness();
    draw.sortingOrder = sprite.sortingOrder();
    if (draw.shape == SpriteShape::None)
    {
        // Image sprites have no source yet: show the quad so the object is not lost.
        sprite.ReportContentErrorOnce("unknown sprite '" + sprite.sprite() + "' (drawn as a magenta square)");
        draw.shape = SpriteShape::Square;
        draw.color = MISSING_CONTENT_COLOR;
    }
    const Vector2 size = sprite.size();
    // A flip is a negative scale, which mirrors the quad about its centre: size (2, 1) with flipX
    // gives (-2, 1, 1).
    const Vector3 scale{size.x * (sprite.flipX() ? -1.0f : 1.0f), size.y * (sprite.flipY() ? -1.0f : 1.0f),
                        1.0f};
    Matrix4x4 local = Matrix4x4::Scale(scale);
    // Euler(90, 0, 0) turns the quad's -forward normal to up, laying it in the xz plane.
    if (sprite.facing() == SpriteFacing::Up)
        local = Matrix4x4::Rotate(Quaternion::Euler(90.0f, 0.0f, 0.0f)) * local;
    // The rightmost matrix acts first: size and flip apply in the quad's own plane, then the
    // optional turn to the ground, then the transform. Swapping the factors would scale a ground
    // sprite along the wrong axes.
    draw.model = sprite.transform().localToWorldMatrix() * local;
    // Depth is taken at the quad's centre, so a large tilted sprite still sorts as a single point.
    draw.viewDepth = view.MultiplyPoint3x4(draw.model.GetPosition()).z;
    out.sprites.push_back(std::move(draw));
}
}  // namespace

LineDraw BuildLineRibbon(const LineRenderer& line, const Vector3& viewer)
{
    LineDraw out;
    AppendLineRibbon(line, viewer, out.strip);
    return out;
}

size_t AppendLineRibbon(const LineRenderer& line, const Vector3& viewer, std::vector<LineVertex>& out)
{
    std::vector<Vector3> points = line.WorldPositions();
    // Closing the loop repeats the first point, so a square of 4 points becomes 5 and yields 10
    // vertices. Two points are left open, since closing them would only retrace the same segment.
    if (line.loop() && points.size() > 2)
        points.push_back(points.front());
    const size_t n = points.size();
    if (n < 2)
        return 0;

    // Width and colour follow the normalised distance along the line, not the point index.
    std::vector<float> along(n, 0.0f);
    // Running length up to each point: points at x = 0, 1 and 4 give 0, 1, 4, and so t = 0, 0.25,
    // 1 below.
    for (size_t i = 1; i < n; ++i)
        along[i] = along[i - 1] + Vector3::Distance(points[i - 1], points[i]);
    const float total = along.back();

    out.reserve(out.size() + n * 2);
    for (size_t i = 0; i < n; ++i)
    {
        // When all points coincide the length is zero, and the index spreads t over 0 to 1
        // instead. The early return for n < 2 keeps n - 1 from being zero.
        const float t = total > 0.0f ? along[i] / total : static_cast<float>(i) / static_cast<float>(n - 1);
        // Inner points take their direction from both neighbours, which smooths corners; the two
        // ends clamp to themselves and use their single segment.
        const Vector3 prev = points[i == 0 ? 0 : i - 1];
        const Vector3 next = points[i + 1 < n ? i + 1 : n - 1];
        Vector3 tangent = Vector3::Normalize(next - prev);
        if (tangent == Vector3::zero)
            tangent = Vector3::forward;
        // The cross product is perpendicular to both the line and the direction to the viewer, so
        // widening along it turns the ribbon's flat side to the viewer.
        Vector3 side = Vector3::Normalize(Vector3::Cross(tangent, viewer - points[i]));
        // Looking straight along the line: any side will do, prefer one in the ground plane.
        if (side == Vector3::zero)
            side = Vector3::Normalize(Vector3::Cross(tangent, Vector3::up));
        if (side == Vector3::zero)
            side = Vector3::right;
        const float half = line.WidthAt(t) * 0.5f;
        const Color c = line.ColorAt(t) * line.drawColor();
        out.push_back({points[i] - side * half, c});
        out.push_back({points[i] + side * half, c});
    }
    return n * 2;
}

RenderList BuildRenderList(const Camera& camera)
{
    RenderList out;
    BuildRenderList(camera, out);
    return out;
}

void BuildRenderList(const Camera& camera, RenderList& out)
{
    // Clearing keeps the vectors' capacity, which is what makes reusing a list cheap. The ambient
    // value is not written here and stays as the caller left it.
    out.meshes.clear();
    out.lines.clear();
    out.lineVertices.clear();
    out.sprites.clear();
    out.view = camera.worldToCameraMatrix();
    out.projection = camera.projectionMatrix();
    out.cameraPosition = camera.transform().position();
    out.viewport = camera.rect();
    out.background = camera.backgroundColor();
    out.clearFlags = camera.clearFlags();
    out.lightDirection = LIGHT_DIRECTION;

    RenderRegistry* registry = camera.GetWorld().FindSystem<RenderRegistry>();
    // Without a registry the list still carries valid camera state, just with nothing to draw.
    if (!registry)
        return;
    for (RendererComponent* r : registry->renderers())
    {
        if (!r->isActiveAndEnabled())
            continue;
        if (auto* line = dynamic_cast<LineRenderer*>(r))
        {
            // The strip is recorded as an offset and not a pointer, because later lines may
            // reallocate the vertex vector. With 10 vertices stored, a 3-point line is recorded as
            // {10, 6}; a line that yields no vertices gets no entry.
            const size_t first = out.lineVertices.size();
            if (const size_t count = AppendLineRibbon(*line, out.cameraPosition, out.lineVertices))
                out.lines.push_back({first, count});
        }
        else if (auto* sprite = dynamic_cast<SpriteRenderer*>(r))
            AddSprite(out, *sprite, out.view);
        else if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(r))
            AddMesh(out, *r, skinned->sharedMesh(), skinned->meshName());
        else if (dynamic_cast<MeshRenderer*>(r))
        {
            MeshFilter* filter = r->GetComponent<MeshFilter>();
            if (!filter)
            {
                r->ReportContentErrorOnce("MeshRenderer without a MeshFilter (drawn as a magenta box)");
                out.meshes.push_back({Mesh::GetPrimitive(PrimitiveType::Cube),
                                      r->transform().localToWorldMatrix(), MISSING_CONTENT_COLOR});
                continue;
            }
            AddMesh(out, *r, filter->sharedMesh(), filter->meshName());
        }
    }
    // Lower sorting orders first; within one order, far sprites first so blending layers right.
    std::stable_sort(out.sprites.begin(), out.sprites.end(),
                     [](const SpriteDraw& a, const SpriteDraw& b)
                     {
                         // Sprites equal in both order and depth keep their registry order because
                         // the sort is stable, so they don't swap between frames.
                         if (a.sortingOrder != b.sortingOrder)
                             return a.sortingOrder < b.sortingOrder;
                         return a.viewDepth > b.viewDepth;
                     });
}

}  // namespace engine
