// Pointer input scripts: JSON lines {"frame": 30, "pointer": "down", "world": [x, y, z]} or
// {"frame": 30, "pointer": "move", "screen": [x, y]}; pointer is "down", "move" or "up".
// A recorded play starts with a header line naming where it was made,
// {"scene": "B03", "level": 0, "seed": 20261223}; its frames then count from that level's
// start (frame 0 is the frame after the one in which the level's chunks appeared).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace guardline
{
struct ScriptEvent
{
    int frame = 0;
    engine::PointerAction action = engine::PointerAction::Down;
    bool hasWorld = false;
    engine::Vector3 world;
    engine::Vector2 screen;
};

// The first line of a recorded play.
struct ScriptHeader
{
    std::string scene;             // the level's scene when the recording began
    int level = -1;                // its level index (-1: not given)
    std::optional<uint32_t> seed;  // the run's random seed
};

struct InputScript
{
    std::optional<ScriptHeader> header;  // only recorded plays have one
    std::vector<ScriptEvent> events;     // sorted by frame, file order within a frame
    int lastFrame = 0;
};

// Reads a script file of at most engine::SCRIPT_FILE_LIMIT bytes. On failure returns nullopt and
// sets `error` to a message naming the file and the line, or the file and the limit.
std::optional<InputScript> LoadInputScript(const std::string& path, std::string& error);
std::optional<InputScript> ParseInputScript(const std::string& text, const std::string& name,
                                            std::string& error);

// Feeds the events of one frame into the world's input queue. World points go through
// `project` (main camera, world to screen pixels); without one they are skipped with an error.
class ScriptPlayer
{
public:
    using Projector = std::function<std::optional<engine::Vector2>(const engine::Vector3&)>;
    ScriptPlayer(InputScript script, Projector project)
        : m_script(std::move(script)), m_project(std::move(project))
    {
    }
    // Queues the events of `frame` (the frame about to run, counted from 1).
    void Feed(int frame, engine::InputState& input);
    bool Finished(int frame) const { return frame > m_script.lastFrame; }

private:
    InputScript m_script;
    Projector m_project;
    size_t m_next = 0;
};

}  // namespace guardline
