// Pointer events for UI: hit tests against graphics, and pointer-down, up, click, enter, exit and
// drag delivery to handler interfaces on the hit object or its parents.
//
// A component receives an event by deriving from the handler interface (class Button : public
// Selectable, public IPointerClickHandler). Events go to the first active object, starting at
// the hit one and walking up its parents, that has an active, enabled component implementing the
// interface; every such component on that object gets it. The UI never consumes the raw pointer:
// Input keeps reporting every touch to scripts. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/content/type_registry.h"
#include "engine/math/vector2.h"
#include "engine/runtime/world_system.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/fwd.h"

namespace engine
{
class UiSystem;

// One graphic under a screen point, as hit tests report it.
struct RaycastResult
{
    Handle<GameObject> gameObject;  // the object of the hit graphic
    Handle<Graphic> graphic;
    Vector2 screenPosition;  // pixels, origin bottom-left
    int sortingOrder = 0;    // of the graphic's canvas
    int depth = 0;           // draw position inside the canvas (higher is on top)
    bool isValid() const { return gameObject.IsAlive(); }
};

// The state of one pointer (the primary pointer or a touch) as handlers see it.
struct PointerEventData
{
    int pointerId = 0;                   // 0: the primary pointer (mouse or first finger), else the finger id
    Vector2 position;                    // pixels, origin bottom-left
    Vector2 delta;                       // movement since the last frame, pixels
    Vector2 pressPosition;               // where the current press began
    Handle<GameObject> pointerEnter;     // innermost object the pointer is over (while pressed)
    Handle<GameObject> pointerPress;     // the object that took the press (down or click handler)
    Handle<GameObject> rawPointerPress;  // the object hit when the press began
    Handle<GameObject> pointerDrag;      // the object receiving drag events
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    bool eligibleForClick = false;  // cleared when a drag starts elsewhere
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    double clickTime = 0.0;  // unscaled time of the last click
    bool used = false;       // a handler may mark the event as used
    void Use() { used = true; }
    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }
};

