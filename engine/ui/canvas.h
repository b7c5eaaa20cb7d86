// Canvases: the roots of UI hierarchies, their scaling to the screen, and canvas groups.
#pragma once

#include <cstdint>

#include "engine/content/type_registry.h"
#include "engine/math/vector2.h"
#include "engine/scene/component.h"
#include "engine/ui/fwd.h"

namespace engine
{
class CanvasScaler;

// How a canvas is shown. Only screen-space overlay is drawn; the other modes are accepted from
// content and treated as overlay.
enum class RenderMode
{
    ScreenSpaceOverlay,
    ScreenSpaceCamera,
    WorldSpace
};

// The root of a UI hierarchy (or, with overrideSorting, a nested one drawn in its own order).
// A root canvas's rectangle is the screen in reference units (see CanvasScaler). Needs a
// RectTransform on its object. Registers itself with the UI system while enabled.
class Canvas : public Component
{
public:
    RenderMode renderMode() const { return m_renderMode; }
    void SetRenderMode(RenderMode mode) { m_renderMode = mode; }
    // Canvases draw in ascending order (higher is on top); ties keep enable order.
    int sortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }
    // A nested canvas with overrideSorting draws (and hit-tests) as its own layer.
    bool overrideSorting() const { return m_overrideSorting; }
    void SetOverrideSorting(bool value) { m_overrideSorting = value; }
    // Pixels per reference unit: the scaler's factor on a root canvas with an enabled
    // CanvasScaler, else the canvas's own scale factor (1 by default); nested canvases use
    // their root's.
    float scaleFactor() const;
    void SetScaleFactor(float factor) { m_scaleFactor = factor > 0.0f ? factor : 1.0f; }
    // True when no canvas sits above this one.
    bool isRootCanvas() const;
    // The outermost canvas this one belongs to (itself for a root).
    Canvas* rootCanvas() const;
    // The sorting order this canvas draws with (its own when root or overriding, else its parent's).
    int effectiveSortingOrder() const;
    // Runs the UI's layout pass now (as the commercial engine's Canvas.ForceUpdateCanvases).
    static void ForceUpdateCanvases();

    static void Reflect(TypeBuilder<Canvas>& b);
    void OnEnable() override;
    void OnDisable() override;

private:
    // The nearest canvas above and the outermost one, found once per hierarchy epoch.
    void RefreshLinks() const;
    const Canvas* ParentCanvas() const;

    mutable uint64_t m_linksEpoch = 0;
    mutable Canvas* m_parentCanvas = nullptr;
    mutable Canvas* m_rootCanvas = nullptr;
    mutable CanvasScaler* m_scaler = nullptr;  // first scaler on this object
    RenderMode m_renderMode = RenderMode::ScreenSpaceOverlay;
    int m_sortingOrder = 0;
    bool m_overrideSorting = false;
    bool m_pixelPerfect = false;
    float m_scaleFactor = 1.0f;
};

// Scales a root canvas to the screen: constant pixel size, or scale with screen size against a
// reference resolution (portrait 1080 x 1920 by default), matching width, height or a blend.
class CanvasScaler : public Component
{
public:
    enum class ScaleMode
    {
        ConstantPixelSize,
        ScaleWithScreenSize,
        ConstantPhysicalSize  // treated as constant pixel size
    };
    enum class ScreenMatchMode
    {
        MatchWidthOrHeight,
        Expand,
        Shrink
    };

    ScaleMode uiScaleMode() const { return m_uiScaleMode; }
    void SetUiScaleMode(ScaleMode mode) { m_uiScaleMode = mode; }
    Vector2 referenceResolution() const { return m_referenceResolution; }
    void SetReferenceResolution(Vector2 resolution) { m_referenceResolution = resolution; }
    ScreenMatchMode screenMatchMode() const { return m_screenMatchMode; }
    void SetScreenMatchMode(ScreenMatchMode mode) { m_screenMatchMode = mode; }
    // 0 matches the width, 1 the height; in between blends them logarithmically.
    float matchWidthOrHeight() const { return m_matchWidthOrHeight; }
    void SetMatchWidthOrHeight(float match) { m_matchWidthOrHeight = match; }
    // Factor used in constant pixel size mode.
    float scaleFactor() const { return m_scaleFactor; }
    void SetScaleFactor(float factor) { m_scaleFactor = factor; }
    float referencePixelsPerUnit() const { return m_referencePixelsPerUnit; }

    // Pixels per reference unit for a screen of the given size.
    float ComputeScaleFactor(int screenWidth, int screenHeight) const;
    // Same for the current Screen::width()/height().
    float CurrentScaleFactor() const;

    static void Reflect(TypeBuilder<CanvasScaler>& b);

private:
    // The last inputs and answer of ComputeScaleFactor: the screen rarely changes size, and the
    // factor is asked for on every rectangle and text of a frame.
    struct ScaleMemo
    {
        bool valid = false;
        int width = 0;
        int height = 0;
        ScaleMode mode = ScaleMode::ScaleWithScreenSize;
        Vector2 reference;
        ScreenMatchMode match = ScreenMatchMode::MatchWidthOrHeight;
        float matchWidthOrHeight = 0.0f;
        float scaleFactor = 0.0f;
        float result = 1.0f;
    };
    float ComputeScaleFactorUncached(int screenWidth, int screenHeight) const;

    mutable ScaleMemo m_memo;
    ScaleMode m_uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 m_referenceResolution{1080.0f, 1920.0f};
    ScreenMatchMode m_screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float m_matchWidthOrHeight = 0.0f;
    float m_scaleFactor = 1.0f;
    float m_referencePixelsPerUnit = 100.0f;
};

// Alpha, interactability and raycast blocking for a whole sub-tree. Nested groups multiply their
// alpha and combine their flags, up to a group that ignores its parents.
class CanvasGroup : public Component
{
public:
    float alpha() const { return m_alpha; }
    void SetAlpha(float alpha);
    bool interactable() const { return m_interactable; }
    void SetInteractable(bool value) { m_interactable = value; }
    bool blocksRaycasts() const { return m_blocksRaycasts; }
    void SetBlocksRaycasts(bool value) { m_blocksRaycasts = value; }
    bool ignoreParentGroups() const { return m_ignoreParentGroups; }
    void SetIgnoreParentGroups(bool value) { m_ignoreParentGroups = value; }

    // Product of the alphas of the enabled groups on `object` and its parents.
    static float EffectiveAlpha(const GameObject& object);
    // False when an enabled group on `object` or a parent does not block raycasts.
    static bool EffectiveBlocksRaycasts(const GameObject& object);
    // False when an enabled group on `object` or a parent is not interactable.
    static bool EffectiveInteractable(const GameObject& object);

    static void Reflect(TypeBuilder<CanvasGroup>& b);

private:
    float m_alpha = 1.0f;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
    bool m_ignoreParentGroups = false;
};

}  // namespace engine
