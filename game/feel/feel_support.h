// Small builders shared by the feel components: world-space sprites and lines made in code, a
// canvas of their own above the game's screens, UI rectangles and texts on it, and the
// projection of world points to that canvas through the main camera. Main thread only.
#pragma once

#include <string>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/fwd.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/fwd.h"
#include "engine/ui/fwd.h"

namespace Feel
{
// True when a window shows the world: the feel components do nothing headless, so that
// headless runs cost what they cost without them.
bool WindowShown();

// A flat sprite under `parent` (may be null): a built-in shape ("builtin:circle", "builtin:ring",
// "builtin:square") of `size` world units, lying on the ground (Up) or facing the camera's way.
engine::SpriteRenderer* MakeSprite(engine::GameObject* parent, const std::string& name,
                                   const std::string& shape, const engine::Color& color, float size,
                                   engine::SpriteFacing facing, int sortingOrder);
// A world-space line of two points with a constant width.
engine::LineRenderer* MakeLine(engine::GameObject* parent, const std::string& name,
                               const engine::Color& color, float width);

// A screen-space canvas of the reference size (1080 x 1920) drawn over the game's own canvas.
engine::GameObject* MakeOverlayCanvas(const std::string& name, int sortingOrder);
// A rectangle of `size` canvas units centred at `position` (from the canvas's lower-left
// corner), with an image of `color` that lets touches through.
engine::Image* MakeUiRect(engine::GameObject* parent, const std::string& name, engine::Vector2 position,
                          engine::Vector2 size, const engine::Color& color);
// A centred text in a rectangle as above.
engine::Text* MakeUiText(engine::GameObject* parent, const std::string& name, const std::string& text,
                         engine::Vector2 position, engine::Vector2 size, int fontSize,
                         const engine::Color& color);
// Moves and resizes a UI rectangle made by MakeUiRect or MakeUiText.
void PlaceUi(engine::GameObject& object, engine::Vector2 position, engine::Vector2 size);

// With GUARDLINE_SOUND_LOG set to a file path, appends "<frame> <unscaled seconds> <what>" to
// it (a trace of the moments the feel components reacted to, for checking recorded sound and
// pictures against the game's frames). Does nothing otherwise.
void Trace(const std::string& what);

// `world` in canvas units of the reference canvas through the main camera; false when there is
// no main camera or the point is behind it.
bool WorldToCanvas(const engine::Vector3& world, engine::Vector2& outCanvas);
}  // namespace Feel
