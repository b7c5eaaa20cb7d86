#include "game/campaign/encounter_card.h"

#include <algorithm>
#include <sstream>
#include <vector>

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
// Below the level label, above the playing field: its top edge stays put as lines are added.
constexpr float CARD_TOP = 1580;
constexpr float CARD_WIDTH = 1000;
constexpr float LINE_HEIGHT = 70;
constexpr float CARD_MARGIN = 26;
constexpr int FONT_SIZE = 58;
// Characters of the card's text per line (the font's average advance at that size).
constexpr size_t CHARS_PER_LINE = 34;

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

// The card's line as lines of text that fit the card: broken after its colon ("what: what to
// do"), and each part between words where it would run wider than the card.
std::vector<std::string> Wrapped(const std::string& line)
{
    std::vector<std::string> parts;
    const size_t colon = line.find(": ");
    if (colon == std::string::npos)
        parts = {line};
    else
        parts = {line.substr(0, colon + 1), line.substr(colon + 2)};
    std::vector<std::string> lines;
    for (const std::string& part : parts)
    {
        std::stringstream words(part);
        std::string current;
        for (std::string word; words >> word;)
        {
            if (!current.empty() && current.size() + 1 + word.size() > CHARS_PER_LINE)
            {
                lines.push_back(current);
                current.clear();
            }
            current += (current.empty() ? "" : " ") + word;
        }
        if (!current.empty())
            lines.push_back(current);
    }
    return lines;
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
    const std::vector<std::string> lines = Wrapped(line);
    std::string text;
    for (const std::string& l : lines)
        text += (text.empty() ? "" : "\n") + l;
    const Vector2 size{CARD_WIDTH, LINE_HEIGHT * static_cast<float>(lines.size()) + 2 * CARD_MARGIN};
    const Vector2 centre{540, CARD_TOP - size.y / 2};
    if (Image* panel = m_panel.Get())
        Feel::PlaceUi(panel->gameObject(), centre, size);
    if (Text* label = m_text.Get())
    {
        label->SetText(text);
        Feel::PlaceUi(label->gameObject(), {size.x / 2, size.y / 2}, size);
    }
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
    // Placed and sized for its text when shown.
    m_panel =
        Feel::MakeUiRect(canvas, "EncounterCard", {540, CARD_TOP}, {CARD_WIDTH, LINE_HEIGHT}, PANEL_COLOR);
    m_text =
        Feel::MakeUiText(&m_panel->gameObject(), "EncounterCardText", "", {CARD_WIDTH / 2, LINE_HEIGHT / 2},
                         {CARD_WIDTH, LINE_HEIGHT}, FONT_SIZE, TEXT_COLOR);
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
