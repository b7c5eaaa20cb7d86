// Scene objects: a name, a tag, a layer, an active flag, a transform and an ordered list of
// components. Owned by the world; create with engine::CreateGameObject or by loading content.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/fwd.h"
#include "engine/scene/object.h"

namespace engine
{
// Identity of a loaded scene inside a world (0 is "no scene").
using SceneHandle = int;

class GameObject final : public Object
{
public:
    ~GameObject() override;

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return m_tag == tag; }
    // Layer 0 to 31; layer 2 is "Ignore Raycast".
    int layer() const { return m_layer; }
    void SetLayer(int layer);

    // The object's own active flag.
    bool activeSelf() const { return m_activeSelf; }
    // Active when it and all its parents are active.
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    // Activating runs Awake (first time) and OnEnable on the components of the newly active
    // objects; deactivating runs OnDisable and stops their routines.
    void SetActive(bool active);

    Transform& transform() const { return *m_transform; }
    // The scene this object belongs to (its root's scene).
    SceneHandle scene() const { return m_scene; }

    // Adds a component: Awake and OnEnable run at once when the object is active.
    template <class T, class... Args>
    T* AddComponent(Args&&... args)
    {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        detail::ComponentHooks::Stamp(*raw);
        AttachComponent(std::move(component));
        return raw;
    }
    // Attaches a component built elsewhere (content loading). Returns the raw pointer.
    Component* AttachComponent(std::unique_ptr<Component> component, bool runLifecycle = true);

    // First component of type T (or derived), or nullptr.
    template <class T>
    T* GetComponent() const
    {
        for (const auto& c : m_components)
            if (auto* t = c->template As<T>(); t && !c->IsDestroyed())
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const
    {
        std::vector<T*> out;
        for (const auto& c : m_components)
            if (auto* t = c->template As<T>(); t && !c->IsDestroyed())
                out.push_back(t);
        return out;
    }
    // Self first, then the parents.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    // Self first, then the children depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Every component, in order (the transform is the first).
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    // Replaces the default transform by a derived kind (used for UI rectangles). Only valid on
    // a fresh object without children.
    void ReplaceTransform(std::unique_ptr<Transform> transform);

private:
    friend class World;
    friend class Transform;
    friend class Component;
    GameObject() = default;
    void SetActiveInHierarchy(bool active, bool propagateLifecycle);
    const GameObject* ParentObject() const;
    int ChildCount() const;
    GameObject* ChildObject(int index) const;
    void CollectHierarchy(std::vector<GameObject*>& out) const;

    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_everActive = false;
    bool m_suspended = false;  // being loaded: no lifecycle calls yet
    SceneHandle m_scene = 0;
    Transform* m_transform = nullptr;
    std::vector<std::unique_ptr<Component>> m_components;
    size_t m_ownerIndex = 0;  // position in the world's owning list
};

}  // namespace engine

namespace engine
{
template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const
{
    for (const GameObject* go = this; go; go = go->ParentObject())
    {
        if (!includeInactive && !go->activeInHierarchy())
            continue;
        if (T* c = go->GetComponent<T>())
            return c;
    }
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const
{
    if (!includeInactive && !activeInHierarchy())
        return nullptr;
    if (T* c = GetComponent<T>())
        return c;
    for (int i = 0, n = ChildCount(); i < n; ++i)
        if (T* c = ChildObject(i)->template GetComponentInChildren<T>(includeInactive))
            return c;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const
{
    std::vector<GameObject*> objects;
    CollectHierarchy(objects);
    std::vector<T*> out;
    for (GameObject* go : objects)
    {
        if (!includeInactive && !go->activeInHierarchy())
            continue;
        for (const auto& c : go->m_components)
            if (auto* t = c->template As<T>(); t && !c->IsDestroyed())
                out.push_back(t);
    }
    return out;
}
}  // namespace engine

namespace engine
{
template <class T>
T* Component::GetComponent() const
{
    return m_gameObject->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const
{
    return m_gameObject->GetComponentInParent<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const
{
    return m_gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const
{
    return m_gameObject->GetComponentsInChildren<T>(includeInactive);
}
}  // namespace engine

// Most users of objects also move them.
#include "engine/scene/transform.h"
