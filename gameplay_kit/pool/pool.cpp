/*
 * Keeps unused clones of a template in a queue of weak handles and hands them out again. The
 * constructor fills the queue; GetElement takes from the front through TakeElement and activates
 * through Place, and ReturnElement puts the element at the back. A handed-out element is no longer
 * in m_elements, so the pool keeps no record of it until it comes back.
 */
#include "gameplay_kit/pool/pool.h"

#include <string>

#include "core/debugging/debugger.h"
#include "engine/runtime/world.h"

namespace VXGameplay
{
using VXCore::Debugging::Debugger;

Pool::Pool(bool dynamicSize, std::shared_ptr<engine::Template> prefab, int initialSize,
           engine::Transform* defaultParent)
    : m_prefab(std::move(prefab)), m_dynamicSize(dynamicSize), m_defaultParent(defaultParent)
{
    if (initialSize > 0 && !m_prefab)
    {
        Debugger::Error("Pool: no template to create " + std::to_string(initialSize) + " elements from");
        return;
    }
    // A failed clone ends the filling, so the pool may start with fewer elements than asked for.
    for (int i = 0; i < initialSize; ++i)
    {
        engine::GameObject* element = CreateElement(false);
        if (!element)
            break;
        element->SetActive(false);
        m_elements.emplace_back(element);
    }
}

engine::GameObject* Pool::CreateElement(bool worldPositionStays)
{
    if (!m_prefab)
        return nullptr;
    engine::GameObject* element = m_prefab->Instantiate(m_defaultParent.Get(), worldPositionStays);
    if (!element)
        return nullptr;
    if (engine::GameObject* model = m_prefab->model())
        element->SetName(model->name());
    return element;
}

engine::GameObject* Pool::TakeElement()
{
    while (!m_elements.empty())
    {
        engine::GameObject* element = m_elements.front().Get();
        m_elements.pop_front();
        // Elements destroyed while idle are dropped.
        if (element)
            return element;
    }
    if (!m_dynamicSize)
        return nullptr;
    if (!m_prefab)
    {
        Debugger::Error("Pool: empty, and there is no template to clone a new element from");
        return nullptr;
    }
    return CreateElement(true);
}

void Pool::Place(engine::GameObject& element, engine::Transform* newParent, bool worldPositionStays)
{
    engine::Transform* parent = newParent ? newParent : m_defaultParent.Get();
    element.transform().SetParent(parent, worldPositionStays);
    // Activated last, so the element wakes under its new parent.
    element.SetActive(true);
}

void Pool::Queue(engine::GameObject& element)
{
    // An element returned twice must not be handed out twice.
    for (const auto& handle : m_elements)
        if (handle.Get() == &element)
            return;
    m_elements.emplace_back(&element);
}

// A second return of the same element only reparents and deactivates it again, since Queue ignores
// it.
void Pool::ReturnElement(engine::GameObject& element)
{
    element.transform().SetParent(m_defaultParent.Get(), true);
    Queue(element);
    element.SetActive(false);
}

void Pool::Clear()
{
    for (const auto& handle : m_elements)
        if (engine::GameObject* element = handle.Get())
            engine::Destroy(element);
    // The pool stays usable: elements still out can be returned, and a dynamic pool with a
    // template clones new ones.
    m_elements.clear();
}

int Pool::IdleCount() const
{
    // Handles of destroyed elements stay queued until taken or cleared, so the queue can be longer
    // than this count.
    int count = 0;
    for (const auto& handle : m_elements)
        if (handle)
            ++count;
    return count;
}

void Pool::ReportWrongType(const engine::GameObject& element) const
{
    Debugger::Error("Pool: element '" + element.name() + "' does not have the requested component");
}

}  // namespace VXGameplay
