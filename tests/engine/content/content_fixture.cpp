/*
 * Describes the test types to the engine's type registry and runs the fixture that the content
 * tests build on. The Reflect functions tie the names used in content files to members and
 * methods, and RegisterTestTypes hands them to the registry together with two asset loaders. When
 * a world then loads content, the components note what happens to them in the shared list behind
 * Calls(), while a log sink gathers error messages. SetUp has to register the types and install
 * the sink before it creates the world, and TearDown undoes this in reverse.
 */
#include "content_fixture.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/content/asset_database.h"

using namespace engine;

namespace content_test
{
// One list serves the whole process, so entries from an earlier test would remain if SetUp didn't
// clear it. The reference lets tests clear it themselves between steps.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_calls;
    return s_calls;
}

void Level::Reflect(TypeBuilder<Level>& b)
{
    b.Field("m_enemies", &Level::m_enemies).Field("m_speed", &Level::m_speed).Field("m_name", &Level::m_name);
}

// m_loadedCalls is left out on purpose of this list of content fields: it is raised only by
// OnLoaded, which lets a test count the loads.
void Difficulty::Reflect(TypeBuilder<Difficulty>& b)
{
    b.Field("m_levels", &Difficulty::m_levels)
        .Field("m_names", &Difficulty::m_names)
        .Field("m_mode", &Difficulty::m_mode)
        .Field("m_curve", &Difficulty::m_curve);
}

// A Binding makes a method callable by name, which is how BoundEvent calls and SendMessage reach
// it. A method without one can't be named from content.
void Bodyguard::Reflect(TypeBuilder<Bodyguard>& b)
{
    b.Field("m_runSpeed", &Bodyguard::m_runSpeed)
        .Field("m_head", &Bodyguard::m_head)
        .Binding("SetSpeed", &Bodyguard::SetSpeed)
        .Binding("ResetLevel", &Bodyguard::ResetLevel);
}

void EliteGuard::Reflect(TypeBuilder<EliteGuard>& b)
{
    b.Base<Bodyguard>().Field("m_rank", &EliteGuard::m_rank);
}

// Records the object's own name and then its peer's. The second entry appears only if the m_peer
// handle already leads to an object when Awake runs, so the list shows whether references were
// resolved in time.
void Recorder::Awake()
{
    Calls().push_back("Awake:" + name());
    if (GameObject* peer = m_peer.Get())
        Calls().push_back("peer:" + peer->name());
}

// m_text and m_flag aren't content fields; the SetText and SetFlag bindings are the way to change
// them by name.
void Recorder::Reflect(TypeBuilder<Recorder>& b)
{
    b.Field("m_peer", &Recorder::m_peer)
        .Field("m_value", &Recorder::m_value)
        .Binding("Ping", &Recorder::Ping)
        .Binding("SetValue", &Recorder::SetValue)
        .Binding("SetText", &Recorder::SetText)
        .Binding("SetFlag", &Recorder::SetFlag);
}

void TestRect::Reflect(TypeBuilder<TestRect>& b)
{
    b.Base<Transform>().Field("m_sizeDelta", &TestRect::m_sizeDelta);
}

void Probe::Reflect(TypeBuilder<Probe>& b)
{
    b.Field("m_count", &Probe::m_count)
        .Field("m_speed", &Probe::m_speed)
        .Field("m_ratio", &Probe::m_ratio)
        .Field("m_flag", &Probe::m_flag)
        .Field("m_label", &Probe::m_label)
        .Field("m_mode", &Probe::m_mode)
        .Field("m_modeByNumber", &Probe::m_modeByNumber)
        .Field("m_v2", &Probe::m_v2)
        .Field("m_v3", &Probe::m_v3)
        .Field("m_v4", &Probe::m_v4)
        .Field("m_euler", &Probe::m_euler)
        .Field("m_quat", &Probe::m_quat)
        .Field("m_color", &Probe::m_color)
        .Field("m_hexColor", &Probe::m_hexColor)
        .Field("m_rect", &Probe::m_rect)
        .Field("m_curve", &Probe::m_curve)
        .Field("m_smoothCurve", &Probe::m_smoothCurve)
        .Field("m_list", &Probe::m_list)
        .Field("m_points", &Probe::m_points)
        .Field("m_record", &Probe::m_record)
        .Field("m_records", &Probe::m_records)
        .Field("m_target", &Probe::m_target)
        .Field("m_other", &Probe::m_other)
        .Field("m_head", &Probe::m_head)
        .Field("m_guard", &Probe::m_guard)
        .Field("m_prefab", &Probe::m_prefab)
        .Field("m_settings", &Probe::m_settings)
        .Field("m_onClick", &Probe::m_onClick);
}

