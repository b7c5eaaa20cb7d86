// Per-world cache of loaded assets, and the process-wide table of loaders per asset type.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/content/asset.h"

namespace engine
{
class World;

// Loads an asset of one type from a file path (already resolved). Returns nullptr after
// reporting an error naming the file.
using AssetLoaderFn = std::function<std::shared_ptr<Asset>(const std::string& resourcePath, const std::string& filePath)>;

struct AssetLoader
{
    std::string extension;  // ".json", ".wav"
    AssetLoaderFn load;
};

class AssetDatabase
{
public:
    explicit AssetDatabase(World& world, std::string assetsRoot);
    ~AssetDatabase();

    // Registers how assets of type A (and types derived from it, if they have no loader of
    // their own) are read. Process-wide; call during type registration.
    template <class A>
    static void RegisterLoader(std::string extension, AssetLoaderFn load)
    {
        Loaders()[typeid(A)] = AssetLoader{std::move(extension), std::move(load)};
    }
    static const AssetLoader* FindLoader(std::type_index type);

    // The asset of type A at a resource path ("Animations/Bodyguard"), cached. Data assets and
    // templates are JSON files under resources/; other types use their loader's extension.
    template <class A>
    std::shared_ptr<A> Load(const std::string& resourcePath)
    {
        return std::dynamic_pointer_cast<A>(LoadUntyped(typeid(A), resourcePath));
    }
    std::shared_ptr<Asset> LoadUntyped(std::type_index type, const std::string& resourcePath);
    // The file behind a resource path with an extension ("" when outside the content root).
    std::string ResolvePath(const std::string& resourcePath, const std::string& extension) const;
    const std::string& root() const { return m_root; }
    void Clear() { m_cache.clear(); }

private:
    static std::unordered_map<std::type_index, AssetLoader>& Loaders();
    World& m_world;
    std::string m_root;
    std::unordered_map<std::string, std::shared_ptr<Asset>> m_cache;
};

}  // namespace engine
