// One item of a cosmetics catalogue, authored as a data asset:
//   {"type": "CosmeticData", "fields": {"clientID": "hat_top", "localKey": "Top Hat",
//    "gameObject": "Prefabs/Cosmetics/HatTop", "displayImage": "builtin:circle",
//    "displayIcon": "Prefabs/Cosmetics/Icons/HatTop"}}
#pragma once

#include <memory>
#include <string>

#include "engine/content/asset.h"
#include "engine/content/resources.h"
#include "engine/content/type_registry.h"
#include "engine/ui/graphic.h"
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
    // The item drawn in UI graphics (a template of images; may be empty), shown over the picture
    // wherever the item is shown (ShowCosmeticPicture), stretched to the picture's rectangle.
    std::shared_ptr<engine::Template> displayIcon;

    // Content fields: clientID, localKey, gameObject, displayImage, displayIcon.
    static void Reflect(engine::TypeBuilder<CosmeticData>& b);
};

// Shows `data` in `image`: its picture, and its icon (when it has one) laid over it as a child
// named ICON_OBJECT_NAME, replacing the icon of an item shown there before.
void ShowCosmeticPicture(engine::Image& image, const CosmeticData& data);
inline constexpr const char* ICON_OBJECT_NAME = "CosmeticIcon";
}  // namespace VXGameplay
