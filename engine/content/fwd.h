// Forward declarations of the content system (type registry, assets, templates, scenes), for
// headers that only name them: above all the registration hook every component declares,
// `static void Reflect(engine::TypeBuilder<T>&)`.
#pragma once

namespace engine
{
template <class T>
class TypeBuilder;
class TypeRegistry;
struct TypeInfo;
class Asset;
class DataAsset;
class AssetDatabase;
class Template;
class SceneManagerState;
class BoundEvent;
}  // namespace engine
