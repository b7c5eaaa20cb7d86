/*
 * Hooks audio into the engine's registries: the type registry gets the component types, the asset
 * database gets the loaders. Both loaders turn a file into an asset and set its resource path
 * before handing it back; the mixer loader logs a file it cannot read or parse and returns null.
 */
#include "engine/audio/register_audio.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "engine/audio/audio_source.h"
#include "engine/content/asset_database.h"
#include "engine/content/type_registry.h"
#include "engine/platform/file_read.h"
#include "engine/platform/log.h"

namespace engine
{
void RegisterAudioTypes()
{
    // The initialiser of a function-local static runs once, even when threads race to it, so a
    // repeated call registers nothing twice.
    static const bool once = []
    {
        auto& registry = TypeRegistry::Instance();
        registry.RegisterComponent<AudioSource>("AudioSource");
        registry.RegisterComponent<AudioListener>("AudioListener");
        AssetDatabase::RegisterLoader<AudioClip>(
            ".wav",
            [](const std::string& resourcePath, const std::string& filePath) -> std::shared_ptr<Asset>
            {
                auto clip = AudioClip::LoadWav(filePath);
                clip->SetPath(resourcePath);
                return clip;
            });
        AssetDatabase::RegisterLoader<AudioMixer>(
            ".json",
            [](const std::string& resourcePath, const std::string& filePath) -> std::shared_ptr<Asset>
            {
                std::string error;
                const std::optional<std::string> text = ReadFileLimited(filePath, CONTENT_FILE_LIMIT, error);
                if (!text)
                {
                    Log::ContentError(filePath, "audio mixer", error);
                    return nullptr;
                }
                // The third argument turns exceptions off: bad syntax gives a discarded value,
                // which the next test catches, instead of a throw out of the loader.
                Json json = Json::parse(*text, nullptr, false);
                if (json.is_discarded())
                {
                    Log::ContentError(filePath, "audio mixer", "cannot read the file as JSON");
                    return nullptr;
                }
                auto mixer = AudioMixer::FromJson(json, filePath);
                mixer->SetPath(resourcePath);
                return mixer;
            },
            "AudioMixer");
        return true;
    }();
    (void)once;
}

}  // namespace engine
