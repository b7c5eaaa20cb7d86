// OrvakCanvas: hides the hold-to-play scene's level-complete screen at creation and shows it on
// OrvakLevelComplete. Subscribed from creation to destruction. Main thread only.
#pragma once

#include "engine/content/type_registry.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class OrvakCanvas : public engine::Component
{
public:
    // Completion: activate the level-complete screen.
    void OrvakCompletedEvent_OrvakLevelComplete();

    void Awake() override;
    void OnDestroy() override;

    // Content field: m_levelCompleteScreen.
    static void Reflect(engine::TypeBuilder<OrvakCanvas>& b);

    engine::Handle<engine::GameObject> m_levelCompleteScreen;

private:
    bool m_subscribed = false;
};
