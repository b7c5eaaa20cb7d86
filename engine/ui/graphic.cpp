/*
 * Turns UI graphics into draw items and estimates text extents without a font. Each FillDrawItem
 * override writes the kind-specific part of an item and returns false when nothing should be
 * drawn. Text funnels its measuring and drawing through Plain(), which strips markup and measures
 * lines once, then serves the cached result until the text or the rich-text flag changes. That
 * cache is filled from const methods, so concurrent calls on one Text would race.
 */
#include "engine/ui/graphic.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine
{
namespace
{
constexpr float ADVANCE_EM = 0.55f;
constexpr float LINE_EM = 1.15f;

// Code points per line of UTF-8 text (continuation bytes are not counted).
std::vector<int> LineLengths(std::string_view text)
{
    // Starts with one empty line, so the result is never empty and Plain() can dereference
    // max_element even for empty text.
    std::vector<int> lines{0};
    for (char ch : text)
    {
        const auto c = static_cast<unsigned char>(ch);
        // UTF-8 continuation bytes have the top bits 10, so "é" (C3 A9) adds one, not two. "ab\nc"
        // gives {2, 1}.
        if (c == '\n')
            lines.push_back(0);
        else if ((c & 0xC0) != 0x80)
            ++lines.back();
    }
    return lines;
}

bool StartsWith(std::string_view s, std::string_view prefix)
{
    // substr clamps its length, so an `s` shorter than the prefix just compares unequal.
    return s.substr(0, prefix.size()) == prefix;
}

// Whether the tag text between '<' and '>' is markup the text system understands.
bool IsRichTextTag(std::string_view tag)
{
    if (tag == "b" || tag == "i" || tag == "/b" || tag == "/i" || tag == "/color" || tag == "/size" ||
        tag == "/material")
        return true;
    // A value is required after '=': "size=20" is markup, while a bare "size=" stays visible text.
    // Matching is case-sensitive.
    for (std::string_view named : {"color=", "size=", "material="})
        if (StartsWith(tag, named) && tag.size() > named.size())
            return true;
    return StartsWith(tag, "quad ") || StartsWith(tag, "quad=") || tag == "quad";
}
}  // namespace

// ---- Graphic ----

RectTransform* Graphic::rectTransform() const
{
    return dynamic_cast<RectTransform*>(&transform());
}

Canvas* Graphic::canvas() const
{
    // The walk starts at the graphic's own object and is repeated on every call; nothing is
    // cached.
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject().GetComponent<Canvas>())
            return c;
    return nullptr;
}

bool Graphic::FillDrawItem(UiDrawItem& item, float /*scaleFactor*/) const
{
    item.kind = UiDrawKind::SolidRect;
    return true;
}

void Graphic::Reflect(TypeBuilder<Graphic>& b)
{
    // The renderer colour is not registered, so only the authored colour is exposed here.
    b.Field("m_color", &Graphic::m_color).Field("m_raycastTarget", &Graphic::m_raycastTarget);
}

// ---- Image ----

void Image::SetFillAmount(float amount)
{
    m_fillAmount = Mathf::Clamp01(amount);
}

bool Image::FillDrawItem(UiDrawItem& item, float /*scaleFactor*/) const
{
    item.kind = m_sprite ? UiDrawKind::Image : UiDrawKind::SolidRect;
    // The item may be reused, so a sprite name left from earlier use has to be cleared.
    if (m_sprite)
        item.sprite = m_sprite->name();
    else
        item.sprite.clear();
    item.imageType = m_type;
    item.fillMethod = m_fillMethod;
    // Clamped again because reflection exposes m_fillAmount directly, bypassing SetFillAmount.
    item.fillAmount = m_type == ImageType::Filled ? Mathf::Clamp01(m_fillAmount) : 1.0f;
    item.fillOrigin = m_fillOrigin;
    item.fillClockwise = m_fillClockwise;
    item.preserveAspect = m_preserveAspect;
    if (m_type == ImageType::Filled && item.fillAmount <= 0.0f)
        return false;
    // Reads and shrinks item.rect, so the caller must set the rectangle before this call. For a
    // square sprite in a 200x100 rectangle, w / h is 2, above the aspect of 1, so the box becomes
    // 100x100 with 50 free on either side.
    if (m_preserveAspect && m_sprite && item.rect.width > 0 && item.rect.height > 0)
    {
        // Largest centred box of the sprite's aspect inside the rectangle.
        const float aspect = m_sprite->size().x / m_sprite->size().y;
        const Vector2 center = item.rect.center();
        float w = item.rect.width, h = item.rect.height;
        if (w / h > aspect)
            w = h * aspect;
        else
            h = w / aspect;
        item.rect = Rect(center.x - w * 0.5f, center.y - h * 0.5f, w, h);
    }
    return true;
}

