// Templates (Resources::Load, Instantiate, the hidden model, bad templates), data assets and
// asset loaders, and resource path checks.
#include <gtest/gtest.h>

#include <algorithm>

#include "content_fixture.h"
#include "engine/content/asset_database.h"

using namespace engine;
using namespace content_test;

namespace
{
class ResourcesTest : public ContentTest
{
};

TEST_F(ResourcesTest, InstantiateTwiceGivesIndependentCopiesAwakeAtOnce)
{
    auto tmpl = Resources::Load("Test/Guard");
    ASSERT_NE(tmpl, nullptr) << AllErrors();
    // Comparing the pointers shows that the second Load returns the same template object and
    // doesn't read a new one.
    EXPECT_EQ(Resources::Load("Test/Guard"), tmpl);  // cached

    GameObject* first = Instantiate(*tmpl);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "Guard(Clone)");
    // Awake and OnEnable ran inside the call, for the active objects only.
    EXPECT_NE(std::find(Calls().begin(), Calls().end(), "Awake:Head"), Calls().end());
    // The Gun comes from a template nested in Guard, so this also shows that nested objects are
    // enabled within the same call.
    EXPECT_NE(std::find(Calls().begin(), Calls().end(), "OnEnable:Gun"), Calls().end());

    GameObject* second = Instantiate(*tmpl);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    auto* g1 = first->GetComponent<Bodyguard>();
    auto* g2 = second->GetComponent<Bodyguard>();
    // Writes to the first copy only; the second must still hold the 5 that came from the template.
    g1->m_runSpeed = 100;
    EXPECT_FLOAT_EQ(g2->m_runSpeed, 5.0f);
    // Each copy's internal references point into that copy.
    EXPECT_EQ(g1->m_head.Get(), &first->transform().Find("Body/Head")->gameObject());
    // The addresses are compared, not the names: both heads are called Head, so a handle that
    // still led into the first copy would look right by name.
    EXPECT_EQ(g2->m_head.Get(), &second->transform().Find("Body/Head")->gameObject());
    EXPECT_NE(first->transform().Find("Body/Gun"), nullptr);  // nested template
    EXPECT_EQ(first->transform().localPosition(), (Vector3{0, 0, 5}));
    EXPECT_TRUE(errors().empty()) << AllErrors();
}

TEST_F(ResourcesTest, InstantiateUnderAParentAndAtAPlace)
{
    auto tmpl = Resources::Load("Test/Gun");
    ASSERT_NE(tmpl, nullptr);
    GameObject* parent = world->CreateGameObject("Parent");
    parent->transform().SetPosition({10, 0, 0});

    // With only a parent given, the copy keeps its place relative to that parent, so it ends up at
    // the parent's x of 10.
    GameObject* local = tmpl->Instantiate(&parent->transform());
    EXPECT_EQ(local->transform().parent(), &parent->transform());
    EXPECT_EQ(local->transform().position(), (Vector3{10, 0, 0}));

    // Here the position and rotation are in world space, parent or not: the copy stands at x = 1
    // under a parent at x = 10, which makes its local x -9.
    GameObject* placed =
        tmpl->Instantiate(Vector3{1, 2, 3}, Quaternion::Euler(0, 90, 0), &parent->transform());
    EXPECT_EQ(placed->transform().parent(), &parent->transform());
    EXPECT_EQ(placed->transform().position(), (Vector3{1, 2, 3}));
    EXPECT_EQ(placed->transform().rotation(), Quaternion::Euler(0, 90, 0));

    // An inactive parent: the copy exists but is not awake until the parent is activated.
    parent->SetActive(false);
    // Clears the entries of the two copies above, so the empty list below can only mean that the
    // new copy ran neither Awake nor OnEnable.
    Calls().clear();
    GameObject* dormant = tmpl->Instantiate(&parent->transform());
    EXPECT_FALSE(dormant->activeInHierarchy());
    EXPECT_TRUE(Calls().empty());
    parent->SetActive(true);
    EXPECT_NE(std::find(Calls().begin(), Calls().end(), "Awake:Gun(Clone)"), Calls().end());
}

