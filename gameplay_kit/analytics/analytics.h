#pragma once
// A scene component that starts the outside analytics services for the scene it sits in: sets
// the target frame rate to 60, initialises Facebook (activating the application once it reports
// itself initialised), initialises GameAnalytics at its first frame, and reports an activation
// each time the application returns to the foreground.
//
// It uses its own HTTP client and service stand-ins built from the deployment settings (see
// analytics/providers/analytics_settings.h), polled in its Update; a service left unconfigured
// stays off. Main thread only.

#include <memory>

#include "analytics/providers/analytics_settings.h"
#include "engine/scene/component.h"

namespace engine
{
class HttpClient;
}
namespace VXAnalytics::Analytics
{
class FacebookSdk;
class GameAnalyticsSdk;
}  // namespace VXAnalytics::Analytics

namespace VXGameplay
{

class Analytics : public engine::Component
{
public:
    Analytics();
    ~Analytics() override;

    // Settings to use instead of the data folder's (set before the component is created; tests).
    static void SetSettingsOverride(std::unique_ptr<VXAnalytics::Analytics::AnalyticsSettings> settings);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

    // The stand-ins (nullptr before Awake).
    VXAnalytics::Analytics::FacebookSdk* Facebook() const { return m_facebook.get(); }
    VXAnalytics::Analytics::GameAnalyticsSdk* GameAnalytics() const { return m_gameAnalytics.get(); }

private:
    void OnFacebookInitialised();

    std::shared_ptr<engine::HttpClient> m_http;
    std::shared_ptr<VXAnalytics::Analytics::FacebookSdk> m_facebook;
    std::shared_ptr<VXAnalytics::Analytics::GameAnalyticsSdk> m_gameAnalytics;
    inline static std::unique_ptr<VXAnalytics::Analytics::AnalyticsSettings> s_settingsOverride;
};

// Registers the kit's analytics component type ("Analytics"). Idempotent.
void RegisterGameplayKitAnalyticsTypes();

}  // namespace VXGameplay
