// Renderer components: the common base (material, enabled, shadow flags), the mesh filter that
// names a primitive, the mesh renderer that draws it and the skinned-mesh stand-in that draws a
// primitive of its own. Drawing happens in the window host; headless, these only hold state.
#pragma once

#include <memory>
#include <string>

#include "engine/content/fwd.h"
#include "engine/math/color.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/component.h"

namespace engine
{
// Base of every component that draws (mesh, skinned mesh, line and sprite renderers).
class RendererComponent : public Component
{
public:
    static void Reflect(TypeBuilder<RendererComponent>& b);

    // The material as assigned, possibly shared with other renderers (may be null).
    const std::shared_ptr<Material>& sharedMaterial() const { return m_sharedMaterial; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own material: on first use a copy of the shared one (or a white one) is
    // made and assigned, so that changing it affects this renderer only.
    const std::shared_ptr<Material>& material();
    // Assigns a material as this renderer's own (no copy is made).
    void SetMaterial(std::shared_ptr<Material> material);
    // The colour the renderer draws with: the material's main colour, else white.
    Color drawColor() const { return m_sharedMaterial ? m_sharedMaterial->color() : Color::white; }

    // Accepted for content compatibility; shadows are not drawn.
    bool receiveShadows() const { return m_receiveShadows; }
    void SetReceiveShadows(bool receive) { m_receiveShadows = receive; }
    int shadowCastingMode() const { return m_shadowCastingMode; }
    void SetShadowCastingMode(int mode) { m_shadowCastingMode = mode; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Reports a content error naming this object once per renderer (later calls are silent).
    // Returns true the first time.
    bool ReportContentErrorOnce(const std::string& what);

protected:
    std::shared_ptr<Material> m_sharedMaterial;
    // Set in content as "color": Awake makes an own material of that colour when no material
    // is given. Negative alpha means "not set".
    Color m_color{-1.0f, -1.0f, -1.0f, -1.0f};

private:
    bool m_ownsMaterial = false;
    bool m_receiveShadows = true;
    int m_shadowCastingMode = 1;
    bool m_reported = false;
    friend void RegisterRenderTypes();
};

// Names the mesh that a MeshRenderer on the same object draws.
class MeshFilter : public Component
{
public:
    static void Reflect(TypeBuilder<MeshFilter>& b);

    // Primitive name ("box", "sphere", "capsule", "cylinder", "plane", "quad").
    const std::string& meshName() const { return m_mesh; }
    void SetMeshName(std::string name) { m_mesh = std::move(name); }
    void SetPrimitive(PrimitiveType type);
    // The mesh, or nullptr for an unknown name.
    std::shared_ptr<const Mesh> sharedMesh() const { return Mesh::FindPrimitive(m_mesh); }

private:
    std::string m_mesh = "cube";
};

// Draws its object's MeshFilter mesh with its material and simple lighting.
class MeshRenderer : public RendererComponent
{
public:
    static void Reflect(TypeBuilder<MeshRenderer>& b);
};

// Stand-in for a skinned character mesh: draws a primitive of its own with its material, so that
// material tweens have a renderer to interpolate.
class SkinnedMeshRenderer : public RendererComponent
{
public:
    static void Reflect(TypeBuilder<SkinnedMeshRenderer>& b);

    const std::string& meshName() const { return m_mesh; }
    void SetMeshName(std::string name) { m_mesh = std::move(name); }
    std::shared_ptr<const Mesh> sharedMesh() const { return Mesh::FindPrimitive(m_mesh); }

private:
    std::string m_mesh = "capsule";
};

}  // namespace engine
