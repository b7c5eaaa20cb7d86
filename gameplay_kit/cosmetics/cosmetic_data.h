// One item of a cosmetics catalogue, authored as a data asset:
//   {"type": "CosmeticData", "fields": {"clientID": "hat_top", "localKey": "Top Hat",
//    "gameObject": "Prefabs/Cosmetics/HatTop", "displayImage": "builtin:circle"}}
#pragma once

#include <memory>
#include <string>

#include "engine/content/asset.h"
#include "engine/content/resources.h"
#include "engine/content/type_registry.h"
#include "engine/ui/sprite.h"

namespace VXGameplay
{
class CosmeticData : public engine::DataAsset
{
public:
    // Unique id of the item: the key in every list and save.
    std::string clientID;
    // The item's name as shown (written to captions unchanged).
    std::string localKey;
    // The item's model (may be empty).
    std::shared_ptr<engine::Template> gameObject;
    // The item's picture (may be empty).
    std::shared_ptr<engine::Sprite> displayImage;

    // Content fields: clientID, localKey, gameObject, displayImage.
    static void Reflect(engine::TypeBuilder<CosmeticData>& b);
};
}  // namespace VXGameplay
