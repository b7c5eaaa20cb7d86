#include "app/game_setup.h"

#include <cstdio>

#include "analytics/pipeline/analytic_debug_provider.h"
#include "analytics/setup/analytics_services.h"
#include "app/autoplay.h"
#include "app/exit_status.h"
#include "app/headless_host.h"
#include "app/play_record.h"
#include "app/route_plan.h"
#include "app/service_wiring.h"
#include "app/solver.h"
#include "audio/ui/audio_auto_button.h"
#include "core/ui/register_settings.h"
#include "debug_menu/menu/register_debug_menu.h"
#include "engine/content/scene_manager.h"
#include "engine/host/window_host.h"
#include "engine/platform/log.h"
#include "engine/render/camera.h"
#include "engine/runtime/world_system.h"
#include "engine/setup/engine_setup.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/actors/register_actors.h"
#include "game/campaign/register_campaign.h"
#include "game/feel/register_feel.h"
#include "game/levels/chunk.h"
#include "game/levels/run_time_levels.h"
#include "game/progress/game_spine_types.h"
#include "game/round/register_round.h"
#include "game/save/game_buckets.h"
#include "game/save/vorlix.h"
#include "game/tutorial/register_tutorial.h"
#include "gameplay_kit/analytics/analytics.h"
#include "gameplay_kit/economy/register_economy.h"
#include "gameplay_kit/experience/register_experience.h"
#include "gameplay_kit/helpers/register_helpers.h"
#include "gameplay_kit/hud/register_hud.h"
#include "gameplay_kit/patterns/pattern.h"
#include "gameplay_kit/pool/timed_pool_spawner.h"
#include "gameplay_kit/ranking/register_ranking.h"
#include "gameplay_kit/rewards/register_rewards.h"
#include "gameplay_kit/sample/kit_sample_round.h"
#include "gameplay_kit/score/score_widget.h"
#include "gameplay_kit/splines/spline_users.h"
#include "gameplay_kit/state_machine/state_cycler.h"
#include "gameplay_kit/upgrades/upgrade_setup.h"
#include "haptics/manager/haptics_setup.h"

namespace guardline
{
namespace
{
// Feeds a script's events into the input queue at the start of each frame, before the input
// phase reads them; used by the window host, which owns the frame loop. A plain script counts
// its frames from the run's start; a recorded play counts them from its level's start, as the
// headless host does: frame 0 is the frame after the one in which the level's chunks appeared
// (they load at the start of a frame, before the systems run).
class ScriptFeeder : public engine::WorldSystem
{
public:
    using WorldSystem::WorldSystem;
    void SetPlayer(ScriptPlayer player, bool fromLevelStart)
    {
        m_player.emplace(std::move(player));
        m_fromLevelStart = fromLevelStart;
    }
    void OnFrameStart() override
    {
        if (!m_player)
            return;
        const int frameCount = world().clock().frameCount;
        if (!m_fromLevelStart)
        {
            m_player->Feed(frameCount, world().input());
            return;
        }
        if (m_appearFrame < 0)
        {
            if (!world().FindObjectOfType<VXGameplay::Chunk>())
                return;
            m_appearFrame = frameCount;
        }
        const int frame = frameCount - m_appearFrame - 1;
        if (frame > 0)
            m_player->Feed(frame, world().input());
    }

private:
    std::optional<ScriptPlayer> m_player;
    bool m_fromLevelStart = false;
    int m_appearFrame = -1;
};
}  // namespace

void RegisterAllTypes()
{
    engine::RegisterEngineTypes();
    // The game's registration brings in the framework core it builds on.
    RegisterGameSpineTypes();
    RegisterRoundTypes();
    RegisterActorTypes();
    RegisterFeelTypes();
    RegisterCampaignTypes();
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
    VXUserInterface::RegisterSettingsTypes();
    RegisterTutorialTypes();
    // The toolkit's scene components and the debug menu.
    VXGameplay::RegisterGameplayKitHelperTypes();
    VXGameplay::RegisterGameplayKitPoolTypes();
    VXGameplay::RegisterGameplayKitSplineTypes();
    VXGameplay::RegisterGameplayKitPatternTypes();
    VXGameplay::RegisterGameplayKitStateMachineTypes();
    VXDebug::DebugMenu::RegisterDebugMenuTypes();
    // Start-up creates the services through hooks that only this layer can install.
    WireServices();
}

std::string FirstSceneName()
{
    return "Boot";
}

bool AddDebugMenu(engine::World& world)
{
    return VXDebug::DebugMenu::AddDebugMenu(world) != nullptr;
}

bool LoadFirstScene(engine::World& world, const std::string& name)
{
    // The error count runs on for the whole process, so the result compares it with its value
    // before the load. If it was 2 and is 3 afterwards, the answer is false even when LoadSceneNow
    // reported success.
    const int errorsBefore = engine::Log::ContentErrorCount();
    // Checked up front so that a mistyped name gives a message with the folder that was searched.
    if (!world.scenes().CanLoad(name))
    {
        engine::Log::Error("no scene named '" + name + "' under " + world.settings().assetsPath + "/scenes");
        return false;
    }
    const bool loaded = world.scenes().LoadSceneNow(name, engine::LoadSceneMode::Single);
    return loaded && engine::Log::ContentErrorCount() == errorsBefore;
}

void EnableAnalyticsDebug(engine::World& world)
{
    using VXAnalytics::Analytics::AnalyticDebugProvider;
    AnalyticDebugProvider::EnableOnScreenDebug(true);
    // The listing is switched on before this test, so it also works with a canvas that the scene
    // brought along. The name is the only key: a second call finds the first call's canvas and
    // adds no other.
    if (world.Find(AnalyticDebugProvider::CANVAS_OBJECT_NAME))
        return;
    // An overlay above the game's canvases for the listing, kept across scene loads.
    engine::GameObject* canvas = world.CreateGameObject(AnalyticDebugProvider::CANVAS_OBJECT_NAME);
    // The new object's transform is exchanged for a RectTransform before the canvas components are
    // added, since UI layout works on rectangles.
    canvas->ReplaceTransform(std::make_unique<engine::RectTransform>());
    auto* overlay = canvas->AddComponent<engine::Canvas>();
    overlay->SetRenderMode(engine::RenderMode::ScreenSpaceOverlay);
    // Higher orders draw later, so the listing stays above canvases with an order below 1000.
    overlay->SetSortingOrder(1000);
    auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
    scaler->SetUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1080, 1920});
    world.DontDestroyOnLoad(canvas);
}

