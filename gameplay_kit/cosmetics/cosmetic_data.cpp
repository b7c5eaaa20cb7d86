/*
 * Binds a catalogue item's content fields and draws an item into a UI image, finding the previous
 * item's icon again by its child name alone.
 */
#include "gameplay_kit/cosmetics/cosmetic_data.h"

#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"

namespace VXGameplay
{
void CosmeticData::Reflect(engine::TypeBuilder<CosmeticData>& b)
{
    b.Field("clientID", &CosmeticData::clientID)
        .Field("localKey", &CosmeticData::localKey)
        .Field("gameObject", &CosmeticData::gameObject)
        .Field("displayImage", &CosmeticData::displayImage)
        .Field("displayIcon", &CosmeticData::displayIcon);
}

void ShowCosmeticPicture(engine::Image& image, const CosmeticData& data)
{
    image.SetSprite(data.displayImage);
    if (engine::Transform* old = image.transform().Find(ICON_OBJECT_NAME))
        engine::Destroy(&old->gameObject());
    // Tested only after the old icon is removed, so an item without one doesn't keep its
    // predecessor's.
    if (!data.displayIcon)
        return;
    engine::GameObject* icon = data.displayIcon->Instantiate(&image.transform());
    if (!icon)
        return;
    // The next call's Find depends on this name; without it old icons would pile up.
    icon->SetName(ICON_OBJECT_NAME);
    if (auto* rect = dynamic_cast<engine::RectTransform*>(&icon->transform()))
    {
        // Corner anchors with zero size delta match the parent's rectangle: a 120 by 80 image
        // gives a 120 by 80 icon.
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        rect->SetAnchoredPosition({0, 0});
        rect->SetSizeDelta({0, 0});
    }
}
}  // namespace VXGameplay
