// Loading a generated 2,000-object scene file (180 roots of 9 children each, with a transform and
// two components per object, fields and references, plus 10 instances of a 20-object template),
// and instantiating that template.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/content/type_registry.h"
#include "engine/platform/log.h"
#include "engine/runtime/world.h"

using namespace engine;

namespace
{
// Times loading a scene from JSON, reloading it over itself, and instantiating a template. Two
// reflected component types supply plain fields and references, and a generator registers them and
// writes the scene and template files to a temporary folder. The folder is made on first use,
// shared by all the benchmarks and deleted at exit. Worlds reach it through the assets path in
// their settings, so the settings helper is what triggers the generation.
class Mover : public Component
{
public:
    float m_speed = 1;
    Vector3 m_direction;
    Quaternion m_turn;
    std::string m_label;
    static void Reflect(TypeBuilder<Mover>& b)
    {
        b.Field("m_speed", &Mover::m_speed)
            .Field("m_direction", &Mover::m_direction)
            .Field("m_turn", &Mover::m_turn)
            .Field("m_label", &Mover::m_label);
    }
};

// Covers the field kinds that Mover lacks: references to an object and to a component, a list and
// a colour. The names passed to Field must equal the keys written under "fields" in the generated
// JSON.
class Linker : public Component
{
public:
    Handle<GameObject> m_target;
    Handle<Mover> m_mover;
    std::vector<int> m_values;
    Color m_color;
    static void Reflect(TypeBuilder<Linker>& b)
    {
        b.Field("m_target", &Linker::m_target)
            .Field("m_mover", &Linker::m_mover)
            .Field("m_values", &Linker::m_values)
            .Field("m_color", &Linker::m_color);
    }
};

constexpr int ROOTS = 180;
constexpr int CHILDREN = 9;
constexpr int INSTANCES = 10;  // of a 20-object template: 180 * (1 + 9) + 10 * 20 = 2,000 objects

// A content root in a temporary folder, with the generated scene and a small template.
class GeneratedContent
{
public:
    GeneratedContent()
    {
        // The names given here are the "type" values in the files, so registration has to come
        // before any load. It runs once, because the only instance is a function-local static.
        TypeRegistry::Instance().RegisterComponent<Mover>("BenchMover");
        TypeRegistry::Instance().RegisterComponent<Linker>("BenchLinker");
        // The process id keeps two runs at the same time from writing to, or deleting, each
        // other's folder.
        m_root = (std::filesystem::temp_directory_path() /
                  ("guardline-bench-content-" + std::to_string(::getpid())))
                     .string();
        std::filesystem::create_directories(m_root + "/scenes");
        std::filesystem::create_directories(m_root + "/resources/Bench");

        Json tmpl = {{"objects", Json::array()}};
        // The root "r" and the 19 parts added below make up the 20 objects of the template; each
        // part names "r" as its parent.
        tmpl["objects"].push_back(
            {{"id", "r"}, {"name", "Crate"}, {"components", {{{"type", "BenchMover"}}}}});
        for (int i = 0; i < 19; ++i)
            tmpl["objects"].push_back(
                {{"id", "c" + std::to_string(i)},
                 {"name", "Part" + std::to_string(i)},
                 {"parent", "r"},
                 {"position", {i, 0, 0}},
                 {"components", {{{"type", "BenchMover"}, {"fields", {{"m_speed", i}}}}}}});
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything can load it.
        std::ofstream(m_root + "/resources/Bench/Crate.json") << tmpl.dump(1);

        Json scene = {{"objects", Json::array()}};
        for (int r = 0; r < ROOTS; ++r)
        {
            const std::string rid = "root" + std::to_string(r);
            scene["objects"].push_back(Object(rid, "", r));
            for (int c = 0; c < CHILDREN; ++c)
                scene["objects"].push_back(Object(rid + "_" + std::to_string(c), rid, c));
            // Only roots 0 to 9 go on to receive a template instance.
            if (r >= INSTANCES)
                continue;
            // The override addresses a part by its name inside the template. Part3 is written with
            // m_speed 3, so each instance should end up with 9 there.
            scene["objects"].push_back(
                {{"template", "Bench/Crate"},
                 {"parent", rid},
                 {"overrides",
                  {{{"path", "Part3"}, {"component", "BenchMover"}, {"fields", {{"m_speed", 9}}}}}}});
        }
        std::ofstream(m_root + "/scenes/big.json") << scene.dump(1);
    }
    ~GeneratedContent()
    {
        // The overload with an error code reports failure without throwing a filesystem error,
        // which must not leave a destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    const std::string& root() const { return m_root; }

private:
    // Describes one scene object; an empty parent makes it a root. For id "root5_2" with parent
    // "root5", the Mover gets the id "root5_2m", the Linker's m_mover refers to that, and m_target
    // refers to "root5". A root targets itself, so every reference names an id in the same file.
    static Json Object(const std::string& id, const std::string& parent, int i)
    {
        // The index varies the numbers: i = 4 gives position (4, 1.5, -4), a rotation of 40 about
        // the second axis and a speed of 2.
        Json o = {
            {"id", id},
            {"name", "Object " + id},
            {"position", {i, 1.5, -i}},
            {"rotation", {0, i * 10, 0}},
            {"components",
             {{{"type", "BenchMover"},
               {"id", id + "m"},
               {"fields",
                {{"m_speed", i * 0.5}, {"m_direction", {0, 0, 1}}, {"m_turn", {0, 90, 0}}, {"m_label", id}}}},
              {{"type", "BenchLinker"},
               {"fields",
                {{"m_target", {{"ref", parent.empty() ? id : parent}}},
                 {"m_mover", {{"ref", id + "m"}}},
                 {"m_values", {1, 2, 3, 4}},
                 {"m_color", "#FF8800"}}}}}}};
        // Roots leave the key out altogether instead of naming an empty parent.
        if (!parent.empty())
            o["parent"] = parent;
        return o;
    }
    std::string m_root;
};

GeneratedContent& Content()
{
    static GeneratedContent s_content;
    return s_content;
}

WorldSettings Settings()
{
    WorldSettings s;
    s.assetsPath = Content().root();
    return s;
}

void BM_LoadScene2000Objects(benchmark::State& state)
{
    // Clears errors counted earlier in the process, so the check after the loop concerns only the
    // loads made here.
    Log::ResetContentErrorCount();
    for (auto _ : state)
    {
        state.PauseTiming();
        // Each load gets a new world, made while the clock is stopped. The world is destroyed
        // before the next one is created, also untimed, so the figure covers loading alone.
        auto world = std::make_unique<World>(Settings());
        state.ResumeTiming();
        bool ok = world->scenes().LoadSceneNow("big", LoadSceneMode::Single);
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    if (Log::ContentErrorCount() != 0)
        state.SkipWithError("the generated scene has content errors");
    state.counters["objects"] = static_cast<double>(ROOTS * (CHILDREN + 1) + INSTANCES * 20);
}
BENCHMARK(BM_LoadScene2000Objects)->Unit(benchmark::kMillisecond);

// Single-mode reload in one world: destroying the previous 2,000 objects is part of the cost.
void BM_ReloadSceneSingle(benchmark::State& state)
{
    // The world outlives the loop, so every iteration after the first replaces the scene its
    // predecessor loaded.
    World world(Settings());
    for (auto _ : state)
        benchmark::DoNotOptimize(world.scenes().LoadSceneNow("big", LoadSceneMode::Single));
}
BENCHMARK(BM_ReloadSceneSingle)->Unit(benchmark::kMillisecond);

void BM_InstantiateTemplate20Objects(benchmark::State& state)
{
    World world(Settings());
    // Load is given neither a world nor a folder, and the generated folder is named only in the
    // world's settings, so the world has to be created first.
    auto tmpl = Resources::Load("Bench/Crate");
    for (auto _ : state)
    {
        GameObject* copy = tmpl->Instantiate();
        benchmark::DoNotOptimize(copy);
        // Removing the copy at once keeps the world from growing with the iteration count; its
        // cost is part of the measured time.
        world.DestroyImmediate(copy);
    }
}
BENCHMARK(BM_InstantiateTemplate20Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
