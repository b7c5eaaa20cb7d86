// The rendering part of the engine in one include: cameras, materials, meshes, the renderer
// components and the render list, plus the registration of their types.
#pragma once

#include "engine/math/ray.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_list.h"
#include "engine/render/sprite_renderer.h"

namespace engine
{
// Registers Camera, Material, MeshFilter, MeshRenderer, SkinnedMeshRenderer, LineRenderer and
// SpriteRenderer (and their enumerations) for content files. Idempotent; call before loading.
void RegisterRenderTypes();
}  // namespace engine
