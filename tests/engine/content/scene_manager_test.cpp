// Scene files (objects, parents, transforms, fields, references, template instances, overrides,
// lifecycle order, error reporting) and the scene manager (single and additive loads at the start
// of the next frame, unloads at the end of the frame, the active scene, events).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/world/temp_dir.h"
#include "content_fixture.h"
#include "engine/platform/file_read.h"

using namespace engine;
using namespace content_test;

namespace
{
// Adds nothing to ContentTest beyond a suite name of its own. GoogleTest builds a new fixture
// object for each test, so the captured error list starts empty every time.
class SceneFileTest : public ContentTest
{
};

// LoadSceneNow loads within the call, so the objects can be looked up at once, without the Step()
// that SceneManager::LoadScene needs.
TEST_F(SceneFileTest, ObjectsParentsAndTransforms)
{
    ASSERT_TRUE(world->scenes().LoadSceneNow("codecs", LoadSceneMode::Single)) << AllErrors();
    // The true result above does not rule out faulty entries: the "errors" scene below also loads
    // with true. A clean load therefore needs the captured error list checked as well.
    EXPECT_TRUE(errors().empty()) << AllErrors();

    GameObject* root = world->Find("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->tag(), "Player");
    EXPECT_EQ(root->layer(), 5);
    EXPECT_EQ(root->transform().localPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(root->transform().localRotation(), Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(root->transform().localScale(), (Vector3{2, 2, 2}));

    GameObject* child = world->Find("Child");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->transform().parent(), &root->transform());
    EXPECT_EQ(child->transform().localPosition(), (Vector3{0, 1, 0}));  // local, under the parent
    // Worked through the parent: local (0, 1, 0) times scale 2 is (0, 2, 0), the 90 degree turn
    // about y leaves that unchanged, and adding the parent's (1, 2, 3) gives (1, 4, 3).
    EXPECT_EQ(child->transform().position(), (Vector3{1, 4, 3}));
    EXPECT_FALSE(child->GetComponent<Probe>()->enabled());

    Transform* hidden = root->transform().Find("Hidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->gameObject().activeSelf());
    // An object that is inactive itself is inactive in the hierarchy whatever the state of its
    // parents.
    EXPECT_FALSE(hidden->gameObject().activeInHierarchy());

    // A Transform-derived component replaces the transform and gets its fields.
    GameObject* panel = world->Find("Panel");
    ASSERT_NE(panel, nullptr);
    // The cast goes through transform() and not GetComponent, so it shows that the object's one
    // transform is itself the TestRect.
    auto* rect = dynamic_cast<TestRect*>(&panel->transform());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->m_sizeDelta, (Vector2{100, 50}));
    EXPECT_EQ(rect->localPosition(), (Vector3{5, 6, 7}));
    // The count includes the transform. A plain Transform left behind by the replacement would
    // raise it, and the lookup by base type on the next line could then return the wrong one.
    EXPECT_EQ(panel->components().size(), 2u);
    EXPECT_EQ(panel->GetComponent<Transform>(), rect);
}

// Probe starts from values such as -1, false, "default" and MODE_SLOW, which differ from the
// values expected here, so a field the loader skipped shows up as a failure. The one default
// expected on purpose is the speed of m_record.
TEST_F(SceneFileTest, FieldsOfEveryCodecKind)
{
    ASSERT_TRUE(world->scenes().LoadSceneNow("codecs", LoadSceneMode::Single));
    Probe* p = world->Find("Root")->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_count, 42);
    EXPECT_FLOAT_EQ(p->m_speed, 2.5f);
    EXPECT_DOUBLE_EQ(p->m_ratio, 0.125);
    EXPECT_TRUE(p->m_flag);
    EXPECT_EQ(p->m_label, "hello");
    EXPECT_EQ(p->m_mode, Mode::MODE_FAST);
    EXPECT_EQ(p->m_modeByNumber, Mode::MODE_FAST);
    EXPECT_EQ(p->m_v2, (Vector2{1, 2}));
    EXPECT_EQ(p->m_v3, (Vector3{1, 2, 3}));
    EXPECT_EQ(p->m_v4, (Vector4{1, 2, 3, 4}));
    EXPECT_EQ(p->m_euler, Quaternion::Euler(90, 0, 0));
    EXPECT_EQ(p->m_quat, Quaternion::Euler(0, 0, 90));
    EXPECT_EQ(p->m_color, (Color{1, 0.5f, 0, 1}));
    // An alpha byte of 0x80 is 128, and 128 / 255 is about 0.502, not exactly one half.
    EXPECT_EQ(p->m_hexColor, (Color{1, 0, 0, 128.0f / 255.0f}));
    EXPECT_FLOAT_EQ(p->m_rect.x, 10);
    EXPECT_FLOAT_EQ(p->m_rect.height, 400);
    ASSERT_EQ(p->m_curve.length(), 2);
    EXPECT_FLOAT_EQ(p->m_curve[0].outTangent, 1);
    ASSERT_EQ(p->m_smoothCurve.length(), 3);
    // This tangent is worked out from the neighbouring keys and not read from the file, hence the
    // tolerance.
    EXPECT_NEAR(p->m_smoothCurve[1].outTangent, 0.0f, 1e-5f);
    EXPECT_EQ(p->m_list, (std::vector<int>{3, 1, 4}));
    ASSERT_EQ(p->m_points.size(), 2u);
    EXPECT_EQ(p->m_points[1], (Vector3{1, 1, 1}));
    EXPECT_EQ(p->m_record.m_enemies, 2);
    EXPECT_EQ(p->m_record.m_name, "first");
    EXPECT_FLOAT_EQ(p->m_record.m_speed, 1.0f);  // absent: default
    ASSERT_EQ(p->m_records.size(), 2u);
    // Only the first level of detail is defaulted above; this entry of the list carries its own
    // speed, so 1.5 cannot come from Level's default of 1.0.
    EXPECT_FLOAT_EQ(p->m_records[1].m_speed, 1.5f);

    // Asset references are resource paths.
    ASSERT_NE(p->m_prefab, nullptr);
    EXPECT_EQ(p->m_prefab->path(), "Test/Gun");
    ASSERT_NE(p->m_settings, nullptr);
    EXPECT_EQ(p->m_settings->m_levels.size(), 2u);
}

// Root comes before Child in the file, yet Root's fields point at Child and Child's fields point
// back. That works only if references are resolved once the objects they name exist, so resolving
// them while each object is being read would break the first two checks.
TEST_F(SceneFileTest, ReferencesToObjectsComponentsAndIntoTemplateInstances)
{
    ASSERT_TRUE(world->scenes().LoadSceneNow("codecs", LoadSceneMode::Single));
    GameObject* root = world->Find("Root");
    GameObject* child = world->Find("Child");
    Probe* rootProbe = root->GetComponent<Probe>();
    Probe* childProbe = child->GetComponent<Probe>();

    EXPECT_EQ(rootProbe->m_target.Get(), child);      // object id
    EXPECT_EQ(rootProbe->m_other.Get(), childProbe);  // component id
    EXPECT_EQ(childProbe->m_other.Get(), rootProbe);  // reference to an earlier object
    EXPECT_EQ(childProbe->m_target.Get(), root);      // component id, object handle: its object

    GameObject* guard = world->Find("Guard A");
    ASSERT_NE(guard, nullptr);
    // The expected transform is found by walking the instance by name, independently of the
    // reference code, and then serves as the yardstick for the checks that follow.
    Transform* head = guard->transform().Find("Body/Head");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(rootProbe->m_head.Get(), head);                               // path into the instance
    EXPECT_EQ(rootProbe->m_guard.Get(), guard->GetComponent<Bodyguard>());  // first component of the type
    // A parent inside a template instance.
    GameObject* visor = world->Find("Visor");
    ASSERT_NE(visor, nullptr);
    // Visor belongs to the scene file but hangs under a part the template created, so the instance
    // has to be built before such a parent can be looked up.
    EXPECT_EQ(visor->transform().parent(), head);
    // The template's own references resolve inside each instance.
    EXPECT_EQ(guard->GetComponent<Bodyguard>()->m_head.Get(), &head->gameObject());
}

// Overrides are checked at three depths: on the instance's root, on parts below it, and inside a
// template nested in the template.
TEST_F(SceneFileTest, TemplateInstancesWithOverridesAndNestedTemplates)
{
    ASSERT_TRUE(world->scenes().LoadSceneNow("codecs", LoadSceneMode::Single));
    EXPECT_TRUE(errors().empty()) << AllErrors();
    GameObject* guard = world->Find("Guard A");
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->transform().localPosition(), (Vector3{10, 0, 0}));  // instance placement wins
    // Bodyguard's own default is 3, so 7 has to come from loaded data.
    EXPECT_FLOAT_EQ(guard->GetComponent<Bodyguard>()->m_runSpeed, 7.0f);

    Transform* head = guard->transform().Find("Body/Head");
    ASSERT_NE(head, nullptr);
    EXPECT_FALSE(head->GetComponent<Recorder>()->enabled());
    Transform* marker = guard->transform().Find("Marker");
    ASSERT_NE(marker, nullptr);
    EXPECT_FALSE(marker->gameObject().activeSelf());

    // The nested template instance, overridden from the scene.
    Transform* gun = guard->transform().Find("Body/Gun");
    ASSERT_NE(gun, nullptr);
    // The guard and its gun both carry a Bodyguard. The different values, 7 and 9, show that each
    // override reached the component it was addressed to and not the first Bodyguard in the
    // instance.
    EXPECT_FLOAT_EQ(gun->GetComponent<Bodyguard>()->m_runSpeed, 9.0f);
    EXPECT_TRUE(gun->gameObject().activeInHierarchy());
    // Parts of a nested template belong to the same scene as the instance that holds them.
    EXPECT_EQ(gun->gameObject().scene(), guard->scene());

    // Awake ran on the active parts only: the deactivated Marker got none.
    auto& calls = Calls();
    // Only presence matters here, so the log is searched. The exact order of calls has a test of
    // its own below.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Awake:Gun"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "Awake:Marker"), calls.end());
}

// The whole log is compared, so an extra, missing or swapped call fails the test. Each component
// gets Awake and then OnEnable before the next component gets its Awake.
TEST_F(SceneFileTest, AwakeAndOnEnablePerObjectInFileOrderAfterFieldsAreRead)
{
    ASSERT_TRUE(world->scenes().LoadSceneNow("order", LoadSceneMode::Single));
    // First appears twice because it carries two recorders. "peer:Late" is logged between the
    // Awake and OnEnable of the first one, while Late's own Awake comes much later: references are
    // already resolved when the first Awake runs, but the object they lead to may not be awake
    // yet.
    const std::vector<std::string> expected = {
        "Awake:First",  "peer:Late",  "OnEnable:First", "Awake:First",   "OnEnable:First",   "Awake:Kid",
        "OnEnable:Kid", "Awake:Late", "OnEnable:Late",  "Awake:GunInst", "OnEnable:GunInst",
    };
    EXPECT_EQ(Calls(), expected);
}

// A fault in one entry costs only that entry or field. The load still returns true, unlike a file
// that cannot be used at all, which the next test covers.
TEST_F(SceneFileTest, EachErrorIsReportedWithFileAndObjectAndLoadingGoesOn)
{
    ASSERT_TRUE(world->scenes().LoadSceneNow("errors", LoadSceneMode::Single));
    struct Expected
    {
        const char* object;
        // Part of the message that names the fault; the rest of its wording is left open.
        const char* what;
    };
    // BadValue and BadNumber are listed more than once because a refused field does not stop the
    // reading of the object's other fields, and each fault gets its report.
    const Expected cases[] = {
        {"BadType", "unknown component type 'NoSuchType'"},
        {"BadField", "m_nope"},
        {"BadValue", "m_count"},
        {"BadValue", "m_v3"},
        {"BadNumber", "field 'm_count': expected a whole number, got 2.5"},
        {"BadNumber", "field 'm_speed': 1e+39 is out of the range of a float"},
        {"BadNumber", "field 'm_v3': 1e+39 is out of the range of a float"},
        {"HugeNumber", "field 'm_count': 1e+20 is out of the range of the field (-2147483648 to 2147483647)"},
        {"BadRef", "dangling reference 'ghost'"},
        {"BadTemplate", "Test/Missing"},
        {"BadParent", "nobody"},
        {"BadAsset", "../scenes/order"},
        {"CycB", "would make a cycle"},
    };
    // HasError wants all fragments in one and the same message, so file, object and cause have to
    // be reported together. The quotes around the object name keep it from matching as part of a
    // longer name.
    for (const Expected& e : cases)
        EXPECT_TRUE(HasError({"errors.json", std::string("'") + e.object + "'", e.what}))
            << e.object << " / " << e.what << "\n"
            << AllErrors();

    // What was valid is there.
    EXPECT_EQ(world->Find("BadType")->GetComponent<Probe>()->m_count, 1);
    EXPECT_EQ(world->Find("BadField")->GetComponent<Probe>()->m_count, 2);
    Probe* badValue = world->Find("BadValue")->GetComponent<Probe>();
    EXPECT_EQ(badValue->m_count, -1);  // kept its default
    // A vector is taken whole or not at all, so no component of the default changes.
    EXPECT_EQ(badValue->m_v3, (Vector3{-1, -1, -1}));
    EXPECT_FLOAT_EQ(badValue->m_speed, 4.0f);
    // A number the field cannot hold leaves its default instead of a truncated or infinite value.
    Probe* badNumber = world->Find("BadNumber")->GetComponent<Probe>();
    EXPECT_EQ(badNumber->m_count, -1);
    // 1e39 is above the largest float, about 3.4e38, so a plain conversion would typically give
    // infinity.
    EXPECT_FALSE(std::isinf(badNumber->m_speed));
    EXPECT_EQ(world->Find("HugeNumber")->GetComponent<Probe>()->m_count, -1);
    EXPECT_EQ(world->Find("BadRef")->GetComponent<Probe>()->m_count, 3);
    EXPECT_NE(world->Find("BadTemplate"), nullptr);  // an empty stand-in
    // An unknown parent name leaves the object in the scene as a root instead of dropping it.
    EXPECT_EQ(world->Find("BadParent")->transform().parent(), nullptr);
    EXPECT_EQ(world->Find("Good")->GetComponent<Probe>()->m_count, 9);
}

// These files fail as a whole, so LoadSceneNow returns false, in contrast to the faulty entries
// above.
TEST_F(SceneFileTest, BadJsonNamesLineAndColumn)
{
    EXPECT_FALSE(world->scenes().LoadSceneNow("badjson", LoadSceneMode::Single));
    EXPECT_TRUE(HasError({"badjson.json", "line 3, column"})) << AllErrors();
    EXPECT_FALSE(world->scenes().LoadSceneNow("notascene", LoadSceneMode::Single));
    EXPECT_TRUE(HasError({"notascene.json", "not a scene file"})) << AllErrors();
    // Well-formed but beyond the parser's number range: an error, not an exception.
    EXPECT_FALSE(world->scenes().LoadSceneNow("hugenumber", LoadSceneMode::Single));
    EXPECT_TRUE(HasError({"hugenumber.json", "bad JSON", "number overflow"})) << AllErrors();
    // None of the three failed loads may leave an empty scene registered.
    EXPECT_EQ(world->scenes().sceneCount(), 0);
}

// A content file above the size limit is refused, named with the limit, without being read.
TEST_F(SceneFileTest, AnOversizedFileIsRefusedAtTheLimit)
{
    // A temporary assets folder spares the test data a file this large. It has to exist for as
    // long as the world reads from it.
    testing_support::TempDir assets;
    std::filesystem::create_directories(assets.File("scenes"));
    const std::string huge = assets.File("scenes/huge.json");
    // The unnamed stream creates an empty file and closes it at the end of the statement;
    // resize_file below needs a file that already exists.
    std::ofstream{huge};
    // One byte above the limit is the smallest size that must be refused: with 64 MiB being
    // 67108864 bytes, the file has 67108865. Growing it by resizing avoids writing the contents
    // out.
    std::filesystem::resize_file(huge, engine::CONTENT_FILE_LIMIT + 1);
    WorldSettings settings;
    settings.assetsPath = assets.path();
    // The assets path is a setting of the world, so the world is set up again with it. The
    // captured errors belong to the fixture and can still be read afterwards.
    Reset(settings);
    EXPECT_FALSE(world->scenes().LoadSceneNow("huge", LoadSceneMode::Single));
    EXPECT_TRUE(HasError({"huge.json", "is larger than the limit of 64 MiB"})) << AllErrors();
}

// ---- Scene manager ----

class SceneManagerTest : public ContentTest
{
};

// LoadScene only records the request and the next Step carries it out, so code running in the
// current frame never sees its scene swapped underneath it.
TEST_F(SceneManagerTest, LoadsHappenAtTheStartOfTheNextFrame)
{
    std::vector<std::string> loaded;
    // -1 is no frame number, so it would show that the event never fired.
    int loadedAtFrame = -1;
    World* w = world.get();
    // The callback writes to the two locals by reference, so they must outlive every Step that can
    // raise the event. The world pointer is copied in.
    auto onLoaded = Delegate<void(Scene, LoadSceneMode)>::FromCallable(
        this,
        [&, w](Scene s, LoadSceneMode m)
        {
            loaded.push_back(s.name + (m == LoadSceneMode::Single ? "/single" : "/additive"));
            loadedAtFrame = w->clock().frameCount;
        });
    world->scenes().sceneLoaded.Subscribe(onLoaded);

    SceneManager::LoadScene("a");
    EXPECT_EQ(world->Find("SceneARoot"), nullptr);  // not in the same frame
    EXPECT_TRUE(loaded.empty());
    Step();
    EXPECT_NE(world->Find("SceneARoot"), nullptr);
    // The request named no mode, so this also pins Single as the default. One entry means the
    // event fired once.
    EXPECT_EQ(loaded, (std::vector<std::string>{"a/single"}));
    EXPECT_EQ(loadedAtFrame, 1);
    EXPECT_EQ(Calls().front(), "Awake:SceneARoot");
    EXPECT_EQ(SceneManager::GetActiveScene().name, "a");
}

TEST_F(SceneManagerTest, SingleLoadDestroysNonPersistentObjectsAndKeepsPersistentOnes)
{
    ASSERT_TRUE(world->scenes().LoadSceneNow("a", LoadSceneMode::Single));
    GameObject* persistent = world->CreateGameObject("Keeper");
    world->DontDestroyOnLoad(persistent);
    GameObject* spawned = world->CreateGameObject("Spawned");  // joins the active scene
    // The load destroys some of these objects, after which the raw pointers must not be used. A
    // handle can still be asked whether its object lives.
    Handle<GameObject> keeper(persistent), spawnedHandle(spawned), aRoot(world->Find("SceneARoot"));
    // Kept to show at the end that a Scene held across the unload reports itself invalid and does
    // not pass for the scene that replaced it.
    Scene a = SceneManager::GetActiveScene();

    std::vector<std::string> unloaded;
    world->scenes().sceneUnloaded.Subscribe(
        Delegate<void(Scene)>::FromCallable(this, [&unloaded](Scene s) { unloaded.push_back(s.name); }));

    SceneManager::LoadScene("b", LoadSceneMode::Single);
    Step();
    EXPECT_FALSE(aRoot.IsAlive());
    EXPECT_FALSE(spawnedHandle.IsAlive());
    EXPECT_TRUE(keeper.IsAlive());
    EXPECT_NE(world->Find("SceneBRoot"), nullptr);
    EXPECT_EQ(unloaded, (std::vector<std::string>{"a"}));
    // The surviving Keeper is not counted as a scene: only "b" remains.
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "b");
    EXPECT_FALSE(a.IsValid());
}

