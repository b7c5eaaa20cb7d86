// Forward declarations of the scene objects, for headers that only name them (pointers,
// references, handles) and should not pull in their definitions.
#pragma once

namespace engine
{
class Object;
class GameObject;
class Component;
class Transform;
struct ObjectId;
template <class T>
class Handle;
using SceneHandle = int;
}  // namespace engine
