// An object pool: copies of one template handed out and taken back, so that short-lived objects
// are not created and destroyed over and over.
//
// Idle elements are inactive children of the default parent, queued first in, first out. A
// dynamic pool clones a new element when the queue is empty; a fixed one then gives none. The
// pool is a plain object (not a component); it holds its elements weakly, so an element destroyed
// by someone else is simply skipped. Main thread only.
#pragma once

#include <deque>
#include <memory>

#include "engine/content/resources.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

namespace VXGameplay
{
class Pool
{
public:
    // Creates `initialSize` idle clones of `prefab` under `defaultParent` (none when the template
    // is missing: reported).
    Pool(bool dynamicSize, std::shared_ptr<engine::Template> prefab, int initialSize,
         engine::Transform* defaultParent);
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // The oldest idle element (or a new clone when the pool is dynamic and empty) as its T
    // component, made an active child of `newParent` (the default parent when null), keeping its
    // world placement when `worldPositionStays`. nullptr when the pool is fixed and empty, when
    // it has no template to clone, or when the element has no T (reported; the element goes back
    // to the queue).
    template <class T = engine::Transform>
    T* GetElement(engine::Transform* newParent = nullptr, bool worldPositionStays = true)
    {
        engine::GameObject* element = TakeElement();
        if (!element)
            return nullptr;
        T* typed = element->GetComponent<T>();
        if (!typed)
        {
            ReportWrongType(*element);
            Queue(*element);
            return nullptr;
        }
        Place(*element, newParent, worldPositionStays);
        return typed;
    }
    // Takes an element back: a child of the default parent keeping its world placement, queued,
    // deactivated.
    void ReturnElement(engine::Component& component) { ReturnElement(component.gameObject()); }
    void ReturnElement(engine::GameObject& element);
    // Destroys every idle element; handed-out elements are not touched.
    void Clear();

    // Idle elements waiting in the queue.
    int IdleCount() const;
    bool DynamicSize() const { return m_dynamicSize; }
    engine::Transform* DefaultParent() const { return m_defaultParent.Get(); }

private:
    engine::GameObject* TakeElement();
    engine::GameObject* CreateElement(bool worldPositionStays);
    void Place(engine::GameObject& element, engine::Transform* newParent, bool worldPositionStays);
    void Queue(engine::GameObject& element);
    void ReportWrongType(const engine::GameObject& element) const;

    std::deque<engine::Handle<engine::GameObject>> m_elements;
    std::shared_ptr<engine::Template> m_prefab;
    bool m_dynamicSize = false;
    engine::Handle<engine::Transform> m_defaultParent;
};

}  // namespace VXGameplay
