// Templates (object prefabs) and Resources::Load over assets/resources/.
#pragma once

#include <memory>
#include <string>

#include "engine/content/asset.h"
#include "engine/content/asset_database.h"
#include "engine/runtime/world.h"

namespace engine
{
class GameObject;
class Transform;

// A parsed template file: objects, components and fields, ready to be instantiated any number
// of times. Its model (an inactive instance kept out of every scene) lets callers inspect the
// template's components without instantiating it.
class Template : public Asset
{
public:
    Template();
    ~Template() override;
    // A new copy under `parent` (nullptr: a root of the active scene). Awake and OnEnable run
    // at once on its active objects. Returns nullptr (error logged) if the file had no root.
    GameObject* Instantiate(Transform* parent = nullptr, bool worldPositionStays = false) const;
    GameObject* Instantiate(const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr) const;
    // The inactive model instance (created on first use).
    GameObject* model() const;
    template <class T>
    T* GetComponent() const
    {
        GameObject* m = model();
        return m ? m->GetComponent<T>() : nullptr;
    }

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

class Resources
{
public:
    // The template at a resource path such as "Prefabs/Screens/GameScreen" (nullptr, error
    // logged, when there is none).
    static std::shared_ptr<Template> Load(const std::string& path);
    // Any asset type at a resource path.
    template <class A>
    static std::shared_ptr<A> Load(const std::string& path)
    {
        World* w = World::Current();
        return w ? w->assets().Load<A>(path) : nullptr;
    }
    // Drops assets no longer referenced (memory warning).
    static void UnloadUnusedAssets();
};

// Instantiates a template (see Template::Instantiate).
GameObject* Instantiate(const Template& source, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const Template& source, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

}  // namespace engine