void Image::Reflect(TypeBuilder<Image>& b)
{
    b.Base<Graphic>()
        .Field("m_sprite", &Image::m_sprite)
        .Field("m_type", &Image::m_type)
        .Field("m_fillMethod", &Image::m_fillMethod)
        .Field("m_fillAmount", &Image::m_fillAmount)
        .Field("m_fillOrigin", &Image::m_fillOrigin)
        .Field("m_fillClockwise", &Image::m_fillClockwise)
        .Field("m_preserveAspect", &Image::m_preserveAspect);
}

// ---- Text ----

std::string Text::StripRichText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        if (text[i] == '<')
        {
            const size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos && IsRichTextTag(text.substr(i + 1, close - i - 1)))
            {
                i = close + 1;
                continue;
            }
        }
        // A '<' that opens no known tag is copied alone and scanning resumes right after it, so a
        // later real tag is still found: "a < b <b>c</b>" becomes "a < b c".
        out.push_back(text[i]);
        ++i;
    }
    return out;
}

// The returned reference points into the cache, whose contents are replaced by the next call after
// a text or flag change.
const Text::PlainCache& Text::Plain() const
{
    PlainCache& c = m_plain;
    if (c.valid && c.richText == m_supportRichText && c.source == m_text)
        return c;
    c.plain = m_supportRichText ? StripRichText(m_text) : m_text;
    const std::vector<int> lines = LineLengths(c.plain);
    c.longestLine = *std::max_element(lines.begin(), lines.end());
    c.lineCount = static_cast<int>(lines.size());
    c.source = m_text;
    c.richText = m_supportRichText;
    c.valid = true;
    return c;
}

std::string Text::PlainText() const
{
    return Plain().plain;
}

float Text::preferredWidth() const
{
    // Uses the authored size, not the best-fit one: 5 characters at size 14 give 5 * 0.55 * 14 =
    // 38.5.
    return static_cast<float>(Plain().longestLine) * ADVANCE_EM * static_cast<float>(m_fontSize);
}

float Text::preferredHeight() const
{
    const auto lines = static_cast<float>(Plain().lineCount);
    return lines * LINE_EM * m_lineSpacing * static_cast<float>(m_fontSize);
}

int Text::fittedFontSize() const
{
    if (!m_resizeTextForBestFit)
        return m_fontSize;
    const RectTransform* rt = rectTransform();
    if (!rt)
        return m_fontSize;
    const Rect r = rt->rect();
    const PlainCache& plain = Plain();
    const auto longest = static_cast<float>(plain.longestLine);
    const auto lineCount = static_cast<float>(plain.lineCount);
    // Tries sizes from the largest down, so the first that fits both ways wins. Ten characters on
    // one line in a 112x30 rectangle, with line spacing 1, allow 20 by width (5.5 * 20 = 110) and
    // 26 by height, giving 20. The minimum is returned untested, even if it overflows or the
    // maximum is not above it.
    for (int size = m_resizeTextMaxSize; size > m_resizeTextMinSize; --size)
    {
        const auto s = static_cast<float>(size);
        if (longest * ADVANCE_EM * s <= r.width && lineCount * LINE_EM * m_lineSpacing * s <= r.height)
            return size;
    }
    return m_resizeTextMinSize;
}

bool Text::FillDrawItem(UiDrawItem& item, float scaleFactor) const
{
    item.kind = UiDrawKind::Text;
    item.text = Plain().plain;  // a copy into the item's own buffer, which a reused list keeps
    // Also true for text made only of tags, such as "<b></b>".
    if (item.text.empty())
        return false;
    item.fontSize = static_cast<float>(fittedFontSize()) * scaleFactor;
    item.alignment = m_alignment;
    item.bold = m_fontStyle == FontStyle::Bold || m_fontStyle == FontStyle::BoldAndItalic;
    item.italic = m_fontStyle == FontStyle::Italic || m_fontStyle == FontStyle::BoldAndItalic;
    return true;
}

void Text::Reflect(TypeBuilder<Text>& b)
{
    b.Base<Graphic>()
        .Field("m_text", &Text::m_text)
        .Field("m_fontSize", &Text::m_fontSize)
        .Field("m_fontStyle", &Text::m_fontStyle)
        .Field("m_alignment", &Text::m_alignment)
        .Field("m_supportRichText", &Text::m_supportRichText)
        .Field("m_resizeTextForBestFit", &Text::m_resizeTextForBestFit)
        .Field("m_resizeTextMinSize", &Text::m_resizeTextMinSize)
        .Field("m_resizeTextMaxSize", &Text::m_resizeTextMaxSize)
        .Field("m_lineSpacing", &Text::m_lineSpacing)
        .Field("m_horizontalOverflow", &Text::m_horizontalOverflow)
        .Field("m_verticalOverflow", &Text::m_verticalOverflow);
}

}  // namespace engine
