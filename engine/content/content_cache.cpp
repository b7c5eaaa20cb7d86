/*
 * Keeps parsed scenes, JSON assets and shared assets in memory for the whole process. The file
 * lookups follow one pattern: stamp the file, look under the mutex for an entry with an equal
 * stamp, otherwise read and parse unlocked, then lock again to store. The stamp is taken before
 * the read, so a file that changes in between is stored with its old stamp and read again next
 * time. Registered scenes carry no stamp and stay until replaced, unregistered or cleared.
 */
#include "engine/content/content_cache.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "engine/content/content_loader.h"
#include "engine/platform/log.h"

namespace engine
{
ContentCache& ContentCache::Instance()
{
    static ContentCache s_cache;
    return s_cache;
}

ContentCache::Stamp ContentCache::StampOf(const std::string& filePath)
{
    struct stat info
    {
    };
    // A missing file, a directory or a failed stat gives the default stamp, whose size of -1 means
    // "no file" to the callers.
    if (filePath.empty() || ::stat(filePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    Stamp stamp;
    stamp.size = static_cast<int64_t>(info.st_size);
    // Seconds and nanoseconds are joined into one number: 2 s and 5 ns give 2000000005.
    stamp.modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

std::shared_ptr<const content::ContentFile> ContentCache::SceneFile(const std::string& filePath)
{
    const Stamp stamp = StampOf(filePath);
    // Without a stamp the lookup is skipped, so a deleted file is not served from memory.
    if (stamp.size >= 0)
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_scenes.find(filePath); it != m_scenes.end() && it->second.stamp == stamp)
        {
            ++m_stats.hits;
            return it->second.value;
        }
    }
    Json doc;
    // Preset because ReadJsonFile, which would fill it, is not called when the stamp shows no
    // file.
    std::string error = "cannot open the file";
    if (stamp.size < 0 || !content::ReadJsonFile(filePath, doc, error))
    {
        Log::ContentError(filePath, "", error);
        return nullptr;
    }
    std::shared_ptr<const content::ContentFile> parsed =
        content::ParseContent(std::move(doc), filePath, false);
    std::lock_guard lock(m_mutex);
    ++m_stats.fileReads;
    // A file that is not a scene stays out: the next load reports it again.
    if (parsed)
        m_scenes[filePath] = {stamp, parsed};
    return parsed;
}

ContentCache::JsonAsset ContentCache::AssetFile(const std::string& filePath, std::string& outError)
{
    const Stamp stamp = StampOf(filePath);
    if (stamp.size >= 0)
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_assetFiles.find(filePath); it != m_assetFiles.end() && it->second.stamp == stamp)
        {
            ++m_stats.hits;
            return it->second.asset;
        }
    }
    auto doc = std::make_shared<Json>();
    outError = "cannot open the file";
    if (stamp.size < 0 || !content::ReadJsonFile(filePath, *doc, outError))
        return {};
    // Left empty from here on, so that a caller who gets an empty result can tell a template's
    // logged errors from a file that could not be read.
    outError.clear();
    JsonAsset asset;
    // Templates keep only their parsed form; other JSON assets their document.
    if (doc->is_object() && doc->contains("objects"))
        asset.templateFile = content::ParseContent(std::move(*doc), filePath, true);
    else
        asset.document = std::move(doc);
    std::lock_guard lock(m_mutex);
    ++m_stats.fileReads;
    if (asset.templateFile || asset.document)
        m_assetFiles[filePath] = {stamp, asset};
    return asset;
}

std::shared_ptr<Asset> ContentCache::SharedAsset(std::type_index type, const std::string& filePath,
                                                 const std::function<std::shared_ptr<Asset>()>& load)
{
    const Stamp stamp = StampOf(filePath);
    // The type is part of the key: one file loaded as two asset types gives two entries.
    AssetKey key{type, filePath};
    if (stamp.size >= 0)
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_assets.find(key); it != m_assets.end() && it->second.stamp == stamp)
        {
            ++m_stats.hits;
            return it->second.value;
        }
    }
    // Outside the lock: a loader may load the assets it refers to (a controller its clips)
    // through the cache again.
    std::shared_ptr<Asset> asset = load();
    std::lock_guard lock(m_mutex);
    ++m_stats.fileReads;
    // Without a stamp a later lookup could not tell whether the asset is still current, so it is
    // returned but not kept.
    if (!asset || stamp.size < 0)
        return asset;
    // try_emplace leaves an existing entry alone. If that has the same stamp, this thread's copy
    // is dropped and the stored one returned; if the stamp differs, the entry is replaced.
    auto [it, added] = m_assets.try_emplace(std::move(key), Entry<Asset>{stamp, asset});
    if (!added && !(it->second.stamp == stamp))
        it->second = {stamp, asset};
    // Another thread may have loaded the same file meanwhile: everyone shares its copy.
    return it->second.value;
}

bool ContentCache::RegisterScene(const std::string& name, Json&& document)
{
    // Parsed before the lock is taken, so other threads are not held up; a failure leaves an
    // earlier scene of that name in place.
    std::shared_ptr<const content::ContentFile> parsed =
        content::ParseContent(std::move(document), "scene '" + name + "' (made in memory)", false);
    if (!parsed)
        return false;
    std::lock_guard lock(m_mutex);
    m_registeredScenes[name] = std::move(parsed);
    return true;
}

std::shared_ptr<const content::ContentFile> ContentCache::RegisteredScene(const std::string& name) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_registeredScenes.find(name);
    return it == m_registeredScenes.end() ? nullptr : it->second;
}

bool ContentCache::UnregisterScene(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    return m_registeredScenes.erase(name) > 0;
}

void ContentCache::Clear()
{
    // This drops the cache's references only; content still held elsewhere stays alive through its
    // shared_ptr.
    std::lock_guard lock(m_mutex);
    m_scenes.clear();
    m_assetFiles.clear();
    m_assets.clear();
    m_registeredScenes.clear();
}

ContentCache::Stats ContentCache::stats() const
{
    std::lock_guard lock(m_mutex);
    return m_stats;
}

void ContentCache::ResetStats()
{
    std::lock_guard lock(m_mutex);
    m_stats = {};
}

}  // namespace engine
