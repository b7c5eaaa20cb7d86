// A play as a replayable script, and the outcome lines that let a record and its replay be
// compared.
//
// InputRecorder (a world system) writes down the pointer as the game saw it each frame, from
// the first level's start on: a press is "down", a move while held "move", a release "up", at
// the pointer's screen point in pixels of the 1080 x 1920 reference screen. Frames count as a
// solution's do (frame 0 is the frame after the one in which the level's chunks appeared), and
// the text starts with the header line naming that level's scene, its index and the run's seed,
// so `guardline --script FILE` replays it, headless or in the window (see ConfigureReplay).
//
// PlayReport (a world system) prints one line per finished attempt,
// "level 1 (B03): won in 395 frames" (or "lost in"), counted from the frame its level appeared,
// as the autoplay does.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/input_script.h"
#include "engine/events/delegate.h"
#include "engine/math/vector2.h"
#include "engine/runtime/world.h"
#include "engine/runtime/world_system.h"
#include "engine/scene/handle.h"

namespace VXGameplay
{
class Chunk;
}

namespace guardline
{
class InputRecorder : public engine::WorldSystem
{
public:
    using WorldSystem::WorldSystem;

    // Starts recording; `seed` is the run's random seed, written in the header.
    void Begin(uint32_t seed);
    bool Recording() const { return m_recording; }
    // The script so far (the header once the first level has appeared, then the events).
    std::string Text() const;
    // Writes Text() to `path` (replacing it); false with `error` set when it cannot.
    bool Write(const std::string& path, std::string& error) const;

    void OnFrameStart() override;
    void OnInput() override;

private:
    void Add(const char* pointer, engine::Vector2 at, int frame);

    bool m_recording = false;
    uint32_t m_seed = 0;
    int m_appearFrame = -1;
    ScriptHeader m_header;
    std::string m_events;
    engine::Vector2 m_last;
};

class PlayReport : public engine::WorldSystem
{
public:
    using WorldSystem::WorldSystem;
    ~PlayReport() override;

    // Starts printing; `expectedScene`, when set, is the scene a replay must start on: a run
    // that builds another one asks the world to quit and reports it (MismatchedScene).
    void Begin(std::optional<std::string> expectedScene = {});
    // True once a replay found another level than its record's.
    bool MismatchedScene() const { return m_mismatch; }
    // Frame (world frame count) at which the level on the ground appeared; -1 before one did.
    int AppearFrame() const { return m_appearFrame; }

    void OnFrameStart() override;

private:
    void Report(const char* outcome);

    bool m_reporting = false;
    bool m_subscribed = false;
    bool m_mismatch = false;
    bool m_reported = false;
    std::optional<std::string> m_expectedScene;
    engine::Handle<VXGameplay::Chunk> m_chunk;
    std::string m_scene;
    int m_level = 0;
    int m_appearFrame = -1;
    engine::Delegate<void()> m_onWin;
    engine::Delegate<void()> m_onLoss;
};

// Puts a "Download Play" button at the end of the debug menu's "Debug Menu" page that hands
// the record so far to `deliver`. Call before the menu is created.
void AddRecordButton(InputRecorder& recorder, std::function<void(const std::string& text)> deliver);
// The browser build: records the play from the start and offers it from the debug menu as a
// download ("guardline-play.json"). Does nothing in other builds.
void EnableBrowserRecording(engine::World& world, uint32_t seed);

// Sets up a replay of a recorded play (either host): the seed (unless `seedGiven`), the level the
// first build starts at, and the loss card held for the record's own taps on RETRY.
// Returns the seed to use.
uint32_t ConfigureReplay(const ScriptHeader& header, std::optional<uint32_t> seedGiven, uint32_t defaultSeed);
}  // namespace guardline
