/*
 * Records the pointer during play as script lines and prints how each attempt ended, so that a
 * replay can be compared with its record. Both world systems stay idle until their Begin is
 * called, then look for a level chunk at the start of a frame. The recorder latches onto the first
 * chunk and counts its frames from there, while the report takes up a new chunk whenever the one
 * it holds is gone. Recorded events collect in one string, which Text joins to the header for both
 * the file and the debug menu button.
 */
#include "app/play_record.h"

#include <cstdio>
#include <fstream>

#include "debug_menu/menu/debug_pages.h"
#include "engine/content/scene_manager.h"
#include "engine/input/input.h"
#include "engine/runtime/world.h"
#include "game/events/gameplay_events.h"
#include "game/levels/chunk.h"
#include "game/progress/game_progress_manager.h"
#include "game/round/game_manager.h"
#include "game/screens/game_screen.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Offers `text` as a file download named `name`.
EM_JS(void, guardline_download_text, (const char* name, const char* text), {
    const blob = new Blob([UTF8ToString(text)],
                          {
                              type:
                                  'application/json'
                          });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    link.remove();
    // A function, not an arrow: clang-format splits "=>" inside the macro.
    setTimeout(
        function() { URL.revokeObjectURL(link.href); }, 1000);
});
#endif

namespace guardline
{
namespace
{
std::string SceneOf(engine::World& world, const engine::Component& component)
{
    const std::string* name = world.scenes().NameOf(component.gameObject().scene());
    return name ? *name : std::string();
}

std::string Number(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(v));
    return text;
}
}  // namespace

// ---- InputRecorder ----

void InputRecorder::Begin(uint32_t seed)
{
    // Only arms the recorder: the seed waits in m_seed until OnFrameStart finds a chunk and fills
    // in the header.
    m_recording = true;
    m_seed = seed;
}

void InputRecorder::OnFrameStart()
{
    // m_appearFrame doubles as a latch. Once it is set the header stays fixed, and later levels go
    // on in the same record, still counted from the first.
    if (!m_recording || m_appearFrame >= 0)
        return;
    // The first level's chunks are loaded at the start of a frame, before the systems run.
    VXGameplay::Chunk* chunk = world().FindObjectOfType<VXGameplay::Chunk>();
    if (!chunk)
        return;
    m_appearFrame = world().clock().frameCount;
    m_header.scene = SceneOf(world(), *chunk);
    m_header.level = VXGameplay::GameProgressManager::CurrentLevel();
    m_header.seed = m_seed;
}

void InputRecorder::OnInput()
{
    if (!m_recording || m_appearFrame < 0)
        return;
    // The numbering of a solution: frame 0 is the frame after the one the level appeared in,
    // and a script's first frame is 1, so input before that is not part of the play.
    const int frame = world().clock().frameCount - m_appearFrame - 1;
    // If the level appeared in world frame 100, input in frame 101 gives 0 and is dropped, and
    // frame 102 gives 1, the first one kept.
    if (frame < 1)
        return;
    const engine::InputState& input = world().input();
    const engine::Vector3 p = input.mousePosition();
    const engine::Vector2 at{p.x, p.y};
    // A press and release within one frame become two events with the same frame number, down
    // first, so a quick tap is kept whole. A held pointer that stays still adds no lines.
    if (input.GetMouseButtonDown())
    {
        Add("down", at, frame);
        if (input.GetMouseButtonUp())
            Add("up", at, frame);
    }
    else if (input.GetMouseButtonUp())
        Add("up", at, frame);
    else if (input.GetMouseButton() && (at.x != m_last.x || at.y != m_last.y))
        Add("move", at, frame);
    // Updated even when nothing was written, so a move is judged against the pointer's place in
    // the previous frame.
    m_last = at;
}

void InputRecorder::Add(const char* pointer, engine::Vector2 at, int frame)
{
    m_events += "{\"frame\": " + std::to_string(frame) + ", \"pointer\": \"" + pointer + "\", \"screen\": [" +
                Number(at.x) + ", " + Number(at.y) + "]}\n";
}

std::string InputRecorder::Text() const
{
    // Before a level has appeared the text is empty, without even a header; the browser download
    // relies on this.
    if (m_appearFrame < 0)
        return {};
    std::string header =
        "{\"scene\": \"" + m_header.scene + "\", \"level\": " + std::to_string(m_header.level);
    if (m_header.seed)
        header += ", \"seed\": " + std::to_string(*m_header.seed);
    return header + "}\n" + m_events;
}