// An additive load leaves the active scene alone. New objects join the active scene, so changing
// it by surprise would send them to the wrong place.
TEST_F(SceneManagerTest, AdditiveLoadKeepsTheActiveSceneAndHandlesAreNeverReused)
{
    ASSERT_TRUE(world->scenes().LoadSceneNow("a", LoadSceneMode::Single));
    SceneManager::LoadScene("b", LoadSceneMode::Additive);
    Step();
    EXPECT_NE(world->Find("SceneARoot"), nullptr);
    EXPECT_NE(world->Find("SceneBRoot"), nullptr);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "a");
    Scene b = SceneManager::GetSceneByName("b");
    ASSERT_TRUE(b.IsValid());
    // Asserted, not just expected, because the next line indexes the list.
    ASSERT_EQ(b.GetRootGameObjects().size(), 1u);
    EXPECT_EQ(b.GetRootGameObjects()[0]->name(), "SceneBRoot");
    EXPECT_EQ(world->Find("SceneBRoot")->scene(), b.handle);

    EXPECT_TRUE(SceneManager::SetActiveScene(b));
    EXPECT_EQ(SceneManager::GetActiveScene(), b);
    // Once SetActiveScene has succeeded, objects created in code go to "b".
    EXPECT_EQ(world->CreateGameObject("New")->scene(), b.handle);

    // Unload and reload each get a Step of their own, so the first "b" is gone before the second
    // one is asked for.
    SceneManager::UnloadSceneAsync("b");
    Step();
    SceneManager::LoadScene("b", LoadSceneMode::Additive);
    Step();
    Scene again = SceneManager::GetSceneByName("b");
    ASSERT_TRUE(again.IsValid());
    // A reload under the same name gets a new handle. If handles were reused, the old Scene value
    // would silently refer to the new scene instead of being invalid.
    EXPECT_NE(again.handle, b.handle);
    EXPECT_FALSE(b.IsValid());
}

