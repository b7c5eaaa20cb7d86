#pragma once
// A named-event provider that lists the events of the last 10 seconds on screen, newest first.
// Off unless EnableOnScreenDebug(true) was called; then every call becomes one line of text.
//
// The listing is shown by the text element of the scene object "AnalyticsDebug"; when there is
// none, one is created under the scene object "DebugPopupCanvas" (covering that canvas, font size
// 40, black). Without either the listing is kept as text only (DisplayedText). The listing takes
// no pointer input: the game under it stays playable. Main thread only.

#include <string>
#include <vector>

#include "analytics/pipeline/provider.h"
#include "engine/scene/handle.h"
#include "engine/ui/fwd.h"

namespace VXAnalytics::Analytics
{

class AnalyticDebugProvider final : public Provider
{
public:
    // Entries older than this many seconds leave the listing.
    static constexpr double SHOW_SECONDS = 10.0;

    AnalyticDebugProvider();

    // Switches the on-screen listing for every debug provider (off at start).
    static void EnableOnScreenDebug(bool enabled) { s_activeScreenDebug = enabled; }
    static bool IsOnScreenDebugEnabled() { return s_activeScreenDebug; }

    void StartSession() override;
    void FlushSession() override;
    void LogAdEventInternal(const std::string& eventName) override;
    void LogEventInternal(const std::string& eventName, EventParameters parameters) override;
    void LogErrorEventInternal(const std::string& eventName, const std::string& errorDescription) override;
    void StartTimedEventInternal(const std::string& eventName, EventParameters parameters) override;
    void StopTimedEventInternal(const std::string& eventName) override;
    void ProductPurchasedInternal(double price, const std::string& currencyCode,
                                  const std::string& productCode, const std::string& transactionID,
                                  const std::string& receipt) override;

    // Adds an entry at the current time and rebuilds the listing.
    void PrintEventOnScreen(const std::string& text);
    // The listing as last rebuilt: one line per recent entry, newest first.
    const std::string& DisplayedText() const { return m_text; }

    // Names of the on-screen element and of the canvas it is created under.
    static constexpr const char* TEXT_OBJECT_NAME = "AnalyticsDebug";
    static constexpr const char* CANVAS_OBJECT_NAME = "DebugPopupCanvas";
    static constexpr int FONT_SIZE = 40;

private:
    struct FiredEvent
    {
        std::string text;
        double time = 0.0;  // seconds since start-up
    };

    // The on-screen text element: found by name, else created under the debug canvas; nullptr
    // when neither exists.
    engine::Text* FindOrCreateText();

    std::vector<FiredEvent> m_firedEvents;
    std::string m_text;
    engine::Handle<engine::Text> m_onScreenText;
    inline static bool s_activeScreenDebug = false;
};

}  // namespace VXAnalytics::Analytics
