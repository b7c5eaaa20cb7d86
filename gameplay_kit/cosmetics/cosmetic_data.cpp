/*
 * Publishes a catalogue item's id, shown name, model and picture under the field names its data
 * asset uses.
 */
#include "gameplay_kit/cosmetics/cosmetic_data.h"

namespace VXGameplay
{
void CosmeticData::Reflect(engine::TypeBuilder<CosmeticData>& b)
{
    b.Field("clientID", &CosmeticData::clientID)
        .Field("localKey", &CosmeticData::localKey)
        .Field("gameObject", &CosmeticData::gameObject)
        .Field("displayImage", &CosmeticData::displayImage);
}
}  // namespace VXGameplay
