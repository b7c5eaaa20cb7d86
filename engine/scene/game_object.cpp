/*
 * Keeps an object's effective active state in step with its own flag and its parents, and turns
 * changes of that state into Awake, OnEnable and OnDisable calls. SetActive works out the
 * effective state and hands it to SetActiveInHierarchy, which serves the object's components first
 * and then its children. Components that arrive later, through AttachComponent or
 * ReplaceTransform, catch up using the same awakened and enable-delivered flags, so the paths
 * don't repeat each other's calls. A suspended object accepts flags and components but gets no
 * lifecycle calls. Slot 0 of the component list is taken to be the transform.
 */
#include "engine/scene/game_object.h"

#include "engine/debug/assert.h"
#include "engine/platform/log.h"
#include "engine/routines/routine_scheduler.h"
#include "engine/runtime/world.h"

namespace engine
{
GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer)
{
    if (layer < 0 || layer > 31)
    {
        Log::Error("object '" + m_name + "': layer " + std::to_string(layer) + " is outside 0 to 31");
        return;
    }
    m_layer = layer;
}

void GameObject::SetActive(bool active)
{
    if (IsDestroyed())
        return;
    // Stored even when the object is suspended or sits under an inactive parent. It takes effect
    // later, when the parent is activated and SetActiveInHierarchy reads this flag of its
    // children.
    m_activeSelf = active;
    if (m_suspended)
        return;
    Transform* p = m_transform->parent();
    const bool parentActive = !p || p->gameObject().activeInHierarchy();
    SetActiveInHierarchy(active && parentActive, true);
}

void GameObject::SetActiveInHierarchy(bool active, bool propagateLifecycle)
{
    // An unchanged state ends the walk here, so a branch that is already off gets no second
    // OnDisable.
    if (m_activeInHierarchy == active || m_suspended)
        return;
    // Set before any callback runs, so the checks in the loop below notice a callback that
    // deactivates the object again.
    m_activeInHierarchy = active;
    World& world = GetWorld();
    if (active)
    {
        m_everActive = true;
        // Index loop: Awake or OnEnable may add components to this object.
        for (size_t i = 0; i < m_components.size(); ++i)
        {
            Component* c = m_components[i].get();
            if (c->IsDestroyed() || !m_activeInHierarchy)
                continue;
            if (!c->m_awakened)
            {
                // Raised before the call: an activation triggered from inside Awake would
                // otherwise run Awake a second time.
                c->m_awakened = true;
                if (propagateLifecycle)
                    c->Awake();
            }
            if (c->m_enabled && !c->m_enableDelivered && m_activeInHierarchy)
            {
                c->m_enableDelivered = true;
                if (propagateLifecycle)
                    c->OnEnable();
                world.NotifyActivated(c);
            }
        }
        if (!m_activeInHierarchy)
            return;  // deactivated again from inside a callback
        // A copy, because callbacks further down may reparent objects and change the list being
        // walked.
        std::vector<Transform*> children = m_transform->children();
        for (Transform* child : children)
        {
            GameObject& go = child->gameObject();
            if (go.m_activeSelf && !go.IsDestroyed())
                go.SetActiveInHierarchy(true, propagateLifecycle);
        }
    }
    else
    {
        for (size_t i = 0; i < m_components.size(); ++i)
        {
            Component* c = m_components[i].get();
            // OnDisable answers a delivered OnEnable; a component that never got one is passed
            // over, though its routines are still stopped.
            if (c->m_enableDelivered)
            {
                c->m_enableDelivered = false;
                if (propagateLifecycle)
                    c->OnDisable();
            }
            // Deactivation ends the routines of every component of the object.
            world.routines().StopAllOf(*c);
        }
        std::vector<Transform*> children = m_transform->children();
        for (Transform* child : children)
            child->gameObject().SetActiveInHierarchy(false, propagateLifecycle);
    }
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component, bool runLifecycle)
{
    Component* c = component.get();
    ENGINE_ASSERT(c && !c->m_gameObject, "object: a component is attached to one object only, once");
    c->m_gameObject = this;
    GetWorld().RegisterComponent(c);
    m_components.push_back(std::move(component));
    // On an inactive or suspended object Awake is left to SetActiveInHierarchy, which finds
    // m_awakened still false.
    if (runLifecycle && !m_suspended && m_activeInHierarchy)
    {
        c->m_awakened = true;
        c->Awake();
        // Awake may have destroyed the component or deactivated the object. It may also have
        // switched the object off and on, in which case OnEnable was already delivered and must
        // not run again.
        if (c->m_enabled && !c->IsDestroyed() && m_activeInHierarchy && !c->m_enableDelivered)
        {
            c->m_enableDelivered = true;
            c->OnEnable();
            GetWorld().NotifyActivated(c);
        }
    }
    return c;
}

void GameObject::ReplaceTransform(std::unique_ptr<Transform> transform)
{
    if (!transform || m_components.empty())
        return;
    if (!m_transform->children().empty() || m_transform->parent())
    {
        Log::Error("object '" + m_name +
                   "': a transform can only be replaced before it has a parent or children");
        return;
    }
    Transform* old = m_transform;
    transform->m_localPosition = old->m_localPosition;
    transform->m_localRotation = old->m_localRotation;
    transform->m_localScale = old->m_localScale;
    transform->m_gameObject = this;
    World& world = GetWorld();
    // The new transform may have been built while another world, or none, was current, so its
    // version slot is moved to this object's world.
    transform->BindChanges(world.transformChanges());
    world.RegisterComponent(transform.get());
    m_transform = transform.get();
    Transform* replacement = transform.get();
    // m_transform already points to the replacement; previous keeps the old transform allocated
    // until this method returns, past the ReleaseObject call.
    std::unique_ptr<Component> previous = std::move(m_components[0]);
    m_components[0] = std::move(transform);
    world.ReleaseObject(previous.get());
    // A derived transform has its own Awake and OnEnable: a suspended (loading) object runs
    // them when it is activated; a live, active one runs them now.
    if (!m_suspended && m_activeInHierarchy)
    {
        replacement->m_awakened = true;
        replacement->Awake();
        if (replacement->m_enabled && !replacement->m_enableDelivered)
        {
            replacement->m_enableDelivered = true;
            replacement->OnEnable();
            world.NotifyActivated(replacement);
        }
    }
}

const GameObject* GameObject::ParentObject() const
{
    Transform* p = m_transform->parent();
    return p ? &p->gameObject() : nullptr;
}

int GameObject::ChildCount() const
{
    return m_transform->childCount();
}

GameObject* GameObject::ChildObject(int index) const
{
    Transform* t = m_transform->GetChild(index);
    return t ? &t->gameObject() : nullptr;
}

void GameObject::CollectHierarchy(std::vector<GameObject*>& out) const
{
    // Parents come before children, inactive objects included: a root with children 1 and 2, where
    // 1 has child 3, gives root, 1, 3, 2.
    out.push_back(const_cast<GameObject*>(this));
    for (Transform* child : m_transform->children())
        child->gameObject().CollectHierarchy(out);
}

}  // namespace engine
