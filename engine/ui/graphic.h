// Graphics: the visible, hit-testable parts of a UI (images and text).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/content/type_registry.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "engine/ui/fwd.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_draw_list.h"

namespace engine
{
// Base of everything a canvas draws. Needs a RectTransform on its object. The colour is the
// authored colour; the renderer colour is a separate multiplier that selectables tint and
// toggles fade, so that neither overwrites the authored value.
class Graphic : public Component
{
public:
    Color color() const { return m_color; }
    void SetColor(const Color& c) { m_color = c; }
    // Whether hit tests see this graphic.
    bool raycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool value) { m_raycastTarget = value; }
    // Multiplier applied on top of color() (selectable tints, toggle fades).
    Color canvasRendererColor() const { return m_rendererColor; }
    void SetCanvasRendererColor(const Color& c) { m_rendererColor = c; }
    // The commercial engine's CrossFadeColor/CrossFadeAlpha, applied at once (no fade).
    void CrossFadeColor(const Color& target) { m_rendererColor = target; }
    void CrossFadeAlpha(float alpha) { m_rendererColor.a = alpha; }

    // The object's rectangle, or nullptr when it has a plain transform.
    RectTransform* rectTransform() const;
    // The canvas this graphic belongs to (nearest above), or nullptr.
    Canvas* canvas() const;

    // Fills the kind-specific part of a draw item (rect, colour and clip are set by the caller).
    // Returns false when there is nothing to draw. `scaleFactor` is pixels per reference unit.
    virtual bool FillDrawItem(UiDrawItem& item, float scaleFactor) const;

    static void Reflect(TypeBuilder<Graphic>& b);

protected:
    Color m_color = Color::white;
    bool m_raycastTarget = true;
    Color m_rendererColor = Color::white;
};

// A sprite or a plain coloured rectangle, optionally filled partly (progress bars, timers).
class Image : public Graphic
{
public:
    const std::shared_ptr<Sprite>& sprite() const { return m_sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { m_sprite = std::move(sprite); }
    ImageType type() const { return m_type; }
    void SetType(ImageType type) { m_type = type; }
    FillMethod fillMethod() const { return m_fillMethod; }
    void SetFillMethod(FillMethod method) { m_fillMethod = method; }
    // 0..1, clamped; only a Filled image uses it.
    float fillAmount() const { return m_fillAmount; }
    void SetFillAmount(float amount);
    int fillOrigin() const { return m_fillOrigin; }
    void SetFillOrigin(int origin) { m_fillOrigin = origin; }
    bool fillClockwise() const { return m_fillClockwise; }
    void SetFillClockwise(bool value) { m_fillClockwise = value; }
    bool preserveAspect() const { return m_preserveAspect; }
    void SetPreserveAspect(bool value) { m_preserveAspect = value; }

    bool FillDrawItem(UiDrawItem& item, float scaleFactor) const override;
    static void Reflect(TypeBuilder<Image>& b);

private:
    std::shared_ptr<Sprite> m_sprite;
    ImageType m_type = ImageType::Simple;
    FillMethod m_fillMethod = FillMethod::Horizontal;
    float m_fillAmount = 1.0f;
    int m_fillOrigin = 0;
    bool m_fillClockwise = true;
    bool m_preserveAspect = false;
};

// Bold and italic styles of a whole text.
enum class FontStyle
{
    Normal,
    Bold,
    Italic,
    BoldAndItalic
};

// What text does when it does not fit its rectangle (kept for content; the renderer wraps at
// '\n' only).
enum class HorizontalWrapMode
{
    Wrap,
    Overflow
};
enum class VerticalWrapMode
{
    Truncate,
    Overflow
};

// A block of text. With rich text on, <b>, <i>, <color=#RRGGBB[AA]|name>, <size=n> (and their
// closing tags, plus <material> and <quad>) are markup and PlainText() leaves them out.
// Sizes are estimated without a font (advance 0.55 em, line height 1.15 em times line spacing),
// which is what best fit and preferred sizes use.
class Text : public Graphic
{
public:
    const std::string& text() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    int fontSize() const { return m_fontSize; }
    void SetFontSize(int size) { m_fontSize = size; }
    FontStyle fontStyle() const { return m_fontStyle; }
    void SetFontStyle(FontStyle style) { m_fontStyle = style; }
    TextAnchor alignment() const { return m_alignment; }
    void SetAlignment(TextAnchor alignment) { m_alignment = alignment; }
    bool supportRichText() const { return m_supportRichText; }
    void SetSupportRichText(bool value) { m_supportRichText = value; }
    bool resizeTextForBestFit() const { return m_resizeTextForBestFit; }
    void SetResizeTextForBestFit(bool value) { m_resizeTextForBestFit = value; }
    int resizeTextMinSize() const { return m_resizeTextMinSize; }
    void SetResizeTextMinSize(int size) { m_resizeTextMinSize = size; }
    int resizeTextMaxSize() const { return m_resizeTextMaxSize; }
    void SetResizeTextMaxSize(int size) { m_resizeTextMaxSize = size; }
    float lineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(float spacing) { m_lineSpacing = spacing; }
    HorizontalWrapMode horizontalOverflow() const { return m_horizontalOverflow; }
    VerticalWrapMode verticalOverflow() const { return m_verticalOverflow; }

    // The text as shown: markup removed when rich text is on, else the text itself.
    std::string PlainText() const;
    // Removes the rich-text tags named in the class comment; other '<' text stays.
    static std::string StripRichText(std::string_view text);
    // The font size drawn: fontSize, or with best fit the largest size in [min, max] whose
    // estimated extent fits the rectangle.
    int fittedFontSize() const;
    // Estimated extent of the plain text at fontSize (reference units).
    float preferredWidth() const;
    float preferredHeight() const;

    bool FillDrawItem(UiDrawItem& item, float scaleFactor) const override;
    static void Reflect(TypeBuilder<Text>& b);

private:
    // PlainText and its line measures, worked out again only when the text or the rich-text
    // flag differ from the ones they were made from (content may write the fields directly).
    struct PlainCache
    {
        bool valid = false;
        bool richText = false;
        std::string source;
        std::string plain;
        int longestLine = 0;  // code points
        int lineCount = 1;
    };
    const PlainCache& Plain() const;

    mutable PlainCache m_plain;
    std::string m_text;
    int m_fontSize = 14;
    FontStyle m_fontStyle = FontStyle::Normal;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    bool m_supportRichText = true;
    bool m_resizeTextForBestFit = false;
    int m_resizeTextMinSize = 10;
    int m_resizeTextMaxSize = 40;
    float m_lineSpacing = 1.0f;
    HorizontalWrapMode m_horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode m_verticalOverflow = VerticalWrapMode::Truncate;
};

}  // namespace engine
