// The first-encounter cards: when a level of the campaign that introduces a threat is built and
// the player has not had that threat's card yet, a card with its one line (the threat and its
// counter) is shown over the level while the player plans, until the run control is pressed.
// The save store remembers every threat whose card was shown, so each card appears once per
// player: not on a retry, not on later levels.
//
// EncounterCard sits in the persistent scene with the campaign catalogue (scene data); it hears
// the level's chunk scene load and looks the scene up there. Headless it keeps its state and
// the saved record but makes no picture. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/content/scene_manager.h"
#include "engine/content/type_registry.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/campaign/campaign_catalogue.h"

namespace engine
{
class GameObject;
class Image;
class Text;
}  // namespace engine

class EncounterCard : public engine::Component
{
public:
    // Seconds the card takes to fade in.
    static constexpr float FADE_SECONDS = 0.35f;

    // Whether the player has been shown the card of `threat` (read from the save store).
    static bool Seen(Threat threat);

    // True while a card is up; its threat and line.
    bool Shown() const { return m_shown != Threat::NONE; }
    Threat ShownThreat() const { return m_shown; }
    const std::string& ShownLine() const { return m_line; }
    // Cards shown since this component was created.
    int ShownCount() const { return m_shownCount; }

    void OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode mode);
    void GameplayEvents_GameStarted();
    void GameplayEvents_RestartedGame();

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;
    // Content fields: m_catalogue.
    static void Reflect(engine::TypeBuilder<EncounterCard>& b);

    // The campaign catalogue (scene data: "Data/Campaign").
    std::shared_ptr<CampaignCatalogue> m_catalogue;

private:
    void Show(Threat threat, const std::string& line);
    void Hide();
    void Build();

    Threat m_shown = Threat::NONE;
    std::string m_line;
    int m_shownCount = 0;
    float m_clock = 0.0f;
    bool m_subscribed = false;
    engine::Handle<engine::GameObject> m_canvas;
    engine::Handle<engine::Image> m_panel;
    engine::Handle<engine::Text> m_text;
};
