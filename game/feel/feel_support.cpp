/*
 * Each builder creates an object, adds one renderer or graphic, sets it up and returns a plain
 * pointer that the scene's object tree owns. UI objects share one layout convention: the anchor is
 * the parent's lower-left corner and the pivot the object's centre. WorldToCanvas returns points
 * in the same units as the overlay canvas, so its result can go straight to PlaceUi for a direct
 * child at that corner. The canvas's scaling and the projection must therefore both follow the
 * screen's width.
 */
#include "game/feel/feel_support.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/math/curve.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/runtime/time.h"
#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

using namespace engine;

namespace Feel
{
namespace
{
constexpr Vector2 REFERENCE_SIZE{1080.0f, 1920.0f};

// The transform is replaced before parenting, so that the parent link is made on the RectTransform
// that stays.
GameObject* MakeUiObject(GameObject* parent, const std::string& name)
{
    GameObject* go = CreateGameObject(name);
    go->ReplaceTransform(std::make_unique<RectTransform>());
    if (parent)
        go->transform().SetParent(&parent->transform(), false);
    auto* rect = static_cast<RectTransform*>(&go->transform());
    // Both anchors on one point make the size delta the real size, and the centred pivot makes the
    // anchored position the rectangle's centre.
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({0, 0});
    rect->SetPivot({0.5f, 0.5f});
    return go;
}
}  // namespace

bool WindowShown()
{
    // Without a current world the answer is false, the same as headless.
    const World* world = World::Current();
    return world && !world->settings().headless;
}

SpriteRenderer* MakeSprite(GameObject* parent, const std::string& name, const std::string& shape,
                           const Color& color, float size, SpriteFacing facing, int sortingOrder)
{
    GameObject* go = CreateGameObject(name);
    if (parent)
        go->transform().SetParent(&parent->transform(), false);
    auto* sprite = go->AddComponent<SpriteRenderer>();
    sprite->SetSprite(shape);
    sprite->SetColor(color);
    sprite->SetSize({size, size});
    sprite->SetFacing(facing);
    sprite->SetSortingOrder(sortingOrder);
    return sprite;
}

LineRenderer* MakeLine(GameObject* parent, const std::string& name, const Color& color, float width)
{
    GameObject* go = CreateGameObject(name);
    if (parent)
        go->transform().SetParent(&parent->transform(), false);
    auto* line = go->AddComponent<LineRenderer>();
    line->SetUseWorldSpace(true);
    // Only the count is set here; the caller supplies the two positions.
    line->SetPositionCount(2);
    // A curve of constant 1 leaves the multiplier as the width in world units.
    line->SetWidthCurve(Curve::Constant(0.0f, 1.0f, 1.0f));
    line->SetWidthMultiplier(width);
    line->SetStartColor(color);
    line->SetEndColor(color);
    return line;
}

GameObject* MakeOverlayCanvas(const std::string& name, int sortingOrder)
{
    GameObject* go = MakeUiObject(nullptr, name);
    auto* rect = static_cast<RectTransform*>(&go->transform());
    rect->SetAnchorMax({0, 0});
    // Unlike its children the canvas pivots on its corner, so its origin is the lower-left of the
    // screen.
    rect->SetPivot({0, 0});
    rect->SetSizeDelta(REFERENCE_SIZE);
    auto* canvas = go->AddComponent<Canvas>();
    canvas->SetRenderMode(RenderMode::ScreenSpaceOverlay);
    canvas->SetSortingOrder(sortingOrder);
    canvas->SetOverrideSorting(true);
    auto* scaler = go->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution(REFERENCE_SIZE);
    // A match of 0 scales by width alone: 1080 units always span the screen, while the visible
    // height in units varies with its shape.
    scaler->SetMatchWidthOrHeight(0.0f);
    return go;
}

void PlaceUi(GameObject& object, Vector2 position, Vector2 size)
{
    // An object with a plain Transform is left as it is.
    if (auto* rect = dynamic_cast<RectTransform*>(&object.transform()))
    {
        rect->SetAnchoredPosition(position);
        rect->SetSizeDelta(size);
    }
}

Image* MakeUiRect(GameObject* parent, const std::string& name, Vector2 position, Vector2 size,
                  const Color& color)
{
    GameObject* go = MakeUiObject(parent, name);
    PlaceUi(*go, position, size);
    auto* image = go->AddComponent<Image>();
    image->SetColor(color);
    image->SetRaycastTarget(false);
    return image;
}

Text* MakeUiText(GameObject* parent, const std::string& name, const std::string& text, Vector2 position,
                 Vector2 size, int fontSize, const Color& color)
{
    GameObject* go = MakeUiObject(parent, name);
    PlaceUi(*go, position, size);
    auto* label = go->AddComponent<Text>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetAlignment(TextAnchor::MiddleCenter);
    label->SetColor(color);
    label->SetRaycastTarget(false);
    return label;
}

void Trace(const std::string& what)
{
    // Read once, on the first call; changing the variable later in the run has no effect.
    static const char* s_path = std::getenv("GUARDLINE_SOUND_LOG");
    if (!s_path || !*s_path)
        return;
    // Opening and closing for each line puts it on disk at once, so the trace is complete even if
    // the run is cut short. A file that cannot be opened skips the line silently.
    if (std::FILE* f = std::fopen(s_path, "a"))
    {
        std::fprintf(f, "%d %.4f %s\n", Time::frameCount(), Time::unscaledTimeAsDouble(), what.c_str());
        std::fclose(f);
    }
}

bool WorldToCanvas(const Vector3& world, Vector2& outCanvas)
{
    const Camera* camera = Camera::main();
    World* current = World::Current();
    if (!camera || !current)
        return false;
    const Vector3 screen = camera->WorldToScreenPoint(world);
    // Depth at or below zero means the point is not in front of the camera, where the projection
    // would give a misleading position. outCanvas is left untouched on this and the earlier
    // failure.
    if (screen.z <= 0.0f)
        return false;
    // The world's screen may differ from the reference size; the canvas scales with its width.
    const float width = static_cast<float>(current->input().screenWidth());
    // On a screen 540 wide the scale is 2, so pixel (270, 400) becomes canvas point (540, 800).
    // Both axes use the width's scale; a width of zero falls back to 1.
    const float scale = width > 0.0f ? REFERENCE_SIZE.x / width : 1.0f;
    outCanvas = {screen.x * scale, screen.y * scale};
    return true;
}
}  // namespace Feel
