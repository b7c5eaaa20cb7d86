// Registration of the UI part: component types, the sprite loader, enumeration names and the
// animatable UI properties. Idempotent; call before the first world runs.
#pragma once

namespace engine
{
// Registers every UI type (RectTransform, Canvas, CanvasScaler, CanvasGroup, Graphic, Image,
// Text, Selectable, Button, Toggle, ToggleGroup, InputField, ScrollRect, Mask, RectMask2D,
// LayoutElement, Horizontal/Vertical/GridLayoutGroup, ContentSizeFitter, EventSystem), the
// "Sprite" asset loader and the "Graphic.color.r/g/b/a", "Image.color.*", "Text.color.*" and
// "CanvasGroup.alpha" animated properties.
void RegisterUiTypes();
}  // namespace engine
