// Flat sprites: a coloured quad showing a built-in shape ("builtin:ring" for ground circles,
// "builtin:circle", "builtin:square") or a named sprite image. The quad has the sprite's size
// (world units at scale 1) times the transform's scale and lies in the transform's xy plane
// facing -forward, or in its xz plane facing up (ground circles).
#pragma once

#include <string>

#include "engine/content/fwd.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/render/mesh_renderer.h"

namespace engine
{
// Which plane of its transform a sprite lies in.
enum class SpriteFacing
{
    Forward,  // the xy plane, visible from -forward (the usual sprite plane)
    Up        // the xz plane, facing the transform's up (lies flat on the ground)
};

// Built-in shapes the renderer draws without an image.
enum class SpriteShape
{
    None,  // not a built-in: an image sprite (or unknown)
    Square,
    Circle,
    Ring
};

class SpriteRenderer : public RendererComponent
{
public:
    static void Reflect(TypeBuilder<SpriteRenderer>& b);

    const std::string& sprite() const { return m_sprite; }
    void SetSprite(std::string sprite) { m_sprite = std::move(sprite); }
    // The sprite's tint (multiplied by the material colour when a material is set).
    Color color() const { return m_spriteColor; }
    void SetColor(const Color& color) { m_spriteColor = color; }
    bool flipX() const { return m_flipX; }
    void SetFlipX(bool flip) { m_flipX = flip; }
    bool flipY() const { return m_flipY; }
    void SetFlipY(bool flip) { m_flipY = flip; }
    // World size at scale 1.
    Vector2 size() const { return m_size; }
    void SetSize(Vector2 size) { m_size = size; }
    SpriteFacing facing() const { return m_facing; }
    void SetFacing(SpriteFacing facing) { m_facing = facing; }
    // Ring thickness as a fraction of the radius (built-in ring only).
    float ringThickness() const { return m_ringThickness; }
    void SetRingThickness(float thickness) { m_ringThickness = thickness; }
    // Order among sprites: higher draws later (on top).
    int sortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }

    // The built-in shape this sprite names (None for images and unknown names).
    SpriteShape builtinShape() const;

private:
    std::string m_sprite = "builtin:square";
    Color m_spriteColor = Color::white;
    bool m_flipX = false;
    bool m_flipY = false;
    Vector2 m_size{1.0f, 1.0f};
    SpriteFacing m_facing = SpriteFacing::Forward;
    float m_ringThickness = 0.12f;
    int m_sortingOrder = 0;
};

}  // namespace engine