TEST_F(SceneManagerTest, UnloadHappensAtTheEndOfTheFrameAndCompletesItsOperation)
{
    ASSERT_TRUE(world->scenes().LoadSceneNow("a", LoadSceneMode::Single));
    ASSERT_TRUE(world->scenes().LoadSceneNow("b", LoadSceneMode::Additive));

    // A late updater sees the scene still there in the frame of the request.
    struct Watcher : Component
    {
        bool sawRoot = false;
        // Overwrites the flag on each run, so after a Step it tells what that frame saw and not
        // what an earlier one did.
        void LateUpdate() override { sawRoot = GetWorld().Find("SceneARoot") != nullptr; }
    };
    GameObject* holder = world->CreateGameObject("Watcher");
    // The holder was created while "a" was active and so joined it. Without this call it would be
    // destroyed together with the scene it is meant to watch.
    world->DontDestroyOnLoad(holder);
    auto* watcher = holder->AddComponent<Watcher>();
    // Lets the new component start before the frame under test.
    Step();  // Start

    auto op = SceneManager::UnloadSceneAsync("a");
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(SceneManager::UnloadSceneAsync("a"), op);  // asked twice: one operation
    int completed = 0;
    op->OnCompleted([&completed] { ++completed; });
    EXPECT_FALSE(op->isDone());
    Step();
    EXPECT_TRUE(watcher->sawRoot);
    EXPECT_TRUE(op->isDone());
    // Two requests shared one operation, and its callback ran once.
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(world->Find("SceneARoot"), nullptr);
    // Children go with their roots.
    EXPECT_EQ(world->Find("SceneAChild"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "b");  // the active scene went: another takes over
    op->OnCompleted([&completed] { ++completed; });       // already done: at once
    EXPECT_EQ(completed, 2);
    EXPECT_TRUE(Handle<GameObject>(holder).IsAlive());
}

// A failed Single load must not clear the world first: "a" stays loaded when the requested scene
// does not exist.
TEST_F(SceneManagerTest, UnknownNamesAreReportedAndChangeNothing)
{
    ASSERT_TRUE(world->scenes().LoadSceneNow("a", LoadSceneMode::Single));
    SceneManager::LoadScene("nope");
    Step();
    EXPECT_TRUE(HasError({"'nope'"})) << AllErrors();
    EXPECT_NE(world->Find("SceneARoot"), nullptr);
    // No operation is handed out for a scene that is not loaded, so callers have to check for null
    // before using the result.
    EXPECT_EQ(SceneManager::UnloadSceneAsync("nope"), nullptr);
    EXPECT_EQ(SceneManager::sceneCount(), 1);

    struct Case
    {
        const char* name;
        bool loadable;
    };
    // CanLoad takes plain scene names. "../scenes/a" leads back to the loadable "a" and is refused
    // all the same, so path parts are rejected as such and not merely because a file is absent.
    // "codecs" is accepted without being loaded.
    const Case cases[] = {
        {"a", true},      {"codecs", true},       {"nope", false}, {"", false}, {"../scenes/a", false},
        {"sub/a", false}, {"/etc/passwd", false}, {"a\\b", false}};
    for (const Case& c : cases)
        EXPECT_EQ(SceneManager::CanLoad(c.name), c.loadable) << c.name;
}

}  // namespace
