/*
 * Stores a material's look and blends two looks into one. The name "_Color" is routed to the main
 * colour by GetColor, SetColor and HasProperty, while other names are looked up in a list by
 * linear search. Lerp relies on that same lookup to pair the colours of its two sides.
 */
#include "engine/render/material.h"

#include <algorithm>

#include "engine/content/type_registry.h"

namespace engine
{
namespace
{
constexpr std::string_view MAIN_COLOR = "_Color";
}

Material::Material(const Material& other)
    : DataAsset(), m_color(other.m_color), m_texture(other.m_texture), m_colors(other.m_colors)
{
}

Material& Material::operator=(const Material& other)
{
    m_color = other.m_color;
    m_texture = other.m_texture;
    m_colors = other.m_colors;
    return *this;
}

void Material::Reflect(TypeBuilder<Material>& b)
{
    b.Field("color", &Material::m_color)
        .Field("texture", &Material::m_texture)
        .Field("colors", &Material::m_colors);
}

void Material::NamedColor::Reflect(TypeBuilder<NamedColor>& b)
{
    b.Field("name", &NamedColor::name).Field("value", &NamedColor::value);
}

Color Material::GetColor(std::string_view name) const
{
    if (name == MAIN_COLOR)
        return m_color;
    for (const NamedColor& c : m_colors)
        if (c.name == name)
            return c.value;
    return Color::white;
}

void Material::SetColor(std::string_view name, const Color& color)
{
    if (name == MAIN_COLOR)
    {
        m_color = color;
        return;
    }
    for (NamedColor& c : m_colors)
        if (c.name == name)
        {
            c.value = color;
            return;
        }
    // Reached only for a name not yet listed, so SetColor adds no duplicates.
    m_colors.push_back({std::string(name), color});
}

bool Material::HasProperty(std::string_view name) const
{
    return name == MAIN_COLOR ||
           std::any_of(m_colors.begin(), m_colors.end(), [&](const NamedColor& c) { return c.name == name; });
}

void Material::Lerp(const Material& a, const Material& b, float t)
{
    // Read both sides before writing: a or b may be this very material.
    const Color main = Color::Lerp(a.m_color, b.m_color, t);
    // Starting from a's list keeps the colours only a has; those b shares are blended in place, so
    // a channel going from 0 to 1 at t = 0.25 becomes 0.25.
    std::vector<NamedColor> colors = a.m_colors;
    for (NamedColor& c : colors)
        if (b.HasProperty(c.name))
            c.value = Color::Lerp(c.value, b.GetColor(c.name), t);
    // Colours only b has join unblended, in full even at t = 0.
    for (const NamedColor& c : b.m_colors)
        if (!a.HasProperty(c.name))
            colors.push_back(c);
    std::string texture = t >= 0.5f ? b.m_texture : a.m_texture;
    m_color = main;
    m_colors = std::move(colors);
    m_texture = std::move(texture);
}

}  // namespace engine