ScriptPlayer::Projector MainCameraProjector()
{
    // The camera is looked up at each call and not captured, so one projector keeps working when a
    // scene load replaces the main camera. With no camera it returns nullopt, and
    // ScriptPlayer::Feed then skips the event. The depth in s.z is dropped.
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

int RunWindow(engine::World& world, const CommandLine& options, const std::optional<InputScript>& script,
              uint32_t seed)
{
    // A recorded play replays from its level's start and prints each attempt's outcome, as the
    // headless replay does; a run that builds another level than the record's stops.
    const bool replayingRecord = script && script->header;
    if (script)
        world.GetSystem<ScriptFeeder>().SetPlayer(ScriptPlayer(*script, MainCameraProjector()),
                                                  replayingRecord);
    PlayReport& report = world.GetSystem<PlayReport>();
    if (replayingRecord)
        report.Begin(script->header->scene);
    const bool recording = !options.recordPath.empty();
    if (recording)
    {
        InputRecorder& recorder = world.GetSystem<InputRecorder>();
        recorder.Begin(seed);
        if (!replayingRecord)
            report.Begin();
        // With --debug-menu the play so far can be written at any moment, not only at the end.
        AddRecordButton(recorder,
                        [&recorder, path = options.recordPath](const std::string&)
                        {
                            std::string error;
                            if (!recorder.Write(path, error))
                                engine::Log::Error(error);
                        });
    }
    engine::HostOptions host;
    host.title = "Guardline";
    if (options.frames)
        host.frames = *options.frames;
    // A record replays headless in frames of 1/60 s: the window records and replays in the same.
    if (options.fixedFrames || recording || replayingRecord)
        host.fixedFrameTime = 1.0 / 60.0;
    for (const Screenshot& shot : options.screenshots)
        host.screenshots.push_back({shot.path, shot.frame});
    host.drawScreenshotsOnly = options.drawScreenshotsOnly;
    int status = engine::RunWindowHost(world, host);
    // The host ends through the quit notification; the preferences are written here.
    world.prefs().Save();
    if (report.MismatchedScene())
        status = EXIT_BAD_CONTENT;
    if (recording)
    {
        std::string error;
        if (!world.GetSystem<InputRecorder>().Write(options.recordPath, error))
        {
            std::fprintf(stderr, "guardline: %s\n", error.c_str());
            return status == 0 ? 4 : status;
        }
    }
    return status;
}

void InstallLevelProver(const std::string& assetsPath)
{
    VXGameplay::RunTimeLevels::SetProver(
        [assetsPath](const std::string& scene, const std::atomic<bool>& cancel) -> std::optional<std::string>
        {
            SolverOptions options;
            options.assetsPath = assetsPath;
            // A proof, not a measure: no sampled route sets.
            options.samples = 0;
            options.cancel = &cancel;
            const SolveReport report = SolveLevel(scene, options);
            if (!report.solved || !report.nothingLoses)
                return std::nullopt;
            return ScriptText(PlanScript(report.solution));
        });
    VXGameplay::RunTimeLevels::SetProofStore({[]
                                              { return Vorlix::GetString(BucketGameplay::RUN_TIME_PROOF); },
                                              [](const std::string& record)
                                              {
                                                  Vorlix::SetString(BucketGameplay::RUN_TIME_PROOF, record);
                                                  Vorlix::Save();
                                              }});
}

int RunAutoplay(engine::World& world, int levels)
{
    // The solutions folder stays empty, which makes PlayLevels use the one under the assets, and
    // no frame callback is set. PlayLevels also ends the run itself, so no save is needed here.
    AutoplayOptions options;
    options.levels = levels;
    return PlayLevels(world, options);
}

}  // namespace guardline
