// Audio mixers: a tree of groups with volumes, and snapshots of those volumes.
//
// A mixer file (JSON under assets/resources/, read by the ".json" loader of AudioMixer):
//
//   {"groups": [{"name": "Master", "volume": 0},
//               {"name": "Music", "parent": "Master", "volume": -3},
//               {"name": "SFX", "parent": "Master"}],
//    "snapshots": [{"name": "All", "volumes": {"Music": 0, "SFX": 0}},
//                  {"name": "None", "volumes": {"Music": -80, "SFX": -80}}],
//    "startSnapshot": "All",
//    "exposed": {"MusicVolume": "Music"}}
//
// Volumes are in dB; -80 dB or less is silence. A group's gain is its own times its parents'.
// Groups keep the file order (parents first). A snapshot that leaves a group out keeps that
// group's file volume. Snapshot transitions interpolate every group's dB value linearly over
// real time (the AudioSystem of the current world advances them). Main thread only; the mixing
// thread sees gains through the AudioSystem's published voices.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/asset.h"
#include "engine/content/type_registry.h"

namespace engine
{
class AudioMixer;

// One group of a mixer. Handed out as shared pointers that keep their mixer alive.
class AudioMixerGroup
{
public:
    const std::string& name() const { return m_name; }
    // "Master/Music": the names from the root down.
    const std::string& path() const { return m_path; }
    // Position in the mixer's group order.
    int index() const { return m_index; }
    // Index of the parent group, -1 for a root.
    int parentIndex() const { return m_parent; }
    AudioMixer& audioMixer() const { return *m_mixer; }

private:
    friend class AudioMixer;
    std::string m_name;
    std::string m_path;
    int m_index = 0;
    int m_parent = -1;
    float m_baseVolumeDb = 0;
    AudioMixer* m_mixer = nullptr;
};

// A named set of group volumes.
class AudioMixerSnapshot
{
public:
    const std::string& name() const { return m_name; }
    AudioMixer& audioMixer() const { return *m_mixer; }
    // Moves every group's volume to this snapshot's over `seconds` of real time (0: at once).
    void TransitionTo(float seconds);
    // The snapshot's dB value per group, in group order.
    const std::vector<float>& volumes() const { return m_volumes; }

private:
    friend class AudioMixer;
    std::string m_name;
    std::vector<float> m_volumes;
    AudioMixer* m_mixer = nullptr;
};

class AudioMixer : public Asset, public std::enable_shared_from_this<AudioMixer>
{
public:
    // dB below which a group is silent.
    static constexpr float SILENCE_DB = -80.0f;
    // Linear gain of a dB value (0 at SILENCE_DB or below).
    static float DecibelsToGain(float db);

    // Groups whose path contains `subPath` ("Master/Music" or "Music"), in mixer order; the
    // empty path matches every group.
    std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(std::string_view subPath) const;
    // The snapshot with this name, or nullptr.
    std::shared_ptr<AudioMixerSnapshot> FindSnapshot(std::string_view name) const;
    std::vector<std::shared_ptr<AudioMixerGroup>> groups() const;
    // Sets an exposed parameter (a group volume in dB); false when no parameter has the name.
    // The value holds until the next snapshot transition reaches that group.
    bool SetFloat(std::string_view name, float value);
    // The value of an exposed parameter.
    std::optional<float> GetFloat(std::string_view name) const;
    // Current dB value of a group (by index).
    float GroupVolumeDb(int index) const;
    // Linear gain of a group including its parents.
    float GroupGain(int index) const;
    // Advances a running snapshot transition by real seconds.
    void Update(double realDeltaSeconds);
    bool isTransitioning() const { return m_transitionDuration > 0; }

    // Starts a transition to a snapshot of this mixer (AudioMixerSnapshot::TransitionTo).
    void TransitionTo(const AudioMixerSnapshot& snapshot, float seconds);

    // Reads a mixer from JSON; problems are reported naming `fileName`; never returns nullptr.
    static std::shared_ptr<AudioMixer> FromJson(const Json& json, const std::string& fileName);

private:
    std::vector<std::unique_ptr<AudioMixerGroup>> m_groups;
    std::vector<std::unique_ptr<AudioMixerSnapshot>> m_snapshots;
    std::vector<std::pair<std::string, int>> m_exposed;  // parameter name -> group
    std::vector<float> m_volumes;                        // current dB per group
    std::vector<float> m_from;
    std::vector<float> m_to;
    double m_transitionElapsed = 0;
    double m_transitionDuration = 0;
};

}  // namespace engine
