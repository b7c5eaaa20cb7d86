// Sprites: what an image shows. A sprite is a JSON asset under resources/
// ({"type": "Sprite", "texture": "Textures/Star.png", "border": [l, b, r, t]}, or
// {"type": "Sprite", "builtin": "circle"}) or a named built-in shape written directly where a
// sprite is expected: "builtin:circle", "builtin:ring", "builtin:square". Renderers draw sprites
// by name(); built-ins need no file.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/content/asset.h"
#include "engine/content/type_registry.h"
#include "engine/math/vector2.h"
#include "engine/math/vector4.h"

namespace engine
{
class Sprite : public Asset
{
public:
    // The shared built-in sprite "builtin:<shape>" (any shape name is accepted; renderers that do
    // not know it draw a square). Process-wide; never null.
    static std::shared_ptr<Sprite> Builtin(std::string_view shape);
    // Reads a sprite file; nullptr after reporting an error naming the file.
    static std::shared_ptr<Sprite> LoadFile(const std::string& resourcePath, const std::string& filePath);

    // What renderers look the sprite up by: "builtin:circle", or the resource path of the file.
    const std::string& name() const { return m_spriteName; }
    // The built-in shape ("circle"), empty for file sprites.
    const std::string& builtinShape() const { return m_builtin; }
    // The texture resource path of a file sprite (may be empty).
    const std::string& texture() const { return m_texture; }
    // Nine-slice border in pixels (left, bottom, right, top).
    Vector4 border() const { return m_border; }
    // Natural size in pixels (used to preserve the aspect ratio); (1, 1) when unknown.
    Vector2 size() const { return m_size; }

private:
    std::string m_spriteName;
    std::string m_builtin;
    std::string m_texture;
    Vector4 m_border;
    Vector2 m_size{1.0f, 1.0f};
};

// Sprite fields accept the built-in names as well as resource paths.
template <>
struct FieldCodec<std::shared_ptr<Sprite>>
{
    static bool Read(const Json& v, std::shared_ptr<Sprite>& out, LoadContext& ctx);
};

}  // namespace engine
