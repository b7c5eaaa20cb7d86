// Animation clips: keyframe curves bound to a child path and a property, plus timed events.
//
// A clip file (JSON under assets/resources/, read by the ".json" loader of AnimationClip):
//
//   {"length": 1.0, "loop": true, "frameRate": 60,
//    "curves": [{"path": "Arm", "property": "localPosition.y", "keys": [[0, 0], [1, 2]]},
//               {"path": "", "property": "active", "keys": [[0, 1], [0.5, 0]]}],
//    "events": [{"time": 0.5, "function": "Step", "int": 3}]}
//
// `path` is a '/'-separated path of child names below the animated object ("" is the object
// itself). Built-in properties: localPosition.x|y|z, localEulerAngles.x|y|z (degrees; axes a
// clip does not animate keep the object's current angle), localRotation.x|y|z|w (normalised
// after evaluation), localScale.x|y|z, active (a step: on while the value is above 0.5). Any
// other name is looked up in AnimatedProperties. Keys are [time, value] (smooth tangents) or
// [time, value, inTangent, outTangent]; "tangents": "linear" or "constant" on a curve replaces
// the tangents of two-element keys. A missing "length" is the time of the last key or event.
#pragma once

#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "engine/content/type_registry.h"
#include "engine/math/curve.h"

namespace engine
{
// What a curve drives. Transform and active channels are handled by the animator itself.
enum class AnimatedChannel : uint8_t
{
    POSITION_X,
    POSITION_Y,
    POSITION_Z,
    EULER_X,
    EULER_Y,
    EULER_Z,
    ROTATION_X,
    ROTATION_Y,
    ROTATION_Z,
    ROTATION_W,
    SCALE_X,
    SCALE_Y,
    SCALE_Z,
    ACTIVE,
    CUSTOM,  // through an AnimatedPropertyBinder
};

// One animated property of one object below the animator.
struct ClipCurve
{
    std::string path;
    std::string property;
    AnimatedChannel channel = AnimatedChannel::CUSTOM;
    Curve curve;
};

// A clip event: at `time` seconds of the clip, call the named binding on every component of the
// animated object that offers it.
struct ClipEvent
{
    float time = 0;
    std::string functionName;
    BindingArg argument;
};

class AnimationClip : public Asset
{
public:
    // Clip length in seconds (0 for a pose or an empty clip).
    float length() const { return m_length; }
    void SetLength(float seconds) { m_length = seconds; }
    // Whether states playing this clip wrap around (a state may override it).
    bool isLooping() const { return m_loop; }
    void SetLooping(bool loop) { m_loop = loop; }
    // Sample rate the clip was authored at (informational; curves are continuous).
    float frameRate() const { return m_frameRate; }
    void SetFrameRate(float fps) { m_frameRate = fps; }

    const std::vector<ClipCurve>& curves() const { return m_curves; }
    // Events sorted by time.
    const std::vector<ClipEvent>& events() const { return m_events; }

    // Adds a curve on `path` for a property name (see the file comment). The channel is derived
    // from the name. Invalidates the grouping used by bound animators, so add curves before use.
    void AddCurve(std::string path, std::string property, Curve curve);
    // Adds an event (kept sorted by time).
    void AddEvent(float time, std::string functionName, BindingArg argument = {});
    // Length from the last key or event, for clips built without an explicit length.
    float ComputeContentLength() const;

    // The channel of a property name (CUSTOM for names the animator does not know itself).
    static AnimatedChannel ChannelOf(std::string_view property);
    // Reads a clip from its JSON text form; problems are reported through Log::ContentError with
    // `fileName` and the clip keeps what could be read. Never returns nullptr.
    static std::shared_ptr<AnimationClip> FromJson(const Json& json, const std::string& fileName);

private:
    float m_length = 0;
    float m_frameRate = 60;
    bool m_loop = false;
    std::vector<ClipCurve> m_curves;
    std::vector<ClipEvent> m_events;
};

namespace detail
{
// The LoadContext used when animation and sequence files are read outside a scene: errors go to
// Log::ContentError naming the file; references to scene objects are not available.
class AssetFileContext final : public LoadContext
{
public:
    explicit AssetFileContext(std::string file) : m_file(std::move(file)) {}
    void Error(std::string_view what) override;
    GameObject* ResolveObject(const Json& reference) override;
    Component* ResolveComponentId(const Json& reference) override;
    int errorCount() const { return m_errors; }
    // The object named in messages ("clip", "layer 'Base', state 'Idle'").
    std::string object = "clip";

private:
    std::string m_file;
    int m_errors = 0;
};

// Reads a binding argument from an event object: "int", "float", "string" or "bool" keys.
BindingArg ReadEventArgument(const Json& event);
// Reads a file as JSON; reports and returns a null Json on failure.
Json ReadJsonFile(const std::string& filePath);
}  // namespace detail

}  // namespace engine
