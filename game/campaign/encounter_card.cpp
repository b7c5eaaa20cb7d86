#include "game/campaign/encounter_card.h"

#include <algorithm>
#include <sstream>

#include "engine/runtime/time.h"
#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"
#include "engine/ui/graphic.h"
#include "game/events/gameplay_events.h"
#include "game/feel/feel_support.h"
#include "game/save/game_buckets.h"
#include "game/save/vorlix.h"

using namespace engine;

namespace
{
const Color PANEL_COLOR{0.08f, 0.1f, 0.16f, 0.82f};
const Color TEXT_COLOR{1.0f, 0.93f, 0.7f, 1.0f};
// Below the level label, above the playing field.
constexpr Vector2 CARD_CENTRE{540, 1470};
constexpr Vector2 CARD_SIZE{1000, 210};
constexpr int FONT_SIZE = 50;

// The saved record: the names of the threats whose cards were shown, comma separated.
std::string SeenRecord()
{
    return Vorlix::GetString(BucketGameplay::ENCOUNTER_CARDS_SEEN, {});
}

bool Listed(const std::string& record, const std::string& name)
{
    std::stringstream items(record);
    for (std::string item; std::getline(items, item, ',');)
        if (item == name)
            return true;
    return false;
}

// The card's line over two lines of text, broken after its colon ("what: what to do").
std::string TwoLines(const std::string& line)
{
    const size_t colon = line.find(": ");
    return colon == std::string::npos ? line : line.substr(0, colon + 1) + "\n" + line.substr(colon + 2);
}
}  // namespace

bool EncounterCard::Seen(Threat threat)
{
    return Listed(SeenRecord(), ThreatName(threat));
}

void EncounterCard::Awake()
{
    GetWorld().scenes().sceneLoaded.Subscribe(this, &EncounterCard::OnSceneLoaded);
    GameplayEvents::GameStarted.Subscribe(this, &EncounterCard::GameplayEvents_GameStarted);
    GameplayEvents::RestartedGame.Subscribe(this, &EncounterCard::GameplayEvents_RestartedGame);
    m_subscribed = true;
}

void EncounterCard::OnDestroy()
{
    if (!m_subscribed)
        return;
    GetWorld().scenes().sceneLoaded.Unsubscribe(this, &EncounterCard::OnSceneLoaded);
    GameplayEvents::GameStarted.Unsubscribe(this, &EncounterCard::GameplayEvents_GameStarted);
    GameplayEvents::RestartedGame.Unsubscribe(this, &EncounterCard::GameplayEvents_RestartedGame);
    m_subscribed = false;
}

void EncounterCard::OnSceneLoaded(Scene scene, LoadSceneMode)
{
    const CampaignLevel* level = m_catalogue ? m_catalogue->Find(scene.name) : nullptr;
    if (!level || level->m_introduces == Threat::NONE || level->m_card.empty() || Seen(level->m_introduces))
        return;
    // Remembered as it is shown, and written at once: a card is never shown twice, even when
    // the game is closed during the level.
    std::string record = SeenRecord();
    record += (record.empty() ? "" : ",") + std::string(ThreatName(level->m_introduces));
    Vorlix::SetString(BucketGameplay::ENCOUNTER_CARDS_SEEN, record);
    Vorlix::Save();
    Show(level->m_introduces, level->m_card);
}

void EncounterCard::GameplayEvents_GameStarted()
{
    Hide();
}

void EncounterCard::GameplayEvents_RestartedGame()
{
    Hide();
}

void EncounterCard::Show(Threat threat, const std::string& line)
{
    m_shown = threat;
    m_line = line;
    m_clock = 0.0f;
    ++m_shownCount;
    Feel::Trace(std::string("card ") + ThreatName(threat));
    if (!Feel::WindowShown())
        return;
    if (!m_canvas)
        Build();
    if (Text* text = m_text.Get())
        text->SetText(TwoLines(line));
    if (GameObject* canvas = m_canvas.Get())
        canvas->SetActive(true);
}

void EncounterCard::Hide()
{
    m_shown = Threat::NONE;
    if (GameObject* canvas = m_canvas.Get())
        canvas->SetActive(false);
}

void EncounterCard::Build()
{
    GameObject* canvas = Feel::MakeOverlayCanvas("EncounterCardCanvas", 45);
    canvas->transform().SetParent(&transform(), false);
    m_canvas = canvas;
    m_panel = Feel::MakeUiRect(canvas, "EncounterCard", CARD_CENTRE, CARD_SIZE, PANEL_COLOR);
    m_text = Feel::MakeUiText(&m_panel->gameObject(), "EncounterCardText", "", {CARD_SIZE.x / 2, CARD_SIZE.y / 2},
                              CARD_SIZE, FONT_SIZE, TEXT_COLOR);
}

void EncounterCard::LateUpdate()
{
    if (!Shown() || !m_panel)
        return;
    // Fades in, in real time (the card is up while nothing moves yet).
    m_clock += Time::unscaledDeltaTime();
    const float alpha = std::clamp(m_clock / FADE_SECONDS, 0.0f, 1.0f);
    if (Image* panel = m_panel.Get())
        panel->SetColor(Color(PANEL_COLOR.r, PANEL_COLOR.g, PANEL_COLOR.b, PANEL_COLOR.a * alpha));
    if (Text* text = m_text.Get())
        text->SetColor(Color(TEXT_COLOR.r, TEXT_COLOR.g, TEXT_COLOR.b, alpha));
}

void EncounterCard::Reflect(TypeBuilder<EncounterCard>& b)
{
    b.Field("m_catalogue", &EncounterCard::m_catalogue);
}
