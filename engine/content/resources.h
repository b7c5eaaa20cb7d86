// Templates (object prefabs) and Resources::Load over assets/resources/.
#pragma once

#include <memory>
#include <string>

#include "engine/content/asset.h"
#include "engine/content/asset_database.h"
#include "engine/runtime/world.h"
#include "engine/scene/fwd.h"

namespace engine
{
// A parsed template file: objects, components and fields, ready to be instantiated any number
// of times. Its model (an inactive instance kept out of every scene) lets callers inspect the
// template's components without instantiating it.
//
// Ownership: templates are shared assets cached per world (AssetDatabase); every copy is built
// afresh from the parsed file, so copies never share state. The model is kept hidden this way:
// its objects stay suspended (made by World::CreateGameObjectInactive and never activated, so
// no lifecycle call or update reaches them and they are never activeInHierarchy) and they live
// in the world's model scene (SceneManagerState::ModelScene), which is not a loaded scene: no
// scene list, root list, scene load or unload touches it. The model dies with the template or
// with the world. Main thread only.
class Template : public Asset
{
public:
    Template();
    ~Template() override;
    // A new copy under `parent` (nullptr: a root of the active scene), its root named like the
    // template's root plus "(Clone)". Awake and OnEnable run at once on its active objects, per
    // object in file order. Returns nullptr (error logged) if the file had no root.
    GameObject* Instantiate(Transform* parent = nullptr, bool worldPositionStays = false) const;
    // A copy placed at a world position and rotation (under `parent` if given).
    GameObject* Instantiate(const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr) const;
    // The inactive model instance of the current world (created on first use).
    GameObject* model() const;
    template <class T>
    T* GetComponent() const
    {
        GameObject* m = model();
        return m ? m->GetComponent<T>() : nullptr;
    }

    // Internal: the parsed file and the model handle (engine/content/content_loader.h).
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
    // Drops cached assets nothing else holds (memory warning).
    static void UnloadUnusedAssets();
};

// Instantiates a template (see Template::Instantiate).
GameObject* Instantiate(const Template& source, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const Template& source, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

}  // namespace engine
