// Shows the equipped cosmetic's model as a child of its object (a hat on a character's head,
// a suit over the body): when the equipped id changes, the previous model is destroyed and a
// copy of the new item's model is placed under this object. Items without a model show nothing.
// An optional caption shows the equipped item's name.
// Reads the single CosmeticManager; does nothing while none exists. Main thread only.
#pragma once

#include <string>

#include "engine/content/type_registry.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/graphic.h"

namespace VXGameplay
{
class CosmeticDisplay : public engine::Component
{
public:
    void Update() override;
    // The id whose model is shown ("" before the first one).
    const std::string& ShownClientID() const { return m_shownId; }
    // The shown model instance, or nullptr.
    engine::GameObject* ShownModel() const { return m_model.Get(); }

    // Content field: m_nameCaption (optional).
    static void Reflect(engine::TypeBuilder<CosmeticDisplay>& b);

    engine::Handle<engine::Text> m_nameCaption;

private:
    void Show(const std::string& clientID);

    std::string m_shownId;
    engine::Handle<engine::GameObject> m_model;
};
}  // namespace VXGameplay
