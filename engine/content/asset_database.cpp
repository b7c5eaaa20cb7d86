/*
 * Turns resource paths into assets cached for one world, and holds the loader table shared by the
 * whole process. LoadUntyped logs what LoadQuiet returns as text; LoadQuiet checks the path and
 * the resulting type around LoadFile, which looks in m_cache, then uses a registered loader or
 * goes by the content of the JSON file. Results are stored under the resolved file name, whatever
 * type was asked for. Loaders have to be registered before a load that depends on them. Assets of
 * loaders marked shareAcrossWorlds come from ContentCache, which can hand one object to several
 * worlds.
 */
#include "engine/content/asset_database.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/content/content_cache.h"
#include "engine/content/content_loader.h"
#include "engine/content/resources.h"
#include "engine/content/type_registry.h"
#include "engine/platform/log.h"
#include "engine/runtime/world.h"

namespace engine
{
namespace
{
std::string DefaultRoot()
{
#ifdef GUARDLINE_ASSETS_DIR
    return GUARDLINE_ASSETS_DIR;
#else
    return "assets";
#endif
}

bool FileExists(const std::string& path)
{
    // The error_code overload makes a failed lookup answer false instead of throwing; a directory
    // is false as well.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// Whether a loaded asset can be handed out as `type` (unknown asset types are left to the
// caller's cast).
bool Matches(std::type_index type, const Asset& asset)
{
    if (type == typeid(Asset))
        return true;
    if (type == typeid(Template))
        return dynamic_cast<const Template*>(&asset) != nullptr;
    if (type == typeid(DataAsset))
        return dynamic_cast<const DataAsset*>(&asset) != nullptr;
    const TypeRegistry& registry = TypeRegistry::Instance();
    const TypeInfo* wanted = registry.Find(type);
    // Unregistered types and types that are not data assets pass here; the dynamic_pointer_cast in
    // Load then turns a mismatch into nullptr.
    if (!wanted || wanted->kind != TypeKind::DataAsset)
        return true;
    const TypeInfo* actual = registry.Find(std::type_index(typeid(asset)));
    return actual && actual->IsA(*wanted);
}

std::string KindName(const Asset& asset)
{
    if (dynamic_cast<const Template*>(&asset))
        return "a template";
    if (const TypeInfo* info = TypeRegistry::Instance().Find(std::type_index(typeid(asset))))
        return "a " + info->name;
    return "another kind of asset";
}
}  // namespace

AssetDatabase::AssetDatabase(World& world, std::string assetsRoot)
    : m_world(world), m_root(std::move(assetsRoot))
{
    if (m_root.empty())
        m_root = DefaultRoot();
    // ResolvePath adds "/resources/" itself, so "assets//" is cut to "assets"; the size test keeps
    // a root of "/" from becoming empty.
    while (m_root.size() > 1 && m_root.back() == '/')
        m_root.pop_back();
}

AssetDatabase::~AssetDatabase() = default;

std::unordered_map<std::type_index, AssetLoader>& AssetDatabase::Loaders()
{
    // Built on first use, so a registration made during static initialization finds the table
    // ready.
    static std::unordered_map<std::type_index, AssetLoader> s_loaders;
    return s_loaders;
}

const AssetLoader* AssetDatabase::FindLoader(std::type_index type)
{
    auto& loaders = Loaders();
    if (auto it = loaders.find(type); it != loaders.end())
        return &it->second;
    // A registered data-asset type without a loader of its own uses its base's.
    const TypeInfo* info = TypeRegistry::Instance().Find(type);
    // Walks from the direct base upwards, so the nearest base with a loader wins.
    for (const TypeInfo* b = info ? info->base : nullptr; b; b = b->base)
        if (auto it = loaders.find(b->type); it != loaders.end())
            return &it->second;
    return nullptr;
}

const AssetLoader* AssetDatabase::FindLoaderByName(std::string_view typeName)
{
    // Loaders registered without a JSON name have an empty typeName; an empty query would
    // otherwise match one of them.
    if (typeName.empty())
        return nullptr;
    for (auto& [type, loader] : Loaders())
        if (loader.typeName == typeName)
            return &loader;
    return nullptr;
}

bool AssetDatabase::IsSafeResourcePath(std::string_view path)
{
    if (path.empty() || path.front() == '/' || path.back() == '/')
        return false;
    // A colon could start a drive prefix such as "C:", and a zero byte would cut the path short in
    // C file calls.
    if (path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    // Checks one segment per round. For "A/B" (size 3) start goes 0, 2, 4: "A" and "B" are checked
    // and 4 ends the loop. Whole segments are compared, so "A/../B" is refused while a name such
    // as "a..b" passes.
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// With root "assets", "Sounds/Click" and ".wav" give "assets/resources/Sounds/Click.wav".
std::string AssetDatabase::ResolvePath(const std::string& resourcePath, const std::string& extension) const
{
    if (!IsSafeResourcePath(resourcePath))
        return {};
    return m_root + "/resources/" + resourcePath + extension;
}

std::shared_ptr<Asset> AssetDatabase::LoadUntyped(std::type_index type, const std::string& resourcePath)
{
    std::string error;
    auto asset = LoadQuiet(type, resourcePath, &error);
    // A null asset with an empty error was already reported further down, so nothing is logged
    // twice.
    if (!asset && !error.empty())
        Log::ContentError(m_root + "/resources", "", error);
    return asset;
}

std::shared_ptr<Asset> AssetDatabase::LoadQuiet(std::type_index type, const std::string& resourcePath,
                                                std::string* outError)
{
    std::string local;
    std::string& error = outError ? *outError : local;
    error.clear();
    if (!IsSafeResourcePath(resourcePath))
    {
        error =
            "resource path '" + resourcePath +
            "' is not inside the content root (no '..', '.', empty segments, absolute paths or backslashes)";
        return nullptr;
    }
    std::shared_ptr<Asset> asset;
    try
    {
        asset = LoadFile(type, resourcePath, &error);
    }
    catch (const std::exception& e)
    {
        error = "asset '" + resourcePath + "' could not be loaded: " + e.what();
        return nullptr;
    }
    // The cache is keyed by file alone, so a hit may be an asset that was first loaded as a
    // different type.
    if (asset && !Matches(type, *asset))
    {
        error = "asset '" + resourcePath + "' is " + KindName(*asset) + ", not the requested type";
        return nullptr;
    }
    return asset;
}

std::shared_ptr<Asset> AssetDatabase::LoadFile(std::type_index type, const std::string& resourcePath,
                                               std::string* outError)
{
    std::string& error = *outError;
    // These base types say nothing about the format, so no loader is chosen yet and the JSON
    // content decides.
    const bool generic = type == typeid(Asset) || type == typeid(Template) || type == typeid(DataAsset);
    const AssetLoader* loader = generic ? nullptr : FindLoader(type);

    std::string file = ResolvePath(resourcePath, loader ? loader->extension : std::string(".json"));
    // A hit does not touch the disk: a changed file is seen by this world only after its entry was
    // dropped.
    if (auto it = m_cache.find(file); it != m_cache.end())
        return it->second;
    if (!FileExists(file) && type == typeid(Asset))
    {
        // Untyped: any registered loader's own extension may hold it (sounds are .wav files).
        for (auto& [t, l] : Loaders())
        {
            const std::string candidate = ResolvePath(resourcePath, l.extension);
            // The .json file was already tried above. If several extensions match, the table's
            // unspecified order decides.
            if (l.extension != ".json" && FileExists(candidate))
            {
                loader = &l;
                file = candidate;
                break;
            }
        }
        if (auto it = m_cache.find(file); it != m_cache.end())
            return it->second;
    }
    if (!FileExists(file))
    {
        error = "no asset at resource path '" + resourcePath + "' (looked for " + file + ")";
        return nullptr;
    }
    // An asset enters m_cache only once complete, so when A's fields load B and B's load A again,
    // the second request for A is caught here instead of recursing without end.
    if (m_loading.count(file))
    {
        error = "asset '" + resourcePath + "' refers to itself through its fields";
        return nullptr;
    }
    m_loading.insert(file);
    // Removes the mark on each way out, exceptions included. It refers to `file`, which therefore
    // must not change from here on.
    struct Guard
    {
        std::unordered_set<std::string>& set;
        const std::string& key;
        ~Guard() { set.erase(key); }
    } guard{m_loading, file};

    // An asset shared across worlds is named once, as it is loaded, before any other world can
    // see it: naming it again here would write it while worlds on other threads read it.
    auto loadShared = [&](const AssetLoader& shared)
    {
        // The inner function runs only when ContentCache has no current entry; on a hit the asset
        // keeps the path given by its first load.
        return ContentCache::Instance().SharedAsset(shared.assetType, file,
                                                    [&]
                                                    {
                                                        std::shared_ptr<Asset> loaded =
                                                            shared.load(resourcePath, file);
                                                        if (loaded)
                                                            loaded->SetPath(resourcePath);
                                                        return loaded;
                                                    });
    };
    std::shared_ptr<Asset> asset;
    bool shared = false;
    if (loader)
    {
        shared = loader->shareAcrossWorlds;
        asset = shared ? loadShared(*loader) : loader->load(resourcePath, file);
    }
    else
    {
        std::string parseError;
        const ContentCache::JsonAsset parsed = ContentCache::Instance().AssetFile(file, parseError);
        if (!parsed.templateFile && !parsed.document)
        {
            // A template's own errors were reported as it was parsed.
            if (!parseError.empty())
                Log::ContentError(file, "", parseError);
            return nullptr;
        }
        static const Json NO_DOCUMENT = Json::object();
        const Json& doc = parsed.document ? *parsed.document : NO_DOCUMENT;
        if (parsed.templateFile)
        {
            // The Template wrapper belongs to this world; the parsed file behind it is shared with
            // ContentCache.
            auto tmpl = std::make_shared<Template>();
            tmpl->m_impl->file = parsed.templateFile;
            asset = tmpl;
        }
        else if (doc.is_object() && doc.contains("type") && doc["type"].is_string())
        {
            const std::string typeName = doc["type"].get<std::string>();
            const TypeInfo* info = TypeRegistry::Instance().Find(typeName);
            if (info && info->kind == TypeKind::DataAsset && info->createDataAsset)
            {
                std::shared_ptr<DataAsset> data = info->createDataAsset();
                // Set before the fields are read, so OnLoaded can already use path() and name().
                // Without a "fields" key the record keeps its defaults and OnLoaded still runs.
                data->SetPath(resourcePath);
                content::AssetContext ctx(m_world, file, typeName);
                if (auto fields = doc.find("fields"); fields != doc.end())
                    TypeRegistry::Instance().ReadFields(*info, static_cast<void*>(data.get()), *fields, ctx);
                data->OnLoaded();
                asset = data;
            }
            else if (const AssetLoader* named = FindLoaderByName(typeName))
            {
                // The loader gets the file path, not the document parsed above.
                shared = named->shareAcrossWorlds;
                asset = shared ? loadShared(*named) : named->load(resourcePath, file);
            }
            else
            {
                Log::ContentError(file, "", "unknown asset type '" + typeName + "'");
                return nullptr;
            }
        }
        else
        {
            Log::ContentError(
                file, "",
                "not an asset file: expected {\"objects\": [...]} or {\"type\": name, \"fields\": {...}}");
            return nullptr;
        }
    }
    if (!asset)
        return nullptr;  // the loader reported why
    if (!shared)
        asset->SetPath(resourcePath);
    // Only successes are stored, so a failed load is tried again on the next request.
    m_cache[file] = asset;
    return asset;
}

void AssetDatabase::UnloadUnused()
{
    for (auto it = m_cache.begin(); it != m_cache.end();)
    {
        // A count of 1 is the cache's own reference. ContentCache's reference counts too, so a
        // shared asset stays while it is held there. An asset held by another unused one may need
        // a second call, depending on which is visited first.
        if (it->second.use_count() == 1)
            it = m_cache.erase(it);
        else
            ++it;
    }
}

}  // namespace engine
