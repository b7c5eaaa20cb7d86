// Forward declarations of the UI canvas, its rectangles, graphics and controls, for headers that
// only name them.
#pragma once

namespace engine
{
class Canvas;
class CanvasScaler;
class CanvasGroup;
class RectTransform;
class Graphic;
class Image;
class Text;
class Sprite;
class Selectable;
class Button;
class Toggle;
class ToggleGroup;
class InputField;
class ScrollRect;
class LayoutGroup;
class EventSystem;
class UiSystem;
struct PointerEventData;
}  // namespace engine
