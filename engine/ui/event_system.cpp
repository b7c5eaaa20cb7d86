/*
 * Turns mouse and touch input into hover, press, drag, click and selection events for UI objects,
 * and runs the layout passes. The EventSystem component mostly forwards to the world's UiSystem,
 * which holds the registered canvases, the state of each pointer and the selection. On input the
 * layout is updated first, then each pointer is raycast once and its events follow from that hit.
 * Handlers run in the middle of this and may destroy objects, so state is kept in handles that are
 * resolved again when needed. Pointer state lasts across frames, linking a press to its later drag
 * and release.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/detail/ui_walk.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine
{
// Null for a root object, which ends the upward walk in UpdateHover.
const GameObject* detail::ParentObjectOf(const GameObject& object)
{
    const Transform* p = object.transform().parent();
    return p ? &p->gameObject() : nullptr;
}

// ---- EventSystem ----

EventSystem* EventSystem::current()
{
    // Null when there is no current world, no UI system in it or no enabled event system.
    World* w = World::Current();
    if (!w)
        return nullptr;
    UiSystem* ui = w->FindSystem<UiSystem>();
    return ui ? ui->currentEventSystem() : nullptr;
}

GameObject* EventSystem::currentSelectedGameObject() const
{
    return GetWorld().GetSystem<UiSystem>().currentSelectedGameObject();
}

void EventSystem::SetSelectedGameObject(GameObject* object)
{
    GetWorld().GetSystem<UiSystem>().SetSelectedGameObject(object);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const
{
    return GetWorld().GetSystem<UiSystem>().IsPointerOverGameObject(pointerId);
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPosition) const
{
    return GetWorld().GetSystem<UiSystem>().RaycastAll(screenPosition);
}

void EventSystem::SubmitText(std::string_view utf8)
{
    GetWorld().GetSystem<UiSystem>().SubmitText(utf8);
}

void EventSystem::SubmitKey(UiKey key)
{
    GetWorld().GetSystem<UiSystem>().SubmitKey(key);
}

void EventSystem::OnEnable()
{
    GetWorld().GetSystem<UiSystem>().RegisterEventSystem(this);
}

void EventSystem::OnDisable()
{
    // Looked up with a null check, so disabling also works in a world without a UI system.
    if (UiSystem* ui = GetWorld().FindSystem<UiSystem>())
        ui->UnregisterEventSystem(this);
}

void EventSystem::Start()
{
    // An unset or destroyed first object leaves the selection as it is.
    if (GameObject* first = m_firstSelected.Get())
        SetSelectedGameObject(first);
}

void EventSystem::Reflect(TypeBuilder<EventSystem>& b)
{
    b.Field("m_firstSelected", &EventSystem::m_firstSelected)
        .Field("m_pixelDragThreshold", &EventSystem::m_pixelDragThreshold);
}

// ---- UiSystem: registration ----

UiSystem::UiSystem(World& world) : WorldSystem(world) {}

UiSystem::~UiSystem() = default;

void UiSystem::RegisterCanvas(Canvas* canvas)
{
    Handle<Canvas> h(canvas);
    // The check keeps a canvas from being listed twice. New entries go to the end and disabling
    // erases them, so the list is in enable order and a canvas enabled again moves to the back.
    if (std::find(m_canvases.begin(), m_canvases.end(), h) == m_canvases.end())
        m_canvases.push_back(h);
}

void UiSystem::UnregisterCanvas(Canvas* canvas)
{
    Handle<Canvas> h(canvas);
    std::erase(m_canvases, h);
}

std::vector<Canvas*> UiSystem::SortedCanvases() const
{
    std::vector<Canvas*> out;
    for (const auto& h : m_canvases)
    {
        Canvas* c = h.Get();
        if (!c || !c->isActiveAndEnabled())
            continue;
        // Other nested canvases are left out because they belong to the layer of a canvas above
        // them.
        if (c->isRootCanvas() || c->overrideSorting())
            out.push_back(c);
    }
    // The stable sort keeps enable order among equals: A with order 1, B with 0 and C with 1 come
    // out as B, A, C.
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b)
                     { return a->effectiveSortingOrder() < b->effectiveSortingOrder(); });
    return out;
}

void UiSystem::RegisterEventSystem(EventSystem* system)
{
    Handle<EventSystem> h(system);
    if (std::find(m_eventSystems.begin(), m_eventSystems.end(), h) == m_eventSystems.end())
        m_eventSystems.push_back(h);
}

void UiSystem::UnregisterEventSystem(EventSystem* system)
{
    Handle<EventSystem> h(system);
    std::erase(m_eventSystems, h);
}

EventSystem* UiSystem::currentEventSystem() const
{
    // The first enabled system in registration order is the current one; when it is disabled, the
    // next takes over.
    for (const auto& h : m_eventSystems)
        if (EventSystem* e = h.Get(); e && e->isActiveAndEnabled())
            return e;
    return nullptr;
}

int UiSystem::pixelDragThreshold() const
{
    const EventSystem* e = currentEventSystem();
    // The fallback of 10 pixels applies when no event system is enabled.
    return e ? e->pixelDragThreshold() : 10;
}

// ---- Layout ----

void UiSystem::UpdateLayout()
{
    ++m_layoutPasses;
    for (const auto& h : m_canvases)
    {
        Canvas* c = h.Get();
        // Nested canvases do not start a rebuild of their own here.
        if (!c || !c->isActiveAndEnabled() || !c->isRootCanvas())
            continue;
        // A canvas whose object has another kind of transform has no rectangle to lay out and is
        // passed over.
        if (auto* rt = dynamic_cast<RectTransform*>(&c->transform()))
            ui::RebuildLayout(*rt);
    }
}

void UiSystem::OnFrameEnd()
{
    // Picks up changes made since the pass in OnInput, including those made by event handlers.
    UpdateLayout();
}

// ---- Hit tests ----

void UiSystem::VisitHits(Vector2 screenPosition, const std::function<void(const RaycastResult&)>& hit)
{
    // The tests run from cheap to costly, so the matrix inverse is computed just for graphics
    // whose screen rectangle is near the point.
    ui::detail::WalkGraphics(
        *this,
        [&](const ui::detail::GraphicVisit& v)
        {
            // Such a graphic is passed over, which lets the pointer reach what is drawn beneath
            // it.
            if (!v.graphic->raycastTarget() || !v.blocksRaycasts)
                return;
            // Parts cut away by a mask cannot be hit; a point on the mask's edge still counts as
            // inside.
            if (v.clipped &&
                !(screenPosition.x >= v.clipRect.xMin() && screenPosition.x <= v.clipRect.xMax() &&
                  screenPosition.y >= v.clipRect.yMin() && screenPosition.y <= v.clipRect.yMax()))
                return;
            // A one-pixel square around the point is used, so points on an edge survive to the
            // inclusive test below. For (100, 50) it spans 99.5 to 100.5 and 49.5 to 50.5.
            if (!v.screenRect.Overlaps(Rect(screenPosition.x - 0.5f, screenPosition.y - 0.5f, 1.0f, 1.0f)))
                return;
            // Exact test in the graphic's own space (rotation, scale); inclusive edges.
            const Vector3 local = v.localToWorld.inverse().MultiplyPoint3x4(Vector3(screenPosition, 0.0f));
            // The screen rectangle of a rotated graphic has empty corners: a square of side 100
            // turned by 45 degrees spans about 141 pixels. Points in those corners are rejected
            // here.
            if (local.x < v.localRect.xMin() || local.x > v.localRect.xMax() ||
                local.y < v.localRect.yMin() || local.y > v.localRect.yMax())
                return;
            RaycastResult r;
            r.gameObject = Handle<GameObject>(&v.graphic->gameObject());
            r.graphic = Handle<Graphic>(v.graphic);
            r.screenPosition = screenPosition;
            r.sortingOrder = v.sortingOrder;
            r.depth = v.depth;
            hit(r);
        });
}

std::vector<RaycastResult> UiSystem::RaycastAll(Vector2 screenPosition)
{
    std::vector<RaycastResult> hits;
    RaycastAll(screenPosition, hits);
    return hits;
}

void UiSystem::RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& out)
{
    // Clearing first lets a caller reuse one vector without old hits mixing in.
    out.clear();
    VisitHits(screenPosition, [&](const RaycastResult& r) { out.push_back(r); });
    // The walk is in draw order, so the last one drawn is the topmost.
    std::reverse(out.begin(), out.end());
}

RaycastResult UiSystem::Raycast(Vector2 screenPosition)
{
    // The topmost is the last one the walk meets: no list needed.
    RaycastResult top;
    // Each hit overwrites the one before. With no hit the default result is returned.
    VisitHits(screenPosition, [&](const RaycastResult& r) { top = r; });
    return top;
}

bool UiSystem::IsPointerOverGameObject(int pointerId) const
{
    // Negative ids stand for pointer 0, the one fed from the mouse state. An id that has had no
    // input yet is over nothing.
    auto it = m_pointers.find(pointerId < 0 ? 0 : pointerId);
    return it != m_pointers.end() && it->second.pointerCurrentRaycast.isValid();
}

const PointerEventData* UiSystem::GetPointerData(int pointerId) const
{
    auto it = m_pointers.find(pointerId < 0 ? 0 : pointerId);
    // Null for a pointer that has not been processed yet.
    return it == m_pointers.end() ? nullptr : &it->second;
}

// ---- Pointer processing ----

void UiSystem::OnInput()
{
    // Hit tests read the rectangles, so layout has to be current before the first raycast.
    UpdateLayout();
    if (!currentEventSystem())
        return;
    InputState& input = world().input();
    PointerSample primary;
    primary.position = Vector2(input.mousePosition());
    primary.pressed = input.GetMouseButtonDown();
    primary.released = input.GetMouseButtonUp();
    // A release wins over held. If press and release fall in the same frame, both flags are set
    // and ProcessPointer handles the press first, then the release.
    primary.held = input.GetMouseButton() && !primary.released;
    ProcessPointer(0, primary);

    // Further fingers come from the touches; a finger that vanished without an end phase is
    // released where it was last seen.
    std::vector<int> seen;
    for (const Touch& t : input.touches())
    {
        // Finger 0 is skipped because pointer 0 was already processed from the mouse state above.
        if (t.fingerId == 0)
            continue;
        PointerSample s;
        s.position = t.position;
        s.pressed = t.phase == TouchPhase::Began;
        s.released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        s.held = !s.released;
        seen.push_back(t.fingerId);
        ProcessPointer(t.fingerId, s);
    }
    // The ids are collected before any is processed, because ProcessPointer accesses the same map
    // and runs handlers, which should not happen while iterating it.
    std::vector<int> vanished;
    for (const auto& [id, data] : m_pointers)
        if (id != 0 && std::find(seen.begin(), seen.end(), id) == seen.end() &&
            (data.pointerPress.IsAlive() || data.pointerDrag.IsAlive()))
            vanished.push_back(id);
    for (int id : vanished)
    {
        PointerSample s;
        // Reusing the last position gives a delta of zero, so the release adds no movement.
        s.position = m_pointers[id].position;
        s.released = true;
        ProcessPointer(id, s);
    }
}

void UiSystem::ProcessPointer(int pointerId, const PointerSample& sample)
{
    // Creates the entry on a pointer's first sample; later samples reuse it.
    PointerEventData& data = m_pointers[pointerId];
    data.pointerId = pointerId;
    // A new press has no movement. A finger last seen at x = 100 and now landing at 700 would
    // otherwise report a jump of 600.
    data.delta = sample.pressed ? Vector2{0.0f, 0.0f} : sample.position - data.position;
    data.position = sample.position;
    data.pointerCurrentRaycast = Raycast(sample.position);
    GameObject* hit = data.pointerCurrentRaycast.gameObject.Get();

    if (sample.pressed)
    {
        // Hover comes before the press, so an object gets its enter event before its down event.
        UpdateHover(data, hit);
        ProcessPress(data, hit);
    }
    else if (sample.held)
    {
        // Hover follows a pointer while it is down. A mouse moving with no button pressed
        // refreshes its position and raycast but sends no enter or exit events.
        UpdateHover(data, hit);
    }
    // The press sample is left out, as it has no movement yet. The release sample is included, so
    // the last stretch of a drag is delivered before it ends.
    if (!sample.pressed && (sample.held || sample.released))
        ProcessDrag(data);
    if (sample.released)
    {
        // Up, click and end-drag go out before hover is cleared, so exit events come last.
        ProcessRelease(data, hit);
        // Touch semantics: a lifted finger is over nothing.
        UpdateHover(data, nullptr);
    }
}

void UiSystem::UpdateHover(PointerEventData& data, GameObject* hit)
{
    // A reference to the stored list, which is why a copy is taken before it is replaced below.
    std::vector<Handle<GameObject>>& old = m_hovered[data.pointerId];
    std::vector<Handle<GameObject>> now;
    // Lists the hit object and its parents, innermost first, so a parent counts as hovered while
    // the pointer is over its child. Moving from button A to button B in one panel sends exit to A
    // and enter to B, and nothing to the panel.
    for (GameObject* go = hit; go; go = const_cast<GameObject*>(detail::ParentObjectOf(*go)))
        now.emplace_back(go);
    data.pointerEnter = Handle<GameObject>(hit);
    for (const auto& h : old)
        if (std::find(now.begin(), now.end(), h) == now.end())
            ExecuteEvents::Execute<IPointerExitHandler>(
                h.Get(), [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
    const std::vector<Handle<GameObject>> previous = old;
    // Stored before the enter events go out, so the record already matches the new hover state
    // when those handlers run.
    old = now;
    // Walked backwards so that parents are entered before their children; exits above go the other
    // way.
    for (auto it = now.rbegin(); it != now.rend(); ++it)
        if (std::find(previous.begin(), previous.end(), *it) == previous.end())
            ExecuteEvents::Execute<IPointerEnterHandler>(
                it->Get(), [&](IPointerEnterHandler& x) { x.OnPointerEnter(data); });
}

void UiSystem::ProcessPress(PointerEventData& data, GameObject* hit)
{
    // Resets what the last press left behind. The click count and time are kept, since
    // ProcessRelease needs them to recognise repeated clicks.
    data.eligibleForClick = true;
    data.delta = {0.0f, 0.0f};
    data.dragging = false;
    // Set before OnInitializePotentialDrag runs, so that handler can switch the threshold off for
    // this press.
    data.useDragThreshold = true;
    data.used = false;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;

    // Pressing anything but the selected control deselects it; a selectable's own press handler
    // then selects it.
    if (ExecuteEvents::GetEventHandler<ISelectHandler>(hit) != m_selected.Get())
        SetSelectedGameObject(nullptr);
    GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        hit, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // An object that handles clicks but not pointer-down still becomes the pressed object,
    // otherwise ProcessRelease could not click it.
    if (!pressed)
        pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    data.pointerPress = Handle<GameObject>(pressed);
    data.rawPointerPress = Handle<GameObject>(hit);
    // Looked up separately from the press, so a button can take the press while a scroll view
    // above it takes the drag.
    GameObject* drag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
    data.pointerDrag = Handle<GameObject>(drag);
    if (drag)
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void UiSystem::ProcessDrag(PointerEventData& data)
{
    GameObject* drag = data.pointerDrag.Get();
    if (!drag)
        return;
    if (!data.dragging)
    {
        const auto threshold = static_cast<float>(pixelDragThreshold());
        // Squared lengths avoid a square root. With a threshold of 10, a move of (6, 7) gives 85
        // and waits, while (6, 8) gives 100 and starts the drag. The distance is measured from the
        // press position, so slow movement adds up.
        if (data.useDragThreshold &&
            (data.position - data.pressPosition).sqrMagnitude() < threshold * threshold)
            return;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        // Set after the begin event, so OnBeginDrag still sees dragging as false.
        data.dragging = true;
    }
    // A drag that belongs to another object (a scroll view under a button) ends the press.
    if (GameObject* press = data.pointerPress.Get(); press && press != drag)
    {
        // The up event goes out before the handles are reset, so its handler can still read them.
        // With the press gone, the later release sends neither a second up nor a click.
        ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.eligibleForClick = false;
        data.pointerPress.Reset();
        data.rawPointerPress.Reset();
    }
    // A drag held still remains active but sends no event for this sample.
    if (data.IsPointerMoving())
        ExecuteEvents::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(data); });
}

void UiSystem::ProcessRelease(PointerEventData& data, GameObject* hit)
{
    GameObject* press = data.pointerPress.Get();
    if (press)
        ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // A click needs the release to land on the same handler as the press: pressing button A and
    // letting go over button B clicks neither.
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    // The up handler may have destroyed or deactivated the pressed object.
    press = data.pointerPress.Get();
    if (press && press == clickHandler && data.eligibleForClick)
    {
        const double now = world().clock().unscaledTime;
        // Clicks less than 0.3 seconds apart add up. Clicks at 1.0, 1.2 and 1.6, the first after a
        // long gap, give counts of 1, 2 and 1.
        data.clickCount = now - data.clickTime < 0.3 ? data.clickCount + 1 : 1;
        data.clickTime = now;
        ExecuteEvents::Execute<IPointerClickHandler>(
            press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    }
    // Sent only if the drag really began, so a press that stayed within the threshold gets no end
    // event.
    if (GameObject* drag = data.pointerDrag.Get(); drag && data.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    // Cleared after the handlers have run, so they could still read the press and drag state.
    data.eligibleForClick = false;
    data.dragging = false;
    data.pointerPress.Reset();
    data.rawPointerPress.Reset();
    data.pointerDrag.Reset();
}

// ---- Selection and keyboard ----

void UiSystem::SetSelectedGameObject(GameObject* object)
{
    // Ignores calls made from the select and deselect handlers below, which would otherwise nest
    // selection changes inside one another.
    if (m_selectionGuard)
        return;
    Handle<GameObject> next(object);
    // Selecting the current object again sends no events. A request for null returns early only
    // while no live object is selected.
    if (next == m_selected && (object != nullptr || !m_selected.IsAlive()))
        return;
    m_selectionGuard = true;
    GameObject* old = m_selected.Get();
    // Stored before the events go out, so both handlers see the new selection. The old object is
    // told first.
    m_selected = next;
    if (old)
        ExecuteEvents::Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    if (object)
        ExecuteEvents::Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
    m_selectionGuard = false;
}

InputField* UiSystem::focusedInputField() const
{
    InputField* f = m_focused.Get();
    // The field is asked as well, because it can lose focus while this handle still points to it.
    return f && f->isFocused() ? f : nullptr;
}

void UiSystem::SetFocusedInputField(InputField* field)
{
    m_focused = Handle<InputField>(field);
}

void UiSystem::SubmitText(std::string_view utf8)
{
    // Text arriving while no field has focus is dropped.
    if (InputField* f = focusedInputField())
        f->AppendText(utf8);
}

void UiSystem::SubmitKey(UiKey key)
{
    // Keys follow the same rule as text and go to the focused field or nowhere.
    if (InputField* f = focusedInputField())
        f->ProcessKey(key);
}

}  // namespace engine
