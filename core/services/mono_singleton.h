// Base of single-instance scene managers: one live T per world, found in the loaded scenes or
// created on first use of Instance(), with Init() called exactly once for that instance.
//
//   class ScoreManager : public VXCore::MonoSingleton<ScoreManager> {
//   protected:
//       void Init() override { ... }
//   };
//   ScoreManager::Instance()->AddPoints(3);
//
// The instance is held by a weak handle, so when its world destroys it (or the world itself
// goes) Instance() reads as empty again and the next use finds or creates a new one, which is
// initialised anew. Once the application is quitting no new instance is created. A second T
// created while one is live destroys itself (at the end of the frame: a component cannot be
// freed inside its own creation) and is never initialised. The instance and its flags are held
// per world (engine::WorldLocal): Instance() answers for the calling thread's current world.
#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>

#include "engine/platform/application.h"
#include "engine/runtime/world.h"
#include "engine/runtime/world_local.h"

namespace VXCore
{
namespace detail
{
// The demangled class name of `type` without namespaces or template arguments' qualifiers.
std::string UnqualifiedTypeName(const std::type_info& type);
}  // namespace detail

template <class T>
class MonoSingleton : public engine::Component
{
public:
    // The live instance: found, or created on an object named `T::SingletonName()`. Null after
    // quit has begun (when none is left) and when no world runs.
    static T* Instance();
    // The live instance without finding or creating one.
    static T* PeekInstance() { return s_instance->Get(); }
    // True while a live instance exists.
    static bool HasInstance() { return s_instance->IsAlive(); }
    // Forgets the instance and the quitting flag (tests; a World's end does this by itself).
    static void ResetForTests();

    // Kept for callers that ask; nothing reads it.
    virtual bool PerisistBetweenScenes() const { return false; }
    // Does nothing; T::Instance()->Touch() forces the instance to exist.
    void Touch() {}
    // True for an instance created by Instance() because none was in the scene.
    bool IsTemporaryInstance() const { return m_isTemporaryInstance; }

    // Registers the instance (or destroys a duplicate). Derived classes that need the hook
    // must call MonoSingleton<T>::Awake() first.
    void Awake() override;
    // Sets the type's quitting flag. Derived overrides must call it.
    void OnApplicationQuit() override;
    void OnDestroy() override;

protected:
    // Initialisation hook, run once per instance. Base: nothing.
    virtual void Init() {}
    // The object name used when Instance() creates the manager: the class name without its
    // namespace ("GameProgressManager"). A derived class may hide it with another name.
    static std::string SingletonName() { return detail::UnqualifiedTypeName(typeid(T)); }

private:
    static bool IsQuitting();
    static void InitialiseOnce(T* instance);

    // Per world, so that each world (each simulation, each test) has its own instance.
    inline static engine::WorldLocal<engine::Handle<T>> s_instance;
    inline static engine::WorldLocal<bool> s_isInitialized;
    // World serial whose quit notification has reached a T; 0 when none.
    inline static engine::WorldLocal<uint32_t> s_quittingWorld;
    bool m_isTemporaryInstance = false;
    bool m_isDuplicate = false;
};

template <class T>
bool MonoSingleton<T>::IsQuitting()
{
    engine::World* world = engine::World::Current();
    if (!world)
        return true;
    const uint32_t quitting = s_quittingWorld;
    return (quitting != 0 && quitting == world->serial()) || engine::Application::isQuitting();
}

template <class T>
void MonoSingleton<T>::InitialiseOnce(T* instance)
{
    if (s_isInitialized)
        return;
    // Set before the call so that Init() reading Instance() does not recurse into itself.
    s_isInitialized = true;
    engine::GameObject& object = instance->gameObject();
    if (!object.transform().parent())
        object.GetWorld().DontDestroyOnLoad(&object);
    static_cast<MonoSingleton<T>*>(instance)->Init();
}

template <class T>
T* MonoSingleton<T>::Instance()
{
    T* instance = s_instance->Get();
    if (!instance)
    {
        // A dead instance (its world or object is gone) takes its initialisation with it.
        s_isInitialized = false;
        if (IsQuitting())
            return nullptr;
        engine::World* world = engine::World::Current();
        instance = world->FindObjectOfType<T>();
        if (instance && static_cast<MonoSingleton<T>*>(instance)->m_isDuplicate)
            instance = nullptr;
        if (!instance)
        {
            engine::GameObject* object = world->CreateGameObject(T::SingletonName());
            // AddComponent runs Awake, which records the instance and initialises it.
            instance = object->AddComponent<T>();
            static_cast<MonoSingleton<T>*>(instance)->m_isTemporaryInstance = true;
        }
        s_instance = engine::Handle<T>(instance);
    }
    InitialiseOnce(instance);
    return instance;
}

template <class T>
void MonoSingleton<T>::Awake()
{
    T* self = static_cast<T*>(this);
    T* current = s_instance->Get();
    if (current && current != self)
    {
        m_isDuplicate = true;
        engine::Destroy(this);
        return;
    }
    if (!current)
    {
        s_instance = engine::Handle<T>(self);
        s_isInitialized = false;
    }
    InitialiseOnce(self);
}

template <class T>
void MonoSingleton<T>::OnApplicationQuit()
{
    if (engine::World* world = engine::World::Current())
        s_quittingWorld = world->serial();
}

template <class T>
void MonoSingleton<T>::OnDestroy()
{
    if (!m_isDuplicate && s_instance->Get() == static_cast<T*>(this))
    {
        s_instance->Reset();
        s_isInitialized = false;
    }
}

template <class T>
void MonoSingleton<T>::ResetForTests()
{
    s_instance->Reset();
    s_isInitialized = false;
    s_quittingWorld = 0;
}

}  // namespace VXCore