TEST_F(ResourcesTest, ModelIsInactiveHiddenAndSurvivesSceneLoads)
{
    auto tmpl = Resources::Load("Test/Guard");
    ASSERT_NE(tmpl, nullptr);
    // The template answers GetComponent from its model, as the check against model() below
    // confirms, so a prefab's values can be read without instantiating it.
    auto* guard = tmpl->GetComponent<Bodyguard>();
    ASSERT_NE(guard, nullptr);
    EXPECT_FLOAT_EQ(guard->m_runSpeed, 5.0f);
    GameObject* model = tmpl->model();
    EXPECT_EQ(model, &guard->gameObject());
    EXPECT_EQ(tmpl->model(), model);  // made once
    EXPECT_EQ(model->name(), "Guard");
    EXPECT_FALSE(model->activeInHierarchy());
    EXPECT_TRUE(Calls().empty());  // no lifecycle call on the model
    // The searches and the scene's root list must all pass over the model, or game code looking
    // for a Bodyguard could pick up a template.
    EXPECT_EQ(world->FindObjectOfType<Bodyguard>(), nullptr);
    EXPECT_EQ(world->Find("Guard"), nullptr);
    EXPECT_EQ(SceneManager::sceneCount(), 0);
    EXPECT_TRUE(world->GetRootObjects(world->scenes().ActiveHandle()).empty());

    ASSERT_TRUE(world->scenes().LoadSceneNow("a", LoadSceneMode::Single));
    // Unlike LoadSceneNow above, this only asks for the load, and the two steps give it time to
    // happen. Both loads replace the open scenes, which would destroy the model if it belonged to
    // one.
    SceneManager::LoadScene("b", LoadSceneMode::Single);
    Step(2);
    EXPECT_EQ(tmpl->model(), model);
    EXPECT_FALSE(model->IsDestroyed());
    // Even after two scene loads the model's Head has not been woken.
    EXPECT_TRUE(Calls().end() == std::find(Calls().begin(), Calls().end(), "Awake:Head"));
}

TEST_F(ResourcesTest, TemplateCycleIsReportedAndBroken)
{
    auto tmpl = Resources::Load("Test/CycleA");
    ASSERT_NE(tmpl, nullptr);
    GameObject* a = tmpl->Instantiate();
    ASSERT_NE(a, nullptr);
    // The message spells out the whole chain, so the author of the content can see which link
    // closes the loop.
    EXPECT_TRUE(HasError({"template cycle", "Test/CycleA -> Test/CycleB -> Test/CycleA"})) << AllErrors();
    // A -> B -> (stand-in for A named "Loop").
    Transform* loop = a->transform().Find("B/Loop");
    ASSERT_NE(loop, nullptr);
    // The object that would have been CycleA again still exists under its own name but is left
    // without children, which is what ends the recursion.
    EXPECT_EQ(loop->childCount(), 0);
}

TEST_F(ResourcesTest, TemplateRootsAreChecked)
{
    auto noRoot = Resources::Load("Test/NoRoot");
    ASSERT_NE(noRoot, nullptr);
    // The missing root is reported when the file is loaded, yet a template object is still
    // returned. Clearing the errors then shows that Instantiate gives a second message of its own
    // along with null.
    EXPECT_TRUE(HasError({"NoRoot.json", "exactly one root"})) << AllErrors();
    ClearErrors();
    EXPECT_EQ(noRoot->Instantiate(), nullptr);
    EXPECT_TRUE(HasError({"NoRoot.json", "no root"})) << AllErrors();
    EXPECT_EQ(noRoot->model(), nullptr);

    ClearErrors();
    auto twoRoots = Resources::Load("Test/TwoRoots");
    ASSERT_NE(twoRoots, nullptr);
    EXPECT_TRUE(HasError({"TwoRoots.json", "'First', 'Second'"})) << AllErrors();
    GameObject* copy = twoRoots->Instantiate();
    ASSERT_NE(copy, nullptr);
    // With two roots the first one wins and keeps its children; the second is dropped and must not
    // turn up in the world.
    EXPECT_EQ(copy->name(), "First(Clone)");
    EXPECT_NE(copy->transform().Find("Kid"), nullptr);
    EXPECT_EQ(world->Find("Second"), nullptr);
}

TEST_F(ResourcesTest, ResourcePathsMayNotLeaveTheContentRoot)
{
    // The list covers climbing out directly and from a subfolder, absolute and drive paths,
    // backslashes, doubled slashes and a leading dot. Some of these, such as ./Test/Guard, would
    // stay inside the root but are refused as well, so one asset has one spelling.
    const char* bad[] = {"../scenes/a", "Test/../../secret", "/etc/passwd", "Test\\Guard",
                         "Test//Guard", "./Test/Guard",      "C:/Windows",  ""};
    for (const char* path : bad)
    {
        ClearErrors();
        EXPECT_EQ(Resources::Load(path), nullptr) << path;
        EXPECT_TRUE(HasError({"'" + std::string(path) + "'", "not inside the content root"})) << path << "\n"
                                                                                              << AllErrors();
        // ResolvePath applies the same rule as Load and answers a refused path with an empty
        // string.
        EXPECT_EQ(world->assets().ResolvePath(path, ".json"), "") << path;
    }
    EXPECT_EQ(world->assets().ResolvePath("Test/Guard", ".json"),
              AssetsPath() + "/resources/Test/Guard.json");
    ClearErrors();
    // A well-formed path to a file that doesn't exist also gives null, with an error that names
    // it.
    EXPECT_EQ(Resources::Load("Test/Nothing"), nullptr);
    EXPECT_TRUE(HasError({"'Test/Nothing'"})) << AllErrors();
}

