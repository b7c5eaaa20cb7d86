/*
 * Keeps a tree of volume groups in decibels, fades them towards snapshots and computes the gain of
 * a group. A group's index is its position both in m_groups and in every volume list, so all these
 * lists have the same length and order. FromJson builds groups first, then snapshots and exposed
 * parameters that refer to them by index. SetFloat and TransitionTo change the current volumes,
 * Update moves a running fade on, and GroupGain reads the result.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.h"
#include "engine/platform/log.h"
#include "engine/runtime/world.h"

namespace engine
{
void AudioMixerSnapshot::TransitionTo(float seconds)
{
    m_mixer->TransitionTo(*this, seconds);
}

float AudioMixer::DecibelsToGain(float db)
{
    // The floor gives true silence, which the formula would only approach. Above it, 0 dB gives 1
    // and -20 dB gives 0.1.
    if (db <= SILENCE_DB)
        return 0.0f;
    return std::pow(10.0f, db / 20.0f);
}

// Matches the text anywhere in the path, so "Music" finds both "Master/Music" and
// "Master/Music/Loop". The mixer must itself be owned by a shared_ptr, or shared_from_this throws.
std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(std::string_view subPath) const
{
    std::vector<std::shared_ptr<AudioMixerGroup>> out;
    auto self = std::const_pointer_cast<AudioMixer>(shared_from_this());
    for (const auto& g : m_groups)
        if (subPath.empty() || g->m_path.find(subPath) != std::string::npos)
            out.emplace_back(self, g.get());  // aliasing: the group keeps its mixer alive
    return out;
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::groups() const
{
    return FindMatchingGroups("");
}

std::shared_ptr<AudioMixerSnapshot> AudioMixer::FindSnapshot(std::string_view name) const
{
    auto self = std::const_pointer_cast<AudioMixer>(shared_from_this());
    for (const auto& s : m_snapshots)
        if (s->m_name == name)
            return std::shared_ptr<AudioMixerSnapshot>(self, s.get());
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view name, float value)
{
    // The value is in decibels. A running transition rewrites every group, so a value set during
    // one lasts only until the next Update.
    for (const auto& [n, group] : m_exposed)
        if (n == name)
        {
            m_volumes[static_cast<size_t>(group)] = value;
            return true;
        }
    return false;
}

std::optional<float> AudioMixer::GetFloat(std::string_view name) const
{
    for (const auto& [n, group] : m_exposed)
        if (n == name)
            return m_volumes[static_cast<size_t>(group)];
    return std::nullopt;
}

float AudioMixer::GroupVolumeDb(int index) const
{
    // An unknown index reads as 0 dB, which leaves the level unchanged.
    if (index < 0 || index >= static_cast<int>(m_volumes.size()))
        return 0.0f;
    return m_volumes[static_cast<size_t>(index)];
}

float AudioMixer::GroupGain(int index) const
{
    // Multiplying gains equals adding decibels: a group at -20 dB under a parent at -20 dB gives
    // 0.1 * 0.1 = 0.01. One silent ancestor silences everything below it.
    float gain = 1.0f;
    // Parents come first in the file, so the chain always ends.
    for (int i = index; i >= 0 && i < static_cast<int>(m_groups.size());
         i = m_groups[static_cast<size_t>(i)]->m_parent)
        gain *= DecibelsToGain(m_volumes[static_cast<size_t>(i)]);
    return gain;
}

void AudioMixer::TransitionTo(const AudioMixerSnapshot& snapshot, float seconds)
{
    // An immediate change also clears the duration, so a fade already running cannot overwrite it.
    if (seconds <= 0)
    {
        m_volumes = snapshot.m_volumes;
        m_transitionDuration = 0;
        return;
    }
    // The fade starts from the present volumes, so interrupting another one causes no jump. The
    // targets are copied from the snapshot.
    m_from = m_volumes;
    m_to = snapshot.m_volumes;
    m_transitionElapsed = 0;
    m_transitionDuration = seconds;
    // Update has to be called for the fade to move. Without a current world the mixer is not
    // handed to the audio system, and the volumes stay put until something else calls it.
    if (World* world = World::Current())
        world->GetSystem<AudioSystem>().TrackMixer(shared_from_this());
}

void AudioMixer::Update(double realDeltaSeconds)
{
    if (m_transitionDuration <= 0)
        return;
    m_transitionElapsed += realDeltaSeconds;
    // Interpolates decibels, not gain. Going from 0 to -40 dB in 2 seconds, the volume after 0.5
    // seconds is -10 dB. The cap makes a late step land on the target.
    const double t = std::min(1.0, m_transitionElapsed / m_transitionDuration);
    for (size_t i = 0; i < m_volumes.size(); ++i)
        m_volumes[i] = static_cast<float>(m_from[i] + (m_to[i] - m_from[i]) * t);
    if (t >= 1.0)
        m_transitionDuration = 0;
}

std::shared_ptr<AudioMixer> AudioMixer::FromJson(const Json& json, const std::string& fileName)
{
    auto mixer = std::make_shared<AudioMixer>();
    auto error = [&fileName](const std::string& what) { Log::ContentError(fileName, "audio mixer", what); };
    if (!json.is_object())
    {
        error("a mixer is a JSON object");
        return mixer;
    }
    // Sees only groups already added, and the first of several with the same name wins.
    auto findGroup = [&](std::string_view name) -> int
    {
        for (const auto& g : mixer->m_groups)
            if (g->m_name == name)
                return g->m_index;
        return -1;
    };
    for (const Json& g : json.value("groups", Json::array()))
    {
        if (!g.is_object() || !g.value("name", Json()).is_string())
        {
            error("a group needs a 'name'");
            continue;
        }
        auto group = std::make_unique<AudioMixerGroup>();
        group->m_name = g["name"].get<std::string>();
        // Taken before the group is added, so it equals the slot that the two push_back calls
        // below fill. Dropped entries use up no index.
        group->m_index = static_cast<int>(mixer->m_groups.size());
        group->m_mixer = mixer.get();
        group->m_baseVolumeDb = g.value("volume", 0.0f);
        group->m_path = group->m_name;
        if (auto p = g.find("parent"); p != g.end() && p->is_string())
        {
            // The group itself is not in the list yet, so a parent always has a lower index and no
            // cycle can form.
            group->m_parent = findGroup(p->get<std::string>());
            if (group->m_parent < 0)
                error("group '" + group->m_name + "': parent '" + p->get<std::string>() +
                      "' is not an earlier group (treated as a root)");
            else
                group->m_path =
                    mixer->m_groups[static_cast<size_t>(group->m_parent)]->m_path + "/" + group->m_name;
        }
        mixer->m_volumes.push_back(group->m_baseVolumeDb);
        mixer->m_groups.push_back(std::move(group));
    }
    if (mixer->m_groups.empty())
        error("the mixer has no groups");
    for (const Json& s : json.value("snapshots", Json::array()))
    {
        if (!s.is_object() || !s.value("name", Json()).is_string())
        {
            error("a snapshot needs a 'name'");
            continue;
        }
        auto snapshot = std::make_unique<AudioMixerSnapshot>();
        snapshot->m_name = s["name"].get<std::string>();
        snapshot->m_mixer = mixer.get();
        // Starts from the base volumes, so a snapshot needs to list only the groups it changes.
        // This relies on all groups having been read and on the start snapshot not being applied
        // yet.
        snapshot->m_volumes = mixer->m_volumes;
        // Held in a named variable because items() only refers to the object; a temporary would be
        // gone before the loop ran.
        const Json volumes = s.value("volumes", Json::object());
        for (const auto& [groupName, value] : volumes.items())
        {
            int index = findGroup(groupName);
            if (index < 0 || !value.is_number())
                error("snapshot '" + snapshot->m_name + "': bad volume for group '" + groupName + "'");
            else
                snapshot->m_volumes[static_cast<size_t>(index)] = value.get<float>();
        }
        mixer->m_snapshots.push_back(std::move(snapshot));
    }
    const Json exposed = json.value("exposed", Json::object());
    for (const auto& [param, groupName] : exposed.items())
    {
        int index = groupName.is_string() ? findGroup(groupName.get<std::string>()) : -1;
        if (index < 0)
            error("exposed parameter '" + param + "' names no group");
        else
            mixer->m_exposed.emplace_back(param, index);
    }
    if (auto start = json.find("startSnapshot"); start != json.end() && start->is_string())
    {
        // Applied at once, without a fade, and last, so the other snapshots do not inherit its
        // volumes.
        if (auto snapshot = mixer->FindSnapshot(start->get<std::string>()))
            mixer->m_volumes = snapshot->volumes();
        else
            error("start snapshot '" + start->get<std::string>() + "' does not exist");
    }
    return mixer;
}

}  // namespace engine