bool InputRecorder::Write(const std::string& path, std::string& error) const
{
    // Tested before the file is opened, because opening truncates it: a run that recorded nothing
    // leaves an existing file as it was.
    if (m_appearFrame < 0)
    {
        error = path + ": nothing was recorded (no level was built)";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string text = Text();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffered text, so a write error that shows only now still reaches the
    // stream test below.
    out.close();
    if (!out)
    {
        error = path + ": cannot write the recorded play";
        return false;
    }
    return true;
}

// ---- PlayReport ----

PlayReport::~PlayReport()
{
    // The delegates capture this, so they must not stay subscribed after the report is destroyed.
    // Without a Begin there is nothing to remove.
    if (!m_subscribed)
        return;
    GameplayEvents::LevelComplete.Unsubscribe(m_onWin);
    GameplayEvents::GameOver.Unsubscribe(m_onLoss);
}

void PlayReport::Begin(std::optional<std::string> expectedScene)
{
    m_reporting = true;
    m_expectedScene = std::move(expectedScene);
    // A repeated Begin replaces the expected scene but does not subscribe a second time.
    if (m_subscribed)
        return;
    m_subscribed = true;
    // Kept, so that the very same delegates are unsubscribed when the report goes.
    m_onWin = engine::Delegate<void()>::FromCallable(&m_onWin, [this] { Report("won"); });
    m_onLoss = engine::Delegate<void()>::FromCallable(&m_onLoss, [this] { Report("lost"); });
    GameplayEvents::LevelComplete.Subscribe(m_onWin);
    GameplayEvents::GameOver.Subscribe(m_onLoss);
}

void PlayReport::OnFrameStart()
{
    if (!m_reporting)
        return;
    // While the held chunk lives, the same attempt is running. Once it is gone, the next chunk
    // found starts a new attempt with its own start frame and m_reported cleared.
    if (m_chunk.IsAlive())
        return;
    VXGameplay::Chunk* chunk = world().FindObjectOfType<VXGameplay::Chunk>();
    if (!chunk)
        return;
    m_chunk = engine::Handle<VXGameplay::Chunk>(chunk);
    m_appearFrame = world().clock().frameCount;
    m_scene = SceneOf(world(), *chunk);
    m_level = VXGameplay::GameProgressManager::CurrentLevel();
    m_reported = false;
    if (m_expectedScene)
    {
        if (*m_expectedScene != m_scene)
        {
            m_mismatch = true;
            // The rest of the record was made on another level: the run ends here.
            world().RequestQuit();
            std::fprintf(stderr,
                         "guardline: the recorded play starts on %s, but this run built %s (level %d)\n",
                         m_expectedScene->c_str(), m_scene.c_str(), m_level + 1);
        }
        // Only the first level found is compared; later levels of the same play may have other
        // scenes.
        m_expectedScene.reset();
    }
}

void PlayReport::Report(const char* outcome)
{
    // One line per attempt: a second death's notification says nothing new.
    if (!m_reporting || m_appearFrame < 0 || m_reported)
        return;
    m_reported = true;
    // On the first level this count is one above the recorder's number for the same frame:
    // appearing at 100 and won at 495, it prints 395, where a recorded event would carry 394.
    std::printf("level %d (%s): %s in %d frames\n", m_level + 1, m_scene.c_str(), outcome,
                world().clock().frameCount - m_appearFrame);
    std::fflush(stdout);
}

void AddRecordButton(InputRecorder& recorder, std::function<void(const std::string& text)> deliver)
{
    VXDebug::DebugMenu::VorlixDebugMenu::DebugButtonConfig button;
    button.m_buttonDesc = "Download Play";
    // The recorder is a system of the world, which outlives the menu's widgets.
    button.m_callBack = [&recorder, deliver = std::move(deliver)]
    {
        // Text is taken at the click, so it holds the play up to that moment. Calling an empty
        // std::function would be an error, hence the test.
        if (deliver)
            deliver(recorder.Text());
    };
    VXDebug::DebugMenu::DebugMenuDebugPage::ExtraButtons().push_back(std::move(button));
}

void EnableBrowserRecording([[maybe_unused]] engine::World& world, [[maybe_unused]] uint32_t seed)
{
#ifdef __EMSCRIPTEN__
    InputRecorder& recorder = world.GetSystem<InputRecorder>();
    recorder.Begin(seed);
    AddRecordButton(recorder,
                    [](const std::string& text)
                    {
                        if (!text.empty())
                            guardline_download_text("guardline-play.json", text.c_str());
                    });
#endif
}

uint32_t ConfigureReplay(const ScriptHeader& header, std::optional<uint32_t> seedGiven, uint32_t defaultSeed)
{
    // A negative level leaves the starting level alone.
    if (header.level >= 0)
        GameManager::SetFirstLevelOverride(header.level);
    // The record holds the player's own taps on RETRY; the card waits for them.
    GameScreen::SetLossCardAutoContinue(std::optional<float>{});
    // A given seed wins over the header's, and the default serves only when both are absent: given
    // 7 with 42 in the header, the result is 7.
    if (seedGiven)
        return *seedGiven;
    return header.seed.value_or(defaultSeed);
}
}  // namespace guardline