// ---- Handler interfaces ----
class IPointerEnterHandler
{
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler
{
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler
{
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler
{
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
// Called when a press is released over the object that took it.
class IPointerClickHandler
{
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
// Called on the drag target when a press begins (before any movement).
class IInitializePotentialDragHandler
{
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler
{
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler
{
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler
{
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
class ISelectHandler
{
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
class IDeselectHandler
{
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

// Finding and calling handlers (the commercial engine's ExecuteEvents).
namespace ExecuteEvents
{
// The first object, `object` first and then its parents, with an active, enabled component
// implementing H; nullptr when none.
template <class H>
GameObject* GetEventHandler(GameObject* object);
// Calls `fn` on every active, enabled component of `object` implementing H. Returns whether any.
template <class H>
bool Execute(GameObject* object, const std::function<void(H&)>& fn);
// Execute on GetEventHandler<H>(object); returns the object that handled it, or nullptr.
template <class H>
GameObject* ExecuteHierarchy(GameObject* object, const std::function<void(H&)>& fn);
}  // namespace ExecuteEvents

// Keys an input field reacts to; the host sends them with UiSystem::SubmitKey.
enum class UiKey
{
    Backspace,
    Return,
    Escape
};

// The scene's event system (one per scene): while one is enabled the UI system delivers pointer
// events. Its calls forward to the world's UiSystem, which holds the state.
class EventSystem : public Component
{
public:
    // The enabled event system of the current world, or nullptr.
    static EventSystem* current();

    // The selected control (the last pressed selectable), or nullptr.
    GameObject* currentSelectedGameObject() const;
    void SetSelectedGameObject(GameObject* object);
    // Whether the pointer (-1 or 0: the primary one; else a finger id) is over a UI raycast
    // target, as of this frame's input phase.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // Every raycast target under a screen point (pixels), topmost first.
    std::vector<RaycastResult> RaycastAll(Vector2 screenPosition) const;
    // Distance in pixels a press must move before a drag begins.
    int pixelDragThreshold() const { return m_pixelDragThreshold; }
    void SetPixelDragThreshold(int pixels) { m_pixelDragThreshold = pixels; }
    // Keyboard text and keys for the focused input field (the host feeds these).
    void SubmitText(std::string_view utf8);
    void SubmitKey(UiKey key);

    static void Reflect(TypeBuilder<EventSystem>& b);
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    Handle<GameObject> m_firstSelected;
    int m_pixelDragThreshold = 10;
};

// The world's UI service: canvases, layout, hit tests, pointer state, selection and keyboard
// focus. Created on first use (canvases and event systems ask for it when enabled). The phase-2
// hook runs layout, then delivers this frame's pointer events when an event system is enabled.
class UiSystem : public WorldSystem
{
public:
    explicit UiSystem(World& world);
    ~UiSystem() override;

    void OnInput() override;
    void OnFrameEnd() override;

    // ---- Canvases ----
    void RegisterCanvas(Canvas* canvas);
    void UnregisterCanvas(Canvas* canvas);
    // Enabled canvases that draw as their own layer (roots and overriding nested ones), sorted
    // by sorting order (ties in enable order).
    std::vector<Canvas*> SortedCanvases() const;
    // Applies layout groups and size fitters under every canvas, and syncs transforms.
    void UpdateLayout();

    // ---- Event systems ----
    void RegisterEventSystem(EventSystem* system);
    void UnregisterEventSystem(EventSystem* system);
    EventSystem* currentEventSystem() const;

    // ---- Hit tests ----
    // Every raycast target under a screen point, topmost first: higher canvas sorting order
    // first, then later in hierarchy order (later siblings and children over parents). Only
    // active, enabled graphics with raycastTarget on, whose canvas groups block raycasts and
    // whose masks contain the point.
    std::vector<RaycastResult> RaycastAll(Vector2 screenPosition);
    // The same into `out` (replacing what it held; its storage is reused).
    void RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& out);
    // The topmost result (invalid when nothing is hit).
    RaycastResult Raycast(Vector2 screenPosition);
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // The event data of a pointer as of this frame, or nullptr when it never appeared.
    const PointerEventData* GetPointerData(int pointerId) const;

    // ---- Selection ----
    GameObject* currentSelectedGameObject() const { return m_selected.Get(); }
    // Deselects the old object (IDeselectHandler), then selects the new one (ISelectHandler).
    void SetSelectedGameObject(GameObject* object);
    int pixelDragThreshold() const;

    // ---- Keyboard ----
    // The input field being edited, or nullptr (hosts show a keyboard while there is one).
    InputField* focusedInputField() const;
    void SetFocusedInputField(InputField* field);
    // Text typed by the user (UTF-8), appended to the focused field.
    void SubmitText(std::string_view utf8);
    void SubmitKey(UiKey key);

    // ---- Frame bookkeeping ----
    // Incremented every time the layout pass runs (for tools and tests).
    uint64_t layoutPasses() const { return m_layoutPasses; }

private:
    struct PointerSample
    {
        Vector2 position;
        bool pressed = false;
        bool released = false;
        bool held = false;
    };
    void ProcessPointer(int pointerId, const PointerSample& sample);
    void ProcessPress(PointerEventData& data, GameObject* hit);
    void ProcessDrag(PointerEventData& data);
    void ProcessRelease(PointerEventData& data, GameObject* hit);
    void UpdateHover(PointerEventData& data, GameObject* hit);
    // Calls `hit` for every raycast target under the point, in draw order (bottom first).
    void VisitHits(Vector2 screenPosition, const std::function<void(const RaycastResult&)>& hit);

    std::vector<Handle<Canvas>> m_canvases;
    std::vector<Handle<EventSystem>> m_eventSystems;
    std::unordered_map<int, PointerEventData> m_pointers;
    std::unordered_map<int, std::vector<Handle<GameObject>>> m_hovered;
    Handle<GameObject> m_selected;
    Handle<InputField> m_focused;
    bool m_selectionGuard = false;
    uint64_t m_layoutPasses = 0;
};

// ---- ExecuteEvents templates ----
namespace detail
{
const GameObject* ParentObjectOf(const GameObject& object);
}

template <class H>
GameObject* ExecuteEvents::GetEventHandler(GameObject* object)
{
    for (GameObject* go = object; go; go = const_cast<GameObject*>(detail::ParentObjectOf(*go)))
    {
        if (!go->activeInHierarchy())
            continue;
        for (const auto& c : go->components())
            if (dynamic_cast<H*>(c.get()) && !c->IsDestroyed() && c->isActiveAndEnabled())
                return go;
    }
    return nullptr;
}

template <class H>
bool ExecuteEvents::Execute(GameObject* object, const std::function<void(H&)>& fn)
{
    if (!object || !object->activeInHierarchy())
        return false;
    // Handlers may add components; collect first, then call.
    std::vector<Handle<Component>> targets;
    for (const auto& c : object->components())
        if (dynamic_cast<H*>(c.get()) && !c->IsDestroyed() && c->isActiveAndEnabled())
            targets.emplace_back(c.get());
    bool any = false;
    for (const auto& t : targets)
    {
        Component* c = t.Get();
        if (!c || !c->isActiveAndEnabled())
            continue;
        fn(*dynamic_cast<H*>(c));
        any = true;
    }
    return any;
}

template <class H>
GameObject* ExecuteEvents::ExecuteHierarchy(GameObject* object, const std::function<void(H&)>& fn)
{
    GameObject* target = GetEventHandler<H>(object);
    if (target && Execute<H>(target, fn))
        return target;
    return nullptr;
}

}  // namespace engine
