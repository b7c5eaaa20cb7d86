// Base of everything that lives in a world's object table: scene objects and components.
#pragma once

#include <cstdint>
#include <string>

#include "engine/runtime/fwd.h"
#include "engine/scene/handle.h"

namespace engine
{
// An engine object with a name, an identity and a destroyed flag. Owned by its world (scene
// objects) or by its scene object (components); never copied.
class Object
{
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // The stable identity of this object, used by handles.
    const ObjectId& GetObjectId() const { return m_objectId; }
    // Instance number, unique within its world and never reused there (each world counts from
    // 1, so a simulation numbers its objects the same whatever runs beside it).
    int64_t GetInstanceID() const { return m_instanceId; }
    // True once Destroy was requested; the object still exists until the end of the frame.
    bool IsDestroyPending() const { return m_destroyPending; }
    // True from the moment the object is torn down; it is about to be freed.
    bool IsDestroyed() const { return m_destroyed; }
    // The world that owns this object.
    World& GetWorld() const
    {
        ENGINE_ASSERT(m_world != nullptr, "object: not attached to a world yet");
        return *m_world;
    }

private:
    friend class World;
    friend class GameObject;
    ObjectId m_objectId;
    int64_t m_instanceId = 0;
    World* m_world = nullptr;
    bool m_destroyPending = false;
    bool m_destroyed = false;
    double m_destroyTime = 0;  // game time at which a pending destruction is due
};

template <class T>
Handle<T>::Handle(T* object)
{
    if (object)
        m_id = static_cast<const Object*>(object)->GetObjectId();
}

}  // namespace engine
