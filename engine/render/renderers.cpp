/*
 * Holds the state and life cycle of the renderer components that BuildRenderList reads. Content
 * fills the reflected fields, Awake may turn a lone colour into a material, and OnEnable and
 * OnDisable put the renderer on its world's RenderRegistry and take it off again. One pointer,
 * m_sharedMaterial, serves for both shared and own materials, and m_ownsMaterial tells which it
 * is; the setters must keep the two in step.
 */
#include <cmath>

#include "engine/content/scene_manager.h"
#include "engine/content/type_registry.h"
#include "engine/platform/log.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_registry.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/world.h"
#include "engine/scene/transform.h"

namespace engine
{
// ---- RendererComponent ----

void RendererComponent::Reflect(TypeBuilder<RendererComponent>& b)
{
    b.Field("material", &RendererComponent::m_sharedMaterial)
        .Field("color", &RendererComponent::m_color)
        .Field("receiveShadows", &RendererComponent::m_receiveShadows)
        .Field("shadowCastingMode", &RendererComponent::m_shadowCastingMode);
}

void RendererComponent::SetSharedMaterial(std::shared_ptr<Material> material)
{
    m_sharedMaterial = std::move(material);
    // Clearing the flag makes the next material() call copy again, so edits through it don't reach
    // other users of this material.
    m_ownsMaterial = false;
}

const std::shared_ptr<Material>& RendererComponent::material()
{
    if (!m_ownsMaterial)
    {
        // If A and B share M, the first A.material() moves A to a copy and B keeps M. Later calls
        // return that same copy, so changes to it persist.
        m_sharedMaterial =
            m_sharedMaterial ? std::make_shared<Material>(*m_sharedMaterial) : std::make_shared<Material>();
        m_ownsMaterial = true;
    }
    return m_sharedMaterial;
}

void RendererComponent::SetMaterial(std::shared_ptr<Material> material)
{
    m_sharedMaterial = std::move(material);
    // A null material is not owned, so a later material() call creates one instead of returning
    // null.
    m_ownsMaterial = m_sharedMaterial != nullptr;
}

void RendererComponent::Awake()
{
    // A colour given in content without a material becomes this renderer's own material.
    if (!m_sharedMaterial && m_color.a >= 0.0f)
        SetMaterial(std::make_shared<Material>(m_color));
}

void RendererComponent::OnEnable()
{
    // A subclass that overrides this must call it too, or it never enters the list and is not
    // drawn.
    GetWorld().GetSystem<RenderRegistry>().Add(this);
}
void RendererComponent::OnDisable()
{
    GetWorld().GetSystem<RenderRegistry>().Remove(this);
}

bool RendererComponent::ReportContentErrorOnce(const std::string& what)
{
    // The list is rebuilt for each drawing, so without this flag the same message would repeat
    // each time. One flag covers all messages: after the first, a different problem on this
    // renderer is silent as well.
    if (m_reported)
        return false;
    m_reported = true;
    const std::string* scene = GetWorld().scenes().NameOf(gameObject().scene());
    Log::ContentError(scene ? *scene : std::string("(no scene)"), gameObject().name(), what);
    return true;
}

// ---- MeshFilter, MeshRenderer, SkinnedMeshRenderer ----

void MeshFilter::Reflect(TypeBuilder<MeshFilter>& b)
{
    b.Field("mesh", &MeshFilter::m_mesh);
}

void MeshFilter::SetPrimitive(PrimitiveType type)
{
    // Only the name is stored, and sharedMesh() looks it up on each call. This stores "Cube" where
    // the default is "cube"; the lookup ignores case, so both find the same mesh.
    m_mesh = Mesh::GetPrimitive(type)->name;
}

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& b)
{
    b.Base<RendererComponent>();
}

void SkinnedMeshRenderer::Reflect(TypeBuilder<SkinnedMeshRenderer>& b)
{
    b.Base<RendererComponent>().Field("mesh", &SkinnedMeshRenderer::m_mesh);
}

// ---- LineRenderer ----

