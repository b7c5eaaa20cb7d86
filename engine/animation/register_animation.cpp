/*
 * Makes the animation part known to the engine: enum names and component types go to the type
 * registry, and three asset loaders to the asset database. Each loader reads a JSON file, builds
 * its asset from it and stamps the resource path on the result. Controllers and sequences also
 * receive the current world's asset database, through which they load the clips they name by path.
 */
#include "engine/animation/register_animation.h"

#include <nlohmann/json.hpp>

#include "engine/animation/animator.h"
#include "engine/animation/sequence_player.h"
#include "engine/content/asset_database.h"
#include "engine/content/type_registry.h"
#include "engine/runtime/world.h"

namespace engine
{
namespace
{
// The database of the world loading the asset, so that clips named by path are shared.
AssetDatabase* CurrentAssets()
{
    World* w = World::Current();
    // With no current world the result is nullptr, and FromJson can then use inline clips only.
    return w ? &w->assets() : nullptr;
}
}  // namespace

void RegisterAnimationTypes()
{
    // The initialiser of a local static runs once, even with concurrent callers, so repeated calls
    // register nothing twice.
    static const bool once = []
    {
        auto& registry = TypeRegistry::Instance();
        // Each value is registered under two spellings, so content may use either "UNSCALED_TIME"
        // or "UnscaledTime".
        registry.RegisterEnum<AnimatorUpdateMode>({{"NORMAL", AnimatorUpdateMode::NORMAL},
                                                   {"Normal", AnimatorUpdateMode::NORMAL},
                                                   {"UNSCALED_TIME", AnimatorUpdateMode::UNSCALED_TIME},
                                                   {"UnscaledTime", AnimatorUpdateMode::UNSCALED_TIME}});
        registry.RegisterEnum<SequenceWrapMode>({{"HOLD", SequenceWrapMode::HOLD},
                                                 {"Hold", SequenceWrapMode::HOLD},
                                                 {"LOOP", SequenceWrapMode::LOOP},
                                                 {"Loop", SequenceWrapMode::LOOP},
                                                 {"NONE", SequenceWrapMode::NONE},
                                                 {"None", SequenceWrapMode::NONE}});
        registry.RegisterComponent<Animator>("Animator");
        registry.RegisterComponent<SequencePlayer>("SequencePlayer");
        AssetDatabase::RegisterLoader<AnimationClip>(
            ".json",
            [](const std::string& resourcePath, const std::string& filePath) -> std::shared_ptr<Asset>
            {
                Json json = detail::ReadJsonFile(filePath);
                // A null document ends the load without an asset; FromJson is not called for it.
                if (json.is_null())
                    return nullptr;
                auto clip = AnimationClip::FromJson(json, filePath);
                clip->SetPath(resourcePath);
                return clip;
            },
            "AnimationClip", /*shareAcrossWorlds=*/true);
        AssetDatabase::RegisterLoader<AnimatorController>(
            ".json",
            [](const std::string& resourcePath, const std::string& filePath) -> std::shared_ptr<Asset>
            {
                Json json = detail::ReadJsonFile(filePath);
                if (json.is_null())
                    return nullptr;
                // CurrentAssets is called during the load, not at registration, so the database is
                // that of the world current at that moment. FromJson never returns nullptr, so
                // SetPath needs no check.
                auto controller = AnimatorController::FromJson(json, filePath, CurrentAssets());
                controller->SetPath(resourcePath);
                return controller;
            },
            "AnimatorController", /*shareAcrossWorlds=*/true);
        // The third loader for ".json": the asset type requested, not the extension, tells them
        // apart. Unlike the other two, it leaves shareAcrossWorlds at its default.
        AssetDatabase::RegisterLoader<Sequence>(
            ".json",
            [](const std::string& resourcePath, const std::string& filePath) -> std::shared_ptr<Asset>
            {
                Json json = detail::ReadJsonFile(filePath);
                if (json.is_null())
                    return nullptr;
                auto sequence = Sequence::FromJson(json, filePath, CurrentAssets());
                sequence->SetPath(resourcePath);
                return sequence;
            },
            "Sequence");
        return true;
    }();
    (void)once;
}

}  // namespace engine
