/*
 * Publishes the render types to the shared type registry, pairing C++ types with the names that
 * content files use for them. Those strings are part of the content format: after renaming one,
 * the code still compiles but existing content refers to a name that is no longer registered.
 */
#include "engine/render/render.h"

#include "engine/content/type_registry.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"

namespace engine
{
void RegisterRenderTypes()
{
    TypeRegistry& r = TypeRegistry::Instance();
    r.RegisterEnum<CameraClearFlags>({{"Skybox", CameraClearFlags::Skybox},
                                      {"SolidColor", CameraClearFlags::SolidColor},
                                      {"Depth", CameraClearFlags::Depth},
                                      {"Nothing", CameraClearFlags::Nothing}});
    r.RegisterEnum<SpriteFacing>({{"Forward", SpriteFacing::Forward}, {"Up", SpriteFacing::Up}});
    r.RegisterRecord<Material::NamedColor>("MaterialColor");
    r.RegisterDataAsset<Material>("Material");
    r.RegisterComponent<Camera>("Camera");
    r.RegisterComponent<MeshFilter>("MeshFilter");
    // The abstract base goes first so that the concrete renderers can inherit its fields.
    r.RegisterComponent<RendererComponent>("Renderer");
    r.RegisterComponent<MeshRenderer>("MeshRenderer");
    r.RegisterComponent<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    r.RegisterComponent<LineRenderer>("LineRenderer");
    // A new renderer class needs a line here to be usable in content, and its own branch in
    // BuildRenderList to be drawn.
    r.RegisterComponent<SpriteRenderer>("SpriteRenderer");
}
}  // namespace engine