TEST_F(ResourcesTest, DataAssetsWithRecordsAndLists)
{
    auto d = Resources::Load<Difficulty>("Data/Difficulty");
    ASSERT_NE(d, nullptr) << AllErrors();
    EXPECT_TRUE(errors().empty()) << AllErrors();
    ASSERT_EQ(d->m_levels.size(), 2u);
    EXPECT_EQ(d->m_levels[0].m_enemies, 1);
    EXPECT_EQ(d->m_levels[1].m_name, "hard");
    EXPECT_FLOAT_EQ(d->m_levels[1].m_speed, 3.5f);
    EXPECT_EQ(d->m_names, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(d->m_mode, Mode::MODE_FAST);
    EXPECT_NEAR(d->m_curve.Evaluate(5.0f), 0.5f, 1e-4f);
    // OnLoaded must run once for each load from disk. The second Load below returns the cached
    // asset and leaves the count at 1.
    EXPECT_EQ(d->m_loadedCalls, 1);
    EXPECT_EQ(d->path(), "Data/Difficulty");
    EXPECT_EQ(d->name(), "Difficulty");
    EXPECT_EQ(Resources::Load<Difficulty>("Data/Difficulty"), d);  // cached, loaded once
    EXPECT_EQ(d->m_loadedCalls, 1);

    // Asked as another type: nothing, with a message.
    EXPECT_EQ(Resources::Load("Data/Difficulty"), nullptr);
    // Load without a type argument asks for a Template, so the cached Difficulty doesn't fit. The
    // message names the actual type of the asset.
    EXPECT_TRUE(HasError({"'Data/Difficulty'", "a Difficulty, not the requested type"})) << AllErrors();
}

TEST_F(ResourcesTest, DataAssetErrorsNameTheFieldAndKeepDefaults)
{
    auto d = Resources::Load<Difficulty>("Data/BadData");
    // Bad fields don't fail the load. Each is reported with its file and name, and the asset is
    // returned with defaults in their place.
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(HasError({"BadData.json", "m_names"})) << AllErrors();
    EXPECT_TRUE(HasError({"BadData.json", "m_unknown", "unknown field"})) << AllErrors();
    EXPECT_TRUE(HasError({"BadData.json", "m_mode", "MODE_SIDEWAYS"})) << AllErrors();
    EXPECT_EQ(d->m_names, (std::vector<std::string>{"default"}));
    EXPECT_EQ(d->m_mode, Mode::MODE_SLOW);
    EXPECT_EQ(d->m_curve.length(), 2);  // read on after the errors

    ClearErrors();
    // An unknown type is different from a bad field: there is nothing to construct, so the result
    // is null.
    EXPECT_EQ(Resources::Load<Asset>("Data/Unknown"), nullptr);
    EXPECT_TRUE(HasError({"Unknown.json", "unknown asset type 'NoSuchAssetType'"})) << AllErrors();
}

TEST_F(ResourcesTest, RegisteredLoadersReadTheirOwnFiles)
{
    auto clip = Resources::Load<FakeClip>("Data/Beep");
    ASSERT_NE(clip, nullptr) << AllErrors();
    EXPECT_EQ(clip->text, "beep");
    EXPECT_EQ(clip->path(), "Data/Beep");
    EXPECT_EQ(Resources::Load<Asset>("Data/Beep"), clip);  // untyped: found by the loader's extension

    // A JSON file naming a loader's type, reached with and without the type.
    auto untyped = Resources::Load<Asset>("Data/Controller");
    auto controller = std::dynamic_pointer_cast<FakeController>(untyped);
    ASSERT_NE(controller, nullptr) << AllErrors();
    EXPECT_EQ(controller->states, (std::vector<std::string>{"Idle", "Run"}));
    // The typed and untyped requests must share one cached object; a second read would give a
    // different pointer.
    EXPECT_EQ(Resources::Load<FakeController>("Data/Controller"), controller);
}

TEST_F(ResourcesTest, UnloadUnusedAssetsDropsOnlyUnheldAssets)
{
    auto kept = Resources::Load<Difficulty>("Data/Difficulty");
    // Only a weak reference is kept, so once this statement ends the template is held by nothing
    // in the test. The asset cache keeps it alive until the unload, which is why lock() works on
    // the next line.
    std::weak_ptr<Template> dropped = Resources::Load("Test/Gun");
    GameObject* model = dropped.lock()->model();
    // A handle can be asked whether its object still exists, whereas the raw pointer would dangle
    // once the model is destroyed.
    Handle<GameObject> modelHandle(model);
    Resources::UnloadUnusedAssets();
    EXPECT_TRUE(dropped.expired());
    EXPECT_FALSE(modelHandle.IsAlive());  // the model went with its template
    // kept still holds its asset, so the unload leaves it in the cache and this Load returns the
    // same object.
    EXPECT_EQ(Resources::Load<Difficulty>("Data/Difficulty"), kept);
}

}  // namespace
