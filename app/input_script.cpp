/*
 * Turns a script's text into pointer events sorted by frame, then hands them to the input queue as
 * the run reaches their frames. Parsing does all the checking up front and gives up at the first
 * bad line, so playback works on complete events with finite coordinates. The host calls Feed with
 * rising frame numbers before input is read. World points stay unprojected until then, so they
 * land where the camera shows them in that frame.
 */
#include "app/input_script.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/platform/file_read.h"
#include "engine/platform/log.h"

namespace guardline
{
std::optional<InputScript> LoadInputScript(const std::string& path, std::string& error)
{
    // Bounded: a script that never ends (/dev/zero, a pipe) or a huge one is refused at the limit
    // instead of being read into memory.
    const std::optional<std::string> text = engine::ReadFileLimited(path, engine::SCRIPT_FILE_LIMIT, error);
    if (!text)
    {
        // The reader's own message names no file, so the path is put in front of it here.
        error = path + ": " + error;
        return std::nullopt;
    }
    return ParseInputScript(*text, path, error);
}

// Text with no events is valid and gives an empty script with lastFrame 0. `name` only labels
// error messages, as in "name:3: ...".
std::optional<InputScript> ParseInputScript(const std::string& text, const std::string& name,
                                            std::string& error)
{
    InputScript script;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    // Captures lineNo by reference, so a message carries the line being parsed when it is called.
    auto bad = [&](const std::string& what)
    {
        error = name + ":" + std::to_string(lineNo) + ": " + what;
        return std::nullopt;
    };
    while (std::getline(lines, line))
    {
        // Blank and comment lines count too, which keeps reported numbers equal to those in an
        // editor.
        ++lineNo;
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        // With exceptions turned off, malformed JSON comes back as a discarded value and is
        // reported like any other bad line.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object())
            return bad("not a JSON object");
        // The "scene" key alone marks a header. Blank and comment lines may precede it, but an
        // event or another header may not.
        if (j.contains("scene"))
        {
            if (!script.events.empty() || script.header)
                return bad("the header (\"scene\", \"level\", \"seed\") can only be the first line");
            if (!j["scene"].is_string() || j["scene"].get<std::string>().empty())
                return bad("\"scene\" must be a scene name");
            ScriptHeader header;
            header.scene = j["scene"].get<std::string>();
            if (j.contains("level"))
            {
                if (!j["level"].is_number_integer() || j["level"].get<long long>() < 0 ||
                    j["level"].get<long long>() > 1000000)
                    return bad("\"level\" must be a level index (a whole number from 0)");
                header.level = static_cast<int>(j["level"].get<long long>());
            }
            if (j.contains("seed"))
            {
                // The parser stores -1 as signed and 5.0 as floating point, so both are refused
                // here; the upper bound makes the cast to 32 bits lossless.
                if (!j["seed"].is_number_unsigned() || j["seed"].get<unsigned long long>() > 0xffffffffull)
                    return bad("\"seed\" must be a whole number from 0 to 4294967295");
                header.seed = static_cast<uint32_t>(j["seed"].get<unsigned long long>());
            }
            script.header = std::move(header);
            continue;
        }
        ScriptEvent e;
        // The upper bound is checked on the wide value, before the cast to int could change it.
        if (!j.contains("frame") || !j["frame"].is_number_integer() || j["frame"].get<long long>() < 1 ||
            j["frame"].get<long long>() > 100000000)
            return bad("\"frame\" must be a whole number of at least 1");
        e.frame = static_cast<int>(j["frame"].get<long long>());
        if (!j.contains("pointer") || !j["pointer"].is_string())
            return bad("\"pointer\" must be \"down\", \"move\" or \"up\"");
        const std::string p = j["pointer"].get<std::string>();
        if (p == "down")
            e.action = engine::PointerAction::Down;
        else if (p == "move")
            e.action = engine::PointerAction::Move;
        else if (p == "up")
            e.action = engine::PointerAction::Up;
        else
            return bad("\"pointer\" must be \"down\", \"move\" or \"up\", not \"" + p + "\"");
        auto numbers = [](const nlohmann::json& a, size_t n, float* out)
        {
            if (!a.is_array() || a.size() != n)
                return false;
            for (size_t i = 0; i < n; ++i)
            {
                if (!a[i].is_number())
                    return false;
                // Converting a double beyond float range is undefined, and an infinite point
                // would only poison the hit tests downstream.
                const double d = a[i].get<double>();
                if (!std::isfinite(d) ||
                    std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
                    return false;
                out[i] = static_cast<float>(d);
            }
            return true;
        };
        const bool hasWorld = j.contains("world");
        const bool hasScreen = j.contains("screen");
        // Equal flags mean both keys or neither, and either case leaves the position undecided.
        if (hasWorld == hasScreen)
            return bad("give exactly one of \"world\": [x, y, z] or \"screen\": [x, y]");
        float v[3] = {0, 0, 0};
        if (hasWorld)
        {
            if (!numbers(j["world"], 3, v))
                return bad("\"world\" must be three numbers (within float range)");
            e.hasWorld = true;
            e.world = {v[0], v[1], v[2]};
        }
        else
        {
            if (!numbers(j["screen"], 2, v))
                return bad("\"screen\" must be two numbers (within float range)");
            e.screen = {v[0], v[1]};
        }
        script.events.push_back(e);
        // Lines may be out of order, so the maximum is kept. Without a frame limit the headless
        // host runs 600 frames past it: a last event at frame 30 ends a plain script's run after
        // 631 frames.
        script.lastFrame = std::max(script.lastFrame, e.frame);
    }
    // Feed's cursor only moves forward and relies on this order. Stability keeps a "down" before
    // an "up" written after it for the same frame.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return script;
}

void ScriptPlayer::Feed(int frame, engine::InputState& input)
{
    // Also delivers events from frames that were passed over: with events at 10 and 12, Feed(11)
    // queues the first and leaves the second waiting.
    while (m_next < m_script.events.size() && m_script.events[m_next].frame <= frame)
    {
        // The cursor advances before projection, so an event that cannot be projected is dropped
        // for good, not retried.
        const ScriptEvent& e = m_script.events[m_next++];
        engine::Vector2 screen = e.screen;
        if (e.hasWorld)
        {
            auto projected = m_project ? m_project(e.world) : std::nullopt;
            if (!projected)
            {
                engine::Log::Error("script: frame " + std::to_string(e.frame) +
                                   ": a world point needs a main camera; event skipped");
                continue;
            }
            screen = *projected;
        }
        input.QueuePointer(e.action, screen, 0);
    }
}

}  // namespace guardline
