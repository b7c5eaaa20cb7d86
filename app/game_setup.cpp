#include "app/game_setup.h"

#include <cstdio>

#include "analytics/setup/analytics_services.h"
#include "app/autoplay.h"
#include "app/headless_host.h"
#include "app/service_wiring.h"
#include "audio/ui/audio_auto_button.h"
#include "engine/content/scene_manager.h"
#include "engine/host/window_host.h"
#include "engine/platform/log.h"
#include "engine/render/camera.h"
#include "engine/runtime/world_system.h"
#include "engine/setup/engine_setup.h"
#include "game/actors/register_actors.h"
#include "game/progress/game_spine_types.h"
#include "game/round/register_round.h"
#include "gameplay_kit/analytics/analytics.h"
#include "gameplay_kit/economy/register_economy.h"
#include "gameplay_kit/experience/register_experience.h"
#include "gameplay_kit/hud/register_hud.h"
#include "gameplay_kit/ranking/register_ranking.h"
#include "gameplay_kit/rewards/register_rewards.h"
#include "gameplay_kit/sample/kit_sample_round.h"
#include "gameplay_kit/score/score_widget.h"
#include "gameplay_kit/upgrades/upgrade_setup.h"
#include "haptics/manager/haptics_setup.h"

namespace guardline
{
namespace
{
// Feeds a script's events into the input queue at the start of each frame, before the input
// phase reads them; used by the window host, which owns the frame loop.
class ScriptFeeder : public engine::WorldSystem
{
public:
    using WorldSystem::WorldSystem;
    void SetPlayer(ScriptPlayer player) { m_player.emplace(std::move(player)); }
    void OnFrameStart() override
    {
        if (m_player)
            m_player->Feed(world().clock().frameCount, world().input());
    }

private:
    std::optional<ScriptPlayer> m_player;
};
}  // namespace

void RegisterAllTypes()
{
    engine::RegisterEngineTypes();
    // The game's registration brings in the framework core it builds on.
    RegisterGameSpineTypes();
    RegisterRoundTypes();
    RegisterActorTypes();
    VXAnalytics::Analytics::RegisterAnalyticsTypes();
    VXGameplay::RegisterGameplayKitAnalyticsTypes();
    VXGameplay::RegisterEconomyTypes();
    VXGameplay::RegisterUpgradeTypes();
    VXGameplay::RegisterExperienceTypes();
    VXGameplay::RegisterScoreTypes();
    VXGameplay::RegisterKitSampleTypes();
    // Cosmetics come with the progress rewards that build on them.
    VXGameplay::RegisterRewardsTypes();
    VXGameplay::RegisterRankingTypes();
    VXGameplay::RegisterHudTypes();
    VXAudio::RegisterAudioUiTypes();
    VXHaptics::Haptics::RegisterHapticsTypes();
    // Start-up creates the services through hooks that only this layer can install.
    WireServices();
}

std::string FirstSceneName()
{
    return "Boot";
}

bool LoadFirstScene(engine::World& world, const std::string& name)
{
    const int errorsBefore = engine::Log::ContentErrorCount();
    if (!world.scenes().CanLoad(name))
    {
        engine::Log::Error("no scene named '" + name + "' under " + world.settings().assetsPath + "/scenes");
        return false;
    }
    const bool loaded = world.scenes().LoadSceneNow(name, engine::LoadSceneMode::Single);
    return loaded && engine::Log::ContentErrorCount() == errorsBefore;
}

ScriptPlayer::Projector MainCameraProjector()
{
    return [](const engine::Vector3& p) -> std::optional<engine::Vector2>
    {
        engine::Camera* camera = engine::Camera::main();
        if (!camera)
            return std::nullopt;
        const engine::Vector3 s = camera->WorldToScreenPoint(p);
        return engine::Vector2{s.x, s.y};
    };
}

bool WindowHostAvailable()
{
    return engine::DisplayAvailable();
}

int RunWindow(engine::World& world, const CommandLine& options, const std::optional<InputScript>& script)
{
    if (script)
        world.GetSystem<ScriptFeeder>().SetPlayer(ScriptPlayer(*script, MainCameraProjector()));
    engine::HostOptions host;
    host.title = "Guardline";
    if (options.frames)
        host.frames = *options.frames;
    if (!options.screenshotPath.empty())
    {
        host.screenshotPath = options.screenshotPath;
        host.screenshotFrame = options.screenshotFrame.value_or(1);
    }
    const int status = engine::RunWindowHost(world, host);
    // The host ends through the quit notification; the preferences are written here.
    world.prefs().Save();
    return status;
}

int RunAutoplay(engine::World& world, int levels)
{
    AutoplayOptions options;
    options.levels = levels;
    return PlayLevels(world, options);
}

}  // namespace guardline
