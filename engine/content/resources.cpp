#include "engine/content/resources.h"

#include <nlohmann/json.hpp>

#include "engine/content/content_loader.h"
#include "engine/content/scene_manager.h"
#include "engine/platform/log.h"
#include "engine/scene/transform.h"

namespace engine
{
namespace
{
// Builds one suspended copy of a template's objects in `scene`; nullptr when it has no root.
GameObject* BuildCopy(const Template& source, World& world, SceneHandle scene,
                      std::vector<GameObject*>& objects)
{
    const auto& file = source.m_impl->file;
    if (!file)
        return nullptr;
    if (file->rootIndex < 0)
    {
        Log::ContentError(file->filePath, "", "the template has no root object; nothing to instantiate");
        return nullptr;
    }
    std::vector<std::string> stack{source.path()};
    return content::Build(*file, world, scene, stack, objects);
}

SceneHandle SceneFor(World& world, Transform* parent)
{
    return parent ? parent->gameObject().scene() : world.scenes().ActiveHandle();
}

// One live copy of `source` in the current world, in the scene of `parent` (or the active one):
// built suspended, its root named "<name>(Clone)" and placed by `place` (parenting, pose), then
// activated, so that Awake and OnEnable see the final hierarchy and pose.
template <class Place>
GameObject* InstantiateCopy(const Template& source, Transform* parent, Place place)
{
    World* world = World::Current();
    if (!world)
        return nullptr;
    std::vector<GameObject*> objects;
    GameObject* root = BuildCopy(source, *world, SceneFor(*world, parent), objects);
    if (root)
    {
        root->SetName(root->name() + "(Clone)");
        place(root->transform());
    }
    world->ActivateLoaded(objects);
    return root;
}
}  // namespace

Template::Template() : m_impl(std::make_unique<Impl>()) {}

Template::~Template()
{
    // The model belongs to the world that made it; if that world is still current and alive,
    // take the model with the template.
    if (GameObject* m = m_impl->model.Get())
        m->GetWorld().DestroyImmediate(m);
}

GameObject* Template::Instantiate(Transform* parent, bool worldPositionStays) const
{
    return InstantiateCopy(*this, parent,
                           [&](Transform& root)
                           {
                               if (parent)
                                   root.SetParent(parent, worldPositionStays);
                           });
}

GameObject* Template::Instantiate(const Vector3& position, const Quaternion& rotation,
                                  Transform* parent) const
{
    return InstantiateCopy(*this, parent,
                           [&](Transform& root)
                           {
                               if (parent)
                                   root.SetParent(parent, false);
                               root.SetPositionAndRotation(position, rotation);
                           });
}

GameObject* Template::model() const
{
    World* world = World::Current();
    if (!world)
        return nullptr;
    if (GameObject* m = m_impl->model.Get())
        return m;
    // Suspended objects in the world's hidden model scene: never activated, so no lifecycle
    // call, no update, and no scene lists or active-object searches see them.
    std::vector<GameObject*> objects;
    GameObject* root = BuildCopy(*this, *world, world->scenes().ModelScene(), objects);
    m_impl->model = Handle<GameObject>(root);
    return root;
}

std::shared_ptr<Template> Resources::Load(const std::string& path)
{
    World* world = World::Current();
    return world ? world->assets().Load<Template>(path) : nullptr;
}

void Resources::UnloadUnusedAssets()
{
    if (World* world = World::Current())
        world->assets().UnloadUnused();
}

GameObject* Instantiate(const Template& source, Transform* parent, bool worldPositionStays)
{
    return source.Instantiate(parent, worldPositionStays);
}

GameObject* Instantiate(const Template& source, const Vector3& position, const Quaternion& rotation,
                        Transform* parent)
{
    return source.Instantiate(position, rotation, parent);
}

}  // namespace engine
