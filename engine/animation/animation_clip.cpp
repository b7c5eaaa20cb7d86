/*
 * Builds animation clips from JSON and keeps their curves and timed events. FromJson reads each
 * curve through FieldCodec<Curve>, lets ApplyTangentMode rework its tangents, and passes it to
 * AddCurve, which stores the channel found by ChannelOf. Events go through ReadEventArgument and
 * AddEvent. The length is read last because a missing one is computed from the curves and events
 * already added. Problems are reported through one AssetFileContext, and a faulty entry is skipped
 * while the rest is still read.
 */
#include "engine/animation/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/platform/file_read.h"
#include "engine/platform/log.h"

namespace engine
{
namespace
{
struct ChannelName
{
    std::string_view name;
    AnimatedChannel channel;
};

// Names are matched exactly, including case. A name absent from this table ends up as CUSTOM in
// ChannelOf, so a new built-in channel needs an entry here.
constexpr ChannelName CHANNEL_NAMES[] = {
    {"localPosition.x", AnimatedChannel::POSITION_X}, {"localPosition.y", AnimatedChannel::POSITION_Y},
    {"localPosition.z", AnimatedChannel::POSITION_Z}, {"localEulerAngles.x", AnimatedChannel::EULER_X},
    {"localEulerAngles.y", AnimatedChannel::EULER_Y}, {"localEulerAngles.z", AnimatedChannel::EULER_Z},
    {"localRotation.x", AnimatedChannel::ROTATION_X}, {"localRotation.y", AnimatedChannel::ROTATION_Y},
    {"localRotation.z", AnimatedChannel::ROTATION_Z}, {"localRotation.w", AnimatedChannel::ROTATION_W},
    {"localScale.x", AnimatedChannel::SCALE_X},       {"localScale.y", AnimatedChannel::SCALE_Y},
    {"localScale.z", AnimatedChannel::SCALE_Z},       {"active", AnimatedChannel::ACTIVE},
};

// Replaces the tangents of a curve read from two-element keys.
void ApplyTangentMode(Curve& curve, const std::string& mode, detail::AssetFileContext& ctx)
{
    // Works on a copy that SetKeys puts back at the end, so an unknown mode leaves the curve
    // unchanged and FromJson still adds it.
    std::vector<Keyframe> keys = curve.keys();
    if (mode == "linear")
    {
        for (size_t i = 0; i < keys.size(); ++i)
        {
            // Each side takes the slope to its neighbour. For keys (0, 0), (1, 2), (3, 2) the
            // middle key gets 2 going in and 0 going out.
            float in = 0, out = 0;
            if (i > 0)
                in = (keys[i].value - keys[i - 1].value) / (keys[i].time - keys[i - 1].time);
            if (i + 1 < keys.size())
                out = (keys[i + 1].value - keys[i].value) / (keys[i + 1].time - keys[i].time);
            // The first and last keys have one neighbour, so they use its slope on both sides; a
            // single key gets 0 for both.
            keys[i].inTangent = i > 0 ? in : out;
            keys[i].outTangent = i + 1 < keys.size() ? out : in;
        }
    }
    else if (mode == "constant")
    {
        // The constant mode is expressed as infinite tangents on both sides of each key.
        for (Keyframe& k : keys)
            k.inTangent = k.outTangent = std::numeric_limits<float>::infinity();
    }
    else if (mode != "smooth")
    {
        ctx.Error("unknown tangent mode '" + mode + "' (linear, constant or smooth)");
        return;
    }
    curve.SetKeys(std::move(keys));
}
}  // namespace

void AnimationClip::AddCurve(std::string path, std::string property, Curve curve)
{
    // Looked up before the push because `property` is moved from there.
    AnimatedChannel channel = ChannelOf(property);
    m_curves.push_back({std::move(path), std::move(property), channel, std::move(curve)});
}

void AnimationClip::AddEvent(float time, std::string functionName, BindingArg argument)
{
    ClipEvent e{time, std::move(functionName), std::move(argument)};
    // Finds the first event later than `time`, so events at the same time keep the order they were
    // added in: a second event at 0.5 goes after the first.
    auto at = std::upper_bound(m_events.begin(), m_events.end(), time,
                               [](float t, const ClipEvent& other) { return t < other.time; });
    m_events.insert(at, std::move(e));
}

float AnimationClip::ComputeContentLength() const
{
    float end = 0;
    // The last key stands for the end of a curve, which relies on keys being in time order. Curves
    // without keys are skipped, since there is no last key to read.
    for (const ClipCurve& c : m_curves)
        if (c.curve.length() > 0)
            end = std::max(end, c.curve[c.curve.length() - 1].time);
    for (const ClipEvent& e : m_events)
        end = std::max(end, e.time);
    return end;
}

AnimatedChannel AnimationClip::ChannelOf(std::string_view property)
{
    for (const ChannelName& n : CHANNEL_NAMES)
        if (n.name == property)
            return n.channel;
    // Names used by content exported from other tools.
    if (property == "m_IsActive")
        return AnimatedChannel::ACTIVE;
    // An unknown name is no error here; it is left for the AnimatedProperties lookup.
    return AnimatedChannel::CUSTOM;
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const Json& json, const std::string& fileName)
{
    auto clip = std::make_shared<AnimationClip>();
    detail::AssetFileContext ctx(fileName);
    if (!json.is_object())
    {
        ctx.Error("a clip is a JSON object");
        return clip;
    }
    if (auto it = json.find("loop"); it != json.end())
    {
        if (it->is_boolean())
            clip->m_loop = it->get<bool>();
        else
            ctx.Error("'loop' must be true or false");
    }
    // A frameRate that is not a number is ignored without a report, and the default of 60 stays.
    if (auto it = json.find("frameRate"); it != json.end() && it->is_number())
        clip->m_frameRate = it->get<float>();
    if (auto it = json.find("curves"); it != json.end())
    {
        if (!it->is_array())
            ctx.Error("'curves' must be a list");
        else
            for (const Json& c : *it)
            {
                if (!c.is_object() || !c.contains("property") || !c["property"].is_string())
                {
                    ctx.Error("a curve needs a 'property' name");
                    continue;
                }
                std::string property = c["property"].get<std::string>();
                std::string path = c.value("path", std::string());
                // Error() puts this before its message, so a problem in the keys or tangents names
                // the curve, as in "curve 'Arm:localPosition.y': ...".
                ctx.currentField = "curve '" + path + ":" + property + "'";
                Curve curve;
                // Without "keys" the curve object itself goes to the codec. The contains() check
                // is needed because operator[] on a const Json must not be given a missing key.
                const Json& keys = c.contains("keys") ? c["keys"] : c;
                if (!FieldCodec<Curve>::Read(keys, curve, ctx))
                    continue;
                if (auto mode = c.find("tangents"); mode != c.end() && mode->is_string())
                    ApplyTangentMode(curve, mode->get<std::string>(), ctx);
                clip->AddCurve(std::move(path), std::move(property), std::move(curve));
            }
    }
    // Cleared so that errors in events and length are not attributed to the last curve.
    ctx.currentField.clear();
    if (auto it = json.find("events"); it != json.end())
    {
        if (!it->is_array())
            ctx.Error("'events' must be a list");
        else
            for (const Json& e : *it)
            {
                // value() yields a null Json when "time" is missing, so one test covers both a
                // missing and a non-numeric time. The is_object() test must come first, as value()
                // throws on other types.
                if (!e.is_object() || !e.contains("function") || !e["function"].is_string() ||
                    !e.value("time", Json()).is_number())
                {
                    ctx.Error("an event needs a numeric 'time' and a 'function' name");
                    continue;
                }
                clip->AddEvent(e["time"].get<float>(), e["function"].get<std::string>(),
                               detail::ReadEventArgument(e));
            }
    }
    if (auto it = json.find("length"); it != json.end())
    {
        // A given length is taken as it is, even if keys or events lie beyond it. A rejected one
        // leaves the length at 0; it is not computed from the content.
        if (it->is_number() && it->get<double>() >= 0)
            clip->m_length = it->get<float>();
        else
            ctx.Error("'length' must be a number of seconds, 0 or more");
    }
    else
        clip->m_length = clip->ComputeContentLength();
    return clip;
}

namespace detail
{
void AssetFileContext::Error(std::string_view what)
{
    ++m_errors;
    std::string message(what);
    if (!currentField.empty())
        message = currentField + ": " + message;
    Log::ContentError(m_file, object, message);
}

GameObject* AssetFileContext::ResolveObject(const Json&)
{
    Error("asset files cannot reference scene objects");
    return nullptr;
}

Component* AssetFileContext::ResolveComponentId(const Json&)
{
    return nullptr;
}

BindingArg ReadEventArgument(const Json& event)
{
    // The first key with a fitting type wins, in the order int, float, string, bool. A wrong type
    // falls through: "int": "3" with "float": 1.5 gives 1.5. A fractional "int" is truncated, so
    // 2.9 gives 2.
    if (auto it = event.find("int"); it != event.end() && it->is_number())
        return it->get<int>();
    if (auto it = event.find("float"); it != event.end() && it->is_number())
        return it->get<float>();
    if (auto it = event.find("string"); it != event.end() && it->is_string())
        return it->get<std::string>();
    if (auto it = event.find("bool"); it != event.end() && it->is_boolean())
        return it->get<bool>();
    // No usable key means no argument, the same value AddEvent uses by default.
    return std::monostate{};
}

Json ReadJsonFile(const std::string& filePath)
{
    std::string error;
    const std::optional<std::string> text = ReadFileLimited(filePath, CONTENT_FILE_LIMIT, error);
    if (!text)
    {
        Log::ContentError(filePath, "", error);
        return Json();
    }
    // The false turns off parse exceptions; bad input comes back as a discarded value, which is
    // tested next and replaced by a null Json.
    Json json = Json::parse(*text, nullptr, false);
    if (json.is_discarded())
    {
        Log::ContentError(filePath, "", "not valid JSON");
        return Json();
    }
    return json;
}
}  // namespace detail

}  // namespace engine
