// Per-world cache of loaded assets, and the process-wide table of loaders per asset type.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/content/asset.h"
#include "engine/runtime/fwd.h"

namespace engine
{
// Loads an asset of one type from a file path (already resolved). Returns nullptr after
// reporting an error naming the file.
using AssetLoaderFn =
    std::function<std::shared_ptr<Asset>(const std::string& resourcePath, const std::string& filePath)>;

struct AssetLoader
{
    std::string extension;  // ".json", ".wav"
    AssetLoaderFn load;
    std::string typeName;  // the "type" a JSON asset file names to be given to this loader
};

// Resource paths are relative to <root>/resources/ and may not leave it: "..", absolute paths,
// backslashes and empty segments are rejected with an error naming the path. Templates, data
// assets and the files of registered loaders are cached per world by file, so a second Load of
// the same path gives the same object. Main thread only (the loader table is filled before the
// first world runs).
class AssetDatabase
{
public:
    explicit AssetDatabase(World& world, std::string assetsRoot);
    ~AssetDatabase();

    // Registers how assets of type A (and types derived from it, if they have no loader of
    // their own) are read. Process-wide; call during type registration.
    // `typeName` (optional) lets a JSON file {"type": typeName, ...} loaded without a known
    // type (an asset field of a base type, Resources::Load<Asset>) reach this loader.
    template <class A>
    static void RegisterLoader(std::string extension, AssetLoaderFn load, std::string typeName = {})
    {
        Loaders()[typeid(A)] = AssetLoader{std::move(extension), std::move(load), std::move(typeName)};
    }
    // The loader of exactly this type, or of its nearest registered data-asset base.
    static const AssetLoader* FindLoader(std::type_index type);
    // The loader registered under a JSON "type" name.
    static const AssetLoader* FindLoaderByName(std::string_view typeName);

    // The asset of type A at a resource path ("Animations/Bodyguard"), cached. Data assets and
    // templates are JSON files under resources/; other types use their loader's extension.
    template <class A>
    std::shared_ptr<A> Load(const std::string& resourcePath)
    {
        return std::dynamic_pointer_cast<A>(LoadUntyped(typeid(A), resourcePath));
    }
    // Reports a failure (file, reason) through the log and returns nullptr.
    std::shared_ptr<Asset> LoadUntyped(std::type_index type, const std::string& resourcePath);
    // Like LoadUntyped, but a missing file, a bad path or a type mismatch is returned in
    // `outError` instead of logged (errors inside an existing file are still logged, naming it),
    // so that a content file can report the reference with its own file and object.
    std::shared_ptr<Asset> LoadQuiet(std::type_index type, const std::string& resourcePath,
                                     std::string* outError);
    // The file behind a resource path with an extension ("" when outside the content root).
    std::string ResolvePath(const std::string& resourcePath, const std::string& extension) const;
    // Whether a resource path stays inside the content root (see the class comment).
    static bool IsSafeResourcePath(std::string_view resourcePath);
    const std::string& root() const { return m_root; }
    World& world() const { return m_world; }
    void Clear() { m_cache.clear(); }
    // Drops cached assets that nothing else holds.
    void UnloadUnused();

private:
    static std::unordered_map<std::type_index, AssetLoader>& Loaders();
    std::shared_ptr<Asset> LoadFile(std::type_index type, const std::string& resourcePath,
                                    std::string* outError);
    World& m_world;
    std::string m_root;
    std::unordered_map<std::string, std::shared_ptr<Asset>> m_cache;
    // Files being read right now: an asset that reaches itself through its fields is a cycle.
    std::unordered_set<std::string> m_loading;
};

}  // namespace engine
