// Small component, record and asset types for the content tests, and a fixture with a world
// over assets/test_content/ that captures content errors.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/world/world_fixture.h"
#include "engine/content/bound_event.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/content/type_registry.h"
#include "engine/platform/log.h"
#include "engine/runtime/world.h"
#include "engine/scene/transform.h"

namespace content_test
{
// Lifecycle and binding calls seen by the test types, in order.
std::vector<std::string>& Calls();

enum class Mode
{
    MODE_SLOW = 0,
    MODE_FAST = 1
};

struct Level
{
    int m_enemies = 0;
    float m_speed = 1.0f;
    std::string m_name = "unnamed";
    static void Reflect(engine::TypeBuilder<Level>& b);
};

class Difficulty : public engine::DataAsset
{
public:
    std::vector<Level> m_levels;
    std::vector<std::string> m_names{"default"};
    Mode m_mode = Mode::MODE_SLOW;
    engine::Curve m_curve;
    int m_loadedCalls = 0;
    void OnLoaded() override { ++m_loadedCalls; }
    static void Reflect(engine::TypeBuilder<Difficulty>& b);
};

class Bodyguard : public engine::Component
{
public:
    float m_runSpeed = 3.0f;
    engine::Handle<engine::GameObject> m_head;
    void SetSpeed(float speed) { m_runSpeed = speed; }
    void ResetLevel() { Calls().push_back("ResetLevel:" + name()); }
    static void Reflect(engine::TypeBuilder<Bodyguard>& b);
};

// Registered with Base<Bodyguard>(): inherits its fields and bindings.
class EliteGuard : public Bodyguard
{
public:
    int m_rank = 1;
    static void Reflect(engine::TypeBuilder<EliteGuard>& b);
};

// Never registered: the registry maps it to Bodyguard.
class UnregisteredGuard : public Bodyguard
{
};

class Recorder : public engine::Component
{
public:
    engine::Handle<engine::GameObject> m_peer;
    int m_value = 0;
    std::string m_text;
    bool m_flag = false;
    void Awake() override;
    void OnEnable() override { Calls().push_back("OnEnable:" + name()); }
    void Ping() { Calls().push_back("Ping:" + name()); }
    void SetValue(int v)
    {
        m_value = v;
        Calls().push_back("SetValue:" + std::to_string(v));
    }
    void SetText(const std::string& t)
    {
        m_text = t;
        Calls().push_back("SetText:" + t);
    }
    void SetFlag(bool f)
    {
        m_flag = f;
        Calls().push_back(std::string("SetFlag:") + (f ? "true" : "false"));
    }
    static void Reflect(engine::TypeBuilder<Recorder>& b);
};

class TestRect : public engine::Transform
{
public:
    engine::Vector2 m_sizeDelta{0, 0};
    static void Reflect(engine::TypeBuilder<TestRect>& b);
};

// A field of every codec kind.
class Probe : public engine::Component
{
public:
    int m_count = -1;
    float m_speed = -1;
    double m_ratio = -1;
    bool m_flag = false;
    std::string m_label = "default";
    Mode m_mode = Mode::MODE_SLOW;
    Mode m_modeByNumber = Mode::MODE_SLOW;
    engine::Vector2 m_v2;
    engine::Vector3 m_v3{-1, -1, -1};
    engine::Vector4 m_v4;
    engine::Quaternion m_euler;
    engine::Quaternion m_quat;
    engine::Color m_color;
    engine::Color m_hexColor;
    engine::Rect m_rect;
    engine::Curve m_curve;
    engine::Curve m_smoothCurve;
    std::vector<int> m_list;
    std::vector<engine::Vector3> m_points;
    Level m_record;
    std::vector<Level> m_records;
    engine::Handle<engine::GameObject> m_target;
    engine::Handle<Probe> m_other;
    engine::Handle<engine::Transform> m_head;
    engine::Handle<Bodyguard> m_guard;
    std::shared_ptr<engine::Template> m_prefab;
    std::shared_ptr<Difficulty> m_settings;
    engine::BoundEvent m_onClick;
    static void Reflect(engine::TypeBuilder<Probe>& b);
};

// An asset type read by a loader of its own from a ".clip" file.
class FakeClip : public engine::Asset
{
public:
    std::string text;
};

// An asset type read by a ".json" loader, reached through the file's "type".
class FakeController : public engine::Asset
{
public:
    std::vector<std::string> states;
};

// Registers the types above once per process.
void RegisterTestTypes();

// A world over assets/test_content/ with content errors captured (not echoed).
class ContentTest : public testing_support::WorldTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Messages logged as errors since SetUp (or the last ClearErrors).
    const std::vector<std::string>& errors() const { return *m_errors; }
    void ClearErrors() { m_errors->clear(); }
    // Whether one error message contains every fragment.
    bool HasError(const std::vector<std::string>& fragments) const;
    std::string AllErrors() const;

    static std::string AssetsPath();

private:
    std::shared_ptr<std::vector<std::string>> m_errors = std::make_shared<std::vector<std::string>>();
    engine::Log::Sink m_previousSink;
};

}  // namespace content_test
