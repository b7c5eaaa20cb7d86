/*
 * Turns provider calls into lines of text and keeps them in a short, time-stamped list. The
 * overrides test one static switch shared by all instances, build their text and hand it to
 * PrintEventOnScreen, which appends the entry, rebuilds the whole listing and passes it to the
 * scene's text element. Ageing happens only during such a rebuild, as no timer runs here. The
 * element is looked up at the first print and remembered through a handle.
 */
#include "analytics/pipeline/analytic_debug_provider.h"

#include <memory>

#include "core/utils/json_serializer.h"
#include "engine/runtime/time.h"
#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace VXAnalytics::Analytics
{
namespace
{
// A parameter's text: strings as they are, everything else as its JSON text.
std::string ValueText(const VXCore::Utils::Value& value)
{
    if (const std::string* text = value.AsString())
        return *text;
    // Falls back to "?" when encoding fails, so one bad parameter does not cost the whole line.
    return VXCore::Utils::JsonSerializer::JsonEncode(value).value_or(std::string("?"));
}
}  // namespace

AnalyticDebugProvider::AnalyticDebugProvider() : Provider("Debug") {}

void AnalyticDebugProvider::StartSession()
{
    if (s_activeScreenDebug)
        PrintEventOnScreen("START SESSION");
}

void AnalyticDebugProvider::FlushSession()
{
    if (s_activeScreenDebug)
        PrintEventOnScreen("FLUSH SESSION");
}

void AnalyticDebugProvider::LogAdEventInternal(const std::string& eventName)
{
    if (s_activeScreenDebug)
        PrintEventOnScreen(eventName);
}

void AnalyticDebugProvider::LogEventInternal(const std::string& eventName, EventParameters parameters)
{
    // Leaving before the text is built spares the JSON encoding while the listing is off.
    if (!s_activeScreenDebug)
        return;
    std::string text = eventName;
    // A null `parameters` means none. Event "buy" with item "hat" and count 2 becomes "buy:- item
    // = hat:- count = 2".
    if (parameters != nullptr)
        for (const auto& [key, value] : *parameters)
            text += ":- " + key + " = " + ValueText(value);
    PrintEventOnScreen(text);
}

void AnalyticDebugProvider::LogErrorEventInternal(const std::string& eventName,
                                                  const std::string& errorDescription)
{
    if (s_activeScreenDebug)
        PrintEventOnScreen("ERROR EVENT: " + eventName + ", " + errorDescription);
}

void AnalyticDebugProvider::StartTimedEventInternal(const std::string& eventName, EventParameters parameters)
{
    if (!s_activeScreenDebug)
        return;
    const std::string text = "START TIMED EVENT: " + eventName;
    // The prefixed text serves as the event name, so the parameters are appended in the same form
    // as for a plain event.
    if (CanSendEvent(text))
        LogEventInternal(text, parameters);
}

void AnalyticDebugProvider::StopTimedEventInternal(const std::string& eventName)
{
    if (s_activeScreenDebug)
        PrintEventOnScreen("STOP TIMED EVENT: " + eventName);
}

void AnalyticDebugProvider::ProductPurchasedInternal(double /*price*/, const std::string& /*currencyCode*/,
                                                     const std::string& /*productCode*/,
                                                     const std::string& transactionID,
                                                     const std::string& receipt)
{
    if (!s_activeScreenDebug)
        return;
    // Two entries are made; as the newest is listed first, the receipt ends up above the
    // transaction ID.
    PrintEventOnScreen("Debug Provider - transactionID: " + transactionID);
    PrintEventOnScreen("Debug Provider - receipt: " + receipt);
}

void AnalyticDebugProvider::PrintEventOnScreen(const std::string& text)
{
    // One reading serves both the new entry and the age tests, so the new entry has age 0 and is
    // kept.
    const double now = engine::Time::realtimeSinceStartup();
    m_firedEvents.push_back({text, now});
    m_text.clear();
    // Newest first; entries that have been shown for the full period are dropped as we pass.
    for (std::size_t i = m_firedEvents.size(); i-- > 0;)
    {
        // An entry printed at 3.0 is still listed at 12.9 (age 9.9) and dropped at 13.0 (age
        // 10.0).
        if (now - m_firedEvents[i].time >= SHOW_SECONDS)
        {
            // Walking from the back makes this erase harmless to the index: only entries already
            // visited move down.
            m_firedEvents.erase(m_firedEvents.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        m_text += m_firedEvents[i].text;
        m_text += "\n";
    }
    // With no element to write to, m_text still holds the listing, and the next print searches
    // again.
    if (engine::Text* shown = FindOrCreateText())
        shown->SetText(m_text);
}

engine::Text* AnalyticDebugProvider::FindOrCreateText()
{
    if (engine::Text* known = m_onScreenText.Get())
        return known;
    engine::World* world = engine::World::Current();
    if (!world)
        return nullptr;
    // An object of this name counts only if it has a Text component; otherwise the search goes on
    // to the canvas.
    if (engine::GameObject* existing = world->Find(TEXT_OBJECT_NAME))
        if (auto* text = existing->GetComponent<engine::Text>())
        {
            // A listing over the game only shows: the pointer goes through to what lies under it.
            text->SetRaycastTarget(false);
            m_onScreenText = engine::Handle<engine::Text>(text);
            return text;
        }
    engine::GameObject* canvas = world->Find(CANVAS_OBJECT_NAME);
    if (!canvas)
        return nullptr;
    engine::GameObject* object = world->CreateGameObject(TEXT_OBJECT_NAME);
    // The transform is replaced before parenting and before the cast below, whose result is used
    // without a null test and so relies on this step.
    object->ReplaceTransform(std::make_unique<engine::RectTransform>());
    object->transform().SetParent(&canvas->transform(), false);
    auto* rect = dynamic_cast<engine::RectTransform*>(&object->transform());
    // At the canvas's position, as large as the canvas's rectangle times its scale.
    engine::Vector2 size{0, 0};
    // A canvas rectangle of 1920 by 1080 at scale 0.5 gives 960 by 540. The size stays zero when
    // the canvas has no RectTransform.
    if (auto* canvasRect = dynamic_cast<engine::RectTransform*>(&canvas->transform()))
        size = {canvasRect->rect().width * canvas->transform().localScale().x,
                canvasRect->rect().height * canvas->transform().localScale().y};
    rect->SetSizeDelta(size);
    object->transform().SetPosition(canvas->transform().position());
    auto* text = object->AddComponent<engine::Text>();
    text->SetRaycastTarget(false);
    text->SetFontSize(FONT_SIZE);
    text->SetColor(engine::Color{0, 0, 0, 1});
    m_onScreenText = engine::Handle<engine::Text>(text);
    return text;
}

}  // namespace VXAnalytics::Analytics
