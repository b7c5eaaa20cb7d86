// Materials: the surface look of a renderer (a main colour, an optional texture name and further
// named colours). A material file is a data asset under resources/:
//   {"type": "Material", "fields": {"color": [1, 0.5, 0, 1], "texture": "builtin:ring"}}
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/content/asset.h"
#include "engine/content/fwd.h"
#include "engine/math/color.h"

namespace engine
{
// A copyable value and a shareable asset. Renderers share one (sharedMaterial) or own a copy
// (material); changing a shared material changes every renderer that uses it.
class Material : public DataAsset
{
public:
    Material() = default;
    explicit Material(const Color& color) : m_color(color) {}
    // Copies the look (colours and texture), not the asset path.
    Material(const Material& other);
    Material& operator=(const Material& other);

    // Serialised fields: "color", "texture", "colors" ([{"name": "_EmissionColor", "value": [..]}]).
    static void Reflect(TypeBuilder<Material>& b);

    // The main colour ("_Color").
    Color color() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    // Colour property by name; "_Color" is the main colour. Unknown names read as white.
    Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, const Color& color);
    bool HasProperty(std::string_view name) const;

    // Texture name ("" for none): a built-in shape ("builtin:ring") or a sprite/texture path.
    const std::string& texture() const { return m_texture; }
    void SetTexture(std::string texture) { m_texture = std::move(texture); }

    // Sets every colour property to the interpolation between a and b at t (clamped to [0, 1]);
    // properties only one side has are taken from that side. The texture switches to b's at
    // t >= 0.5.
    void Lerp(const Material& a, const Material& b, float t);
    // Copies all properties of another material.
    void CopyPropertiesFromMaterial(const Material& other) { *this = other; }

    // A named colour of the material (serialised record).
    struct NamedColor
    {
        std::string name;
        Color value = Color::white;
        static void Reflect(TypeBuilder<NamedColor>& b);
    };

private:
    Color m_color = Color::white;
    std::string m_texture;
    std::vector<NamedColor> m_colors;  // further colour properties, in insertion order
};

}  // namespace engine
