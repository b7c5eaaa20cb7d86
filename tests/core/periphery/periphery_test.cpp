// Device settings from the locale, the offline test, and the memory-warning relay.
#include <gtest/gtest.h>

#include "common/world/world_fixture.h"
#include "core/periphery/app_delegate_loudspeaker.h"
#include "core/periphery/device_settings_manager.h"
#include "core/periphery/network_settings_manager.h"

namespace
{
TEST(DeviceSettings, LanguageAndRegionComeFromTheLocale)
{
    struct Case
    {
        const char* locale;
        const char* language;
        const char* region;
    };
    // Language and region are split at an underscore or a hyphen, anything from a dot or an at
    // sign is dropped, and the region is put in capitals, so pt-br gives pt and BR. A bare
    // language leaves the region empty, while C and POSIX fall back to en and US.
    const Case cases[] = {
        {"fr_CA.UTF-8", "fr", "CA"}, {"de_DE@euro", "de", "DE"}, {"pt-br", "pt", "BR"}, {"ja", "ja", ""},
        {"C", "en", "US"},           {"", "en", "US"},           {"POSIX", "en", "US"},
    };
    for (const Case& c : cases)
    {
        VXCore::DeviceSettings settings{std::string(c.locale)};
        EXPECT_EQ(settings.GetLanguageCode(), c.language) << c.locale;
        EXPECT_EQ(settings.GetRegion(), c.region) << c.locale;
        EXPECT_TRUE(settings.IsStoragePermissionGranted());
    }
}

class PeripheryTest : public testing_support::WorldTest
{
};

TEST_F(PeripheryTest, OfflineTestFollowsReachability)
{
    VXCore::NetworkSettingsManager manager(nullptr, nullptr);
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_FALSE(manager.IsAirplaneMode());
    // The same manager must notice the change, so reachability has to be read at the call and not
    // remembered from construction.
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    EXPECT_TRUE(manager.IsAirplaneMode());
}

TEST_F(PeripheryTest, MemoryWarningIsRelayedOnlyWhenReady)
{
    auto* loudspeaker =
        world->CreateGameObject("AppDelegateLoudspeaker")->AddComponent<VXCore::AppDelegateLoudspeaker>();
    int warnings = 0;
    // The lambda counts into a local by reference, which outlives the calls made below.
    loudspeaker->MemoryWarning.Subscribe(
        engine::Delegate<void()>::FromCallable(nullptr, [&] { ++warnings; }));
    loudspeaker->ReceivedMemoryWarning();
    EXPECT_EQ(warnings, 0);
    loudspeaker->SetReadyForMessages(true);
    loudspeaker->ReceivedMemoryWarning();
    // One and not two: the warning received before the component was ready is dropped, not held
    // back for later delivery.
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(VXCore::AppDelegateLoudspeaker::Find(), loudspeaker);
}
}  // namespace