// The registry outlives each test, while SetUp calls this for every one, so the flag turns later
// calls into no-ops.
void RegisterTestTypes()
{
    static bool s_done = false;
    if (s_done)
        return;
    s_done = true;
    TypeRegistry& r = TypeRegistry::Instance();
    // These are the spellings content may use for a Mode. Any other, such as MODE_SIDEWAYS, is
    // reported and the field keeps its default.
    r.RegisterEnum<Mode>({{"MODE_SLOW", Mode::MODE_SLOW}, {"MODE_FAST", Mode::MODE_FAST}});
    r.RegisterRecord<Level>("Level");
    r.RegisterDataAsset<Difficulty>("Difficulty");
    r.RegisterComponent<Bodyguard>("Bodyguard");
    r.RegisterComponent<EliteGuard>("EliteGuard");
    r.RegisterComponent<Recorder>("Recorder");
    r.RegisterComponent<TestRect>("TestRect");
    r.RegisterComponent<Probe>("Probe");
    AssetDatabase::RegisterLoader<FakeClip>(".clip",
                                            [](const std::string&, const std::string& file)
                                            {
                                                std::ifstream in(file);
                                                std::stringstream text;
                                                text << in.rdbuf();
                                                auto clip = std::make_shared<FakeClip>();
                                                clip->text = text.str();
                                                return std::shared_ptr<Asset>(clip);
                                            });
    // The extension alone can't choose this loader, since templates and data assets are .json
    // files too. The name passed last is what a file's type is matched against.
    AssetDatabase::RegisterLoader<FakeController>(
        ".json",
        [](const std::string&, const std::string& file)
        {
            Json doc = Json::parse(std::ifstream(file));
            auto controller = std::make_shared<FakeController>();
            // A file without "states" gives an empty controller, as indexing adds a null value and
            // looping over null does nothing. An entry that isn't a string makes get throw.
            for (const auto& s : doc["states"])
                controller->states.push_back(s.get<std::string>());
            return std::shared_ptr<Asset>(controller);
        },
        "FakeController");
}

std::string ContentTest::AssetsPath()
{
    return std::string(GUARDLINE_ASSETS_DIR) + "/test_content";
}

void ContentTest::SetUp()
{
    RegisterTestTypes();
    Calls().clear();
    // The sink holds its own share of the list and not a pointer to the fixture, so the list lives
    // as long as the sink does.
    auto errorsSeen = m_errors;
    m_previousSink = Log::SetSink(
        [errorsSeen](LogLevel level, std::string_view message)
        {
            // Returning true claims an error and keeps it from being echoed; messages of other
            // levels are left to the normal output.
            if (level != LogLevel::Error)
                return false;
            errorsSeen->emplace_back(message);
            return true;
        });
    WorldSettings settings;
    settings.assetsPath = AssetsPath();
    Reset(settings);
}

// The world goes first, so errors logged while it shuts down are still captured, and only then
// does the earlier sink return.
void ContentTest::TearDown()
{
    WorldTest::TearDown();
    Log::SetSink(m_previousSink);
}

// The fragments may stand in any order but must share one message; two messages that each hold
// half of them don't count. An empty list matches as soon as there is any error.
bool ContentTest::HasError(const std::vector<std::string>& fragments) const
{
    for (const std::string& e : *m_errors)
    {
        bool all = true;
        for (const std::string& f : fragments)
            all = all && e.find(f) != std::string::npos;
        if (all)
            return true;
    }
    return false;
}

std::string ContentTest::AllErrors() const
{
    std::string out;
    for (const std::string& e : *m_errors)
        out += e + "\n";
    return out;
}

}  // namespace content_test
