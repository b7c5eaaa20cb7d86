// Timeline-style sequences: tracks of clips laid out on one time axis, played by a component.
//
// A sequence file (JSON under assets/resources/, read by the ".json" loader of Sequence):
//
//   {"duration": 4,
//    "tracks": [
//      {"type": "animation", "target": "Guard", "clips": [
//          {"start": 0, "duration": 2, "clip": "Animations/Walk", "clipIn": 0, "speed": 1}]},
//      {"type": "animator", "target": "Guard", "clips": [{"start": 2, "state": "Idle"}]},
//      {"type": "activation", "target": "Hint", "clips": [{"start": 1, "duration": 2}]},
//      {"type": "events", "target": "", "events": [{"time": 3.9, "function": "SendCompleteEvent"}]}]}
//
// `target` is a child path below the player's object ("" is the object itself). Animation
// clips are sampled onto the target's hierarchy while the sequence time lies inside them (a
// clip holds its last frame at the very end of the sequence); animator clips Play a state on
// the target's Animator when the time passes their start; activation clips keep the target
// active inside them and inactive outside; events call the named binding on the target's
// components when passed. A missing duration is the end of the last clip or event.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/clip_pose.h"
#include "engine/content/asset.h"
#include "engine/content/fwd.h"
#include "engine/scene/component.h"

namespace engine
{
enum class SequenceTrackKind
{
    ANIMATION,
    ANIMATOR,
    ACTIVATION,
    EVENTS,
};

// What happens when playback reaches the end of the sequence.
enum class SequenceWrapMode
{
    HOLD,  // stay on the last frame, still playing
    LOOP,  // start over
    NONE,  // stop (time back to 0; the last pose stays)
};

enum class SequencePlayState
{
    STOPPED,
    PLAYING,
    PAUSED,
};

struct SequenceClip
{
    double start = 0;
    double duration = 0;
    std::shared_ptr<AnimationClip> clip;  // animation tracks
    double clipIn = 0;                    // clip time at the start of the sequence clip
    double speed = 1;
    std::string state;  // animator tracks
};

struct SequenceTrack
{
    SequenceTrackKind kind = SequenceTrackKind::ANIMATION;
    std::string target;
    std::vector<SequenceClip> clips;
    std::vector<ClipEvent> events;
};

class Sequence : public Asset
{
public:
    double duration = 0;
    std::vector<SequenceTrack> tracks;

    // Reads a sequence from JSON; clip paths load through `assets` (nullptr: inline clips
    // only). Problems are reported naming `fileName`; never returns nullptr.
    static std::shared_ptr<Sequence> FromJson(const Json& json, const std::string& fileName,
                                              AssetDatabase* assets);
    // The end of the last clip or event.
    double ComputeContentDuration() const;
};

// Plays a Sequence on the objects below its own. Advanced by the AnimationSystem with game
// time times speed. Main thread only.
class SequencePlayer : public Component
{
public:
    SequencePlayer();
    ~SequencePlayer() override;
    static void Reflect(TypeBuilder<SequencePlayer>& b);

    const std::shared_ptr<Sequence>& sequence() const { return m_sequence; }
    // Sets the sequence (stops the current one).
    void SetSequence(std::shared_ptr<Sequence> sequence);
    bool playOnAwake() const { return m_playOnAwake; }
    void SetPlayOnAwake(bool play) { m_playOnAwake = play; }
    SequenceWrapMode wrapMode() const { return m_wrapMode; }
    void SetWrapMode(SequenceWrapMode mode) { m_wrapMode = mode; }

    // Starts (from the initial time when stopped) or continues playback.
    void Play();
    // Freezes playback at the current time (the pose stays).
    void Pause();
    // Continues paused playback (Play when stopped).
    void Resume();
    // Stops and rewinds to the initial time.
    void Stop();
    // Writes the pose of the current time without advancing.
    void Evaluate();

    SequencePlayState state() const { return m_state; }
    // Current time in seconds; setting it moves without sending events (call Evaluate to pose).
    double time() const { return m_time; }
    void SetTime(double seconds) { m_time = seconds; }
    double initialTime() const { return m_initialTime; }
    void SetInitialTime(double seconds) { m_initialTime = seconds; }
    // Length of the sequence in seconds (0 without one).
    double duration() const;
    // Playback speed of the whole sequence (0 holds it in place while still "playing").
    double speed() const { return m_speed; }
    void SetSpeed(double speed) { m_speed = speed; }

    // Advances by dt seconds of game time (the system calls it every frame).
    void Advance(double deltaTime);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct TrackRuntime
    {
        Handle<GameObject> target;
        bool resolved = false;
        ClipPose pose;
    };
    GameObject* Target(size_t track);
    void SendPassed(double from, double to, bool inclusiveStart);
    void Unregister();

    std::shared_ptr<Sequence> m_sequence;
    bool m_playOnAwake = true;
    SequenceWrapMode m_wrapMode = SequenceWrapMode::HOLD;
    SequencePlayState m_state = SequencePlayState::STOPPED;
    double m_time = 0;
    double m_initialTime = 0;
    double m_speed = 1;
    bool m_justStarted = false;
    bool m_registered = false;
    std::vector<TrackRuntime> m_tracks;
};

}  // namespace engine