void LineRenderer::Reflect(TypeBuilder<LineRenderer>& b)
{
    b.Base<RendererComponent>()
        .Field("positions", &LineRenderer::m_positions)
        .Field("useWorldSpace", &LineRenderer::m_useWorldSpace)
        .Field("loop", &LineRenderer::m_loop)
        .Field("widthCurve", &LineRenderer::m_widthCurve)
        .Field("widthMultiplier", &LineRenderer::m_widthMultiplier)
        .Field("startColor", &LineRenderer::m_startColor)
        .Field("endColor", &LineRenderer::m_endColor);
}

void LineRenderer::SetPositionCount(int count)
{
    // Existing points are kept, new ones start at zero and shrinking drops the tail. Negative
    // counts become 0 before the cast, which would otherwise turn -1 into a huge size.
    m_positions.resize(static_cast<size_t>(count < 0 ? 0 : count), Vector3::zero);
}

void LineRenderer::SetPosition(int index, const Vector3& position)
{
    // Writing never grows the line: the count must be set first, and a bad index is logged and
    // changes nothing.
    if (index < 0 || index >= positionCount())
    {
        Log::Error("LineRenderer.SetPosition: index " + std::to_string(index) + " out of bounds (count " +
                   std::to_string(positionCount()) + ") on '" + gameObject().name() + "'");
        return;
    }
    m_positions[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const
{
    if (index < 0 || index >= positionCount())
    {
        Log::Error("LineRenderer.GetPosition: index " + std::to_string(index) + " out of bounds (count " +
                   std::to_string(positionCount()) + ") on '" + gameObject().name() + "'");
        // A caller can't tell this from a real point at the origin.
        return Vector3::zero;
    }
    return m_positions[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(const std::vector<Vector3>& positions)
{
    m_positions = positions;
}

void LineRenderer::SetEndsLinear(float start, float end)
{
    // The multiplier stays as it is; the curve carries the ratio of the ends.
    if (m_widthMultiplier == 0.0f)
        m_widthMultiplier = 1.0f;
    // With a multiplier of 2, ends of 1 and 3 are stored as 0.5 and 1.5, so scaling by the
    // multiplier gives the requested widths back. The whole curve is replaced, so any shape
    // between the ends is lost.
    m_widthCurve = Curve::Linear(0.0f, start / m_widthMultiplier, 1.0f, end / m_widthMultiplier);
}

void LineRenderer::SetStartWidth(float width)
{
    // The other end's width is read before SetEndsLinear changes the curve or the multiplier, so
    // it is carried over from the old state.
    SetEndsLinear(width, endWidth());
}
void LineRenderer::SetEndWidth(float width)
{
    SetEndsLinear(startWidth(), width);
}

std::vector<Vector3> LineRenderer::WorldPositions() const
{
    if (m_useWorldSpace)
        return m_positions;
    std::vector<Vector3> out;
    out.reserve(m_positions.size());
    // The full matrix applies, so the object's scale stretches the points, but BuildLineRibbon
    // takes the width from the line alone and does not scale it.
    const Matrix4x4 m = transform().localToWorldMatrix();
    for (const Vector3& p : m_positions)
        out.push_back(m.MultiplyPoint3x4(p));
    return out;
}

// ---- SpriteRenderer ----

void SpriteRenderer::Reflect(TypeBuilder<SpriteRenderer>& b)
{
    b.Base<RendererComponent>()
        .Field("sprite", &SpriteRenderer::m_sprite)
        .Field("color", &SpriteRenderer::m_spriteColor)
        .Field("flipX", &SpriteRenderer::m_flipX)
        .Field("flipY", &SpriteRenderer::m_flipY)
        .Field("size", &SpriteRenderer::m_size)
        .Field("facing", &SpriteRenderer::m_facing)
        .Field("ringThickness", &SpriteRenderer::m_ringThickness)
        .Field("sortingOrder", &SpriteRenderer::m_sortingOrder);
}

SpriteShape SpriteRenderer::builtinShape() const
{
    // Names must match exactly, including case, unlike mesh names.
    if (m_sprite == "builtin:ring")
        return SpriteShape::Ring;
    if (m_sprite == "builtin:circle")
        return SpriteShape::Circle;
    if (m_sprite == "builtin:square")
        return SpriteShape::Square;
    // Any other name, including an empty one, ends here, and AddSprite then reports it and draws a
    // magenta square.
    return SpriteShape::None;
}

}  // namespace engine
