// The process-wide cache of content that belongs to no world: parsed scene and template files,
// parsed data-asset documents, and the assets whose loaders declare them immutable (sounds,
// clips, controllers). A level built again, in the same world or in a new one, then creates its
// objects from memory instead of reading, lexing and decoding its files anew.
//
// Entries are keyed by file path and stamped with the file's size and modification time; a
// lookup checks the stamp (one stat call, no read) and reads the file again when it changed, so
// content edited while the process runs is picked up. Scenes can also be registered from memory
// under a name (levels made at run time); a registered scene shadows a file of the same name.
//
// Thread-safe: lookups and inserts take one mutex; files are read and parsed outside it, so two
// threads that miss on the same file at once may both read it (the first insert wins).
// Everything handed out is immutable.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/content/asset.h"
#include "engine/content/type_registry.h"

namespace engine
{
namespace content
{
struct ContentFile;
}

class ContentCache
{
public:
    // What the cache did since the last ResetStats (tests and benchmarks).
    struct Stats
    {
        int64_t fileReads = 0;  // files read and parsed or decoded
        int64_t hits = 0;       // lookups served from memory
    };

    static ContentCache& Instance();

    // The parsed scene file at `filePath`; nullptr when it cannot be read or is not a scene
    // (reported through the log, naming the file).
    std::shared_ptr<const content::ContentFile> SceneFile(const std::string& filePath);

    // A JSON asset file under resources/: a template's parsed content, or the document of any
    // other JSON asset (a data asset). Both empty on failure: `outError` says why when the file
    // could not be read as JSON; a template's own errors are reported through the log.
    struct JsonAsset
    {
        std::shared_ptr<const content::ContentFile> templateFile;
        std::shared_ptr<const Json> document;
    };
    JsonAsset AssetFile(const std::string& filePath, std::string& outError);

    // The world-independent asset of `type` loaded from `filePath` by `load` (called on a miss,
    // outside the lock). Failures (nullptr) are not kept.
    std::shared_ptr<Asset> SharedAsset(std::type_index type, const std::string& filePath,
                                       const std::function<std::shared_ptr<Asset>()>& load);

    // Registers a scene made in memory under `name`, parsed from `document` (an "objects" list).
    // Returns false (errors logged, naming `name`) when the document is not a scene. A scene
    // registered again under the same name replaces the earlier one.
    bool RegisterScene(const std::string& name, Json&& document);
    // The scene registered under `name`, or nullptr.
    std::shared_ptr<const content::ContentFile> RegisteredScene(const std::string& name) const;
    // Forgets a registered scene; true when there was one.
    bool UnregisterScene(const std::string& name);

    // Drops every entry (registered scenes too).
    void Clear();
    Stats stats() const;
    void ResetStats();

private:
    ContentCache() = default;

    struct Stamp
    {
        int64_t size = -1;
        int64_t modified = 0;  // nanoseconds
        bool operator==(const Stamp&) const = default;
    };
    template <class T>
    struct Entry
    {
        Stamp stamp;
        std::shared_ptr<T> value;
    };
    struct AssetKey
    {
        std::type_index type;
        std::string path;
        bool operator==(const AssetKey&) const = default;
    };
    struct AssetKeyHash
    {
        size_t operator()(const AssetKey& k) const
        {
            return std::hash<std::string>()(k.path) ^ (k.type.hash_code() * 0x9e3779b97f4a7c15ull);
        }
    };

    // The file's current stamp; size -1 when it does not exist.
    static Stamp StampOf(const std::string& filePath);

    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Entry<const content::ContentFile>> m_scenes;
    struct AssetFileEntry
    {
        Stamp stamp;
        JsonAsset asset;
    };
    std::unordered_map<std::string, AssetFileEntry> m_assetFiles;
    std::unordered_map<AssetKey, Entry<Asset>, AssetKeyHash> m_assets;
    std::unordered_map<std::string, std::shared_ptr<const content::ContentFile>> m_registeredScenes;
    Stats m_stats;
};

}  // namespace engine
