#include "gameplay_kit/cosmetics/cosmetic_display.h"

#include "engine/content/resources.h"
#include "engine/scene/game_object.h"
#include "gameplay_kit/cosmetics/cosmetic_manager.h"

namespace VXGameplay
{
void CosmeticDisplay::Reflect(engine::TypeBuilder<CosmeticDisplay>& b)
{
    b.Field("m_nameCaption", &CosmeticDisplay::m_nameCaption);
}

// Polled rather than subscribed: the equipped id is also set by loading the saves, which raises
// no notification, and one string comparison a frame is cheap.
void CosmeticDisplay::Update()
{
    CosmeticManager* manager = CosmeticManager::PeekInstance();
    if (!manager || !manager->GetUnlockManager().IsConfigured())
        return;
    const std::string& current = manager->GetClientIDOfCurrentCosmetic();
    if (current != m_shownId || (m_shownId.empty() && !m_model.IsAlive()))
        Show(current);
}

void CosmeticDisplay::Show(const std::string& clientID)
{
    m_shownId = clientID;
    if (engine::GameObject* old = m_model.Get())
        engine::Destroy(old);
    m_model.Reset();
    CosmeticManager* manager = CosmeticManager::PeekInstance();
    std::shared_ptr<CosmeticData> item = manager ? manager->GetCosmeticFromClientID(clientID) : nullptr;
    if (engine::Text* caption = m_nameCaption.Get())
        caption->SetText(item ? item->localKey : std::string());
    if (item && item->gameObject)
        m_model = engine::Handle<engine::GameObject>(item->gameObject->Instantiate(&transform()));
}
}  // namespace VXGameplay
