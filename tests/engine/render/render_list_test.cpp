/*
 * Builds render lists from small worlds and checks what ends up in the mesh, sprite and line
 * groups. The fixture sets up a camera and a log sink; each test adds renderers and passes the
 * camera to BuildRenderList, which collects the draws. Broken content must still produce a draw,
 * in a marker colour, and log a single error however many frames are built. The last test does the
 * same with a scene loaded from disk, so component registration and asset files take part as well.
 */
#include "engine/render/render_list.h"

#include <gtest/gtest.h>

#include "engine/content/scene_manager.h"
#include "engine/platform/log.h"
#include "engine/render/render.h"
#include "engine/runtime/world.h"
#include "engine/scene/transform.h"

namespace
{
using engine::Color;

class RenderListTest : public ::testing::Test
{
protected:
    engine::World world;
    engine::Camera* camera = nullptr;
    engine::Log::Sink previousSink;
    std::vector<std::string> messages;

    void SetUp() override
    {
        engine::RegisterRenderTypes();
        engine::GameObject* go = world.CreateGameObject("Camera");
        go->SetTag("MainCamera");
        go->transform().SetPosition({0, 10, -10});
        go->transform().SetEulerAngles({45, 0, 0});
        camera = go->AddComponent<engine::Camera>();
        // The error count is shared by the whole process, so each test starts it from zero before
        // comparing it.
        engine::Log::ResetContentErrorCount();
        // Keeps a copy of each message, since the string view is not kept past the call. The
        // lambda holds this fixture, so TearDown must restore the previous sink before the fixture
        // goes away.
        previousSink = engine::Log::SetSink(
            [this](engine::LogLevel, std::string_view m)
            {
                messages.emplace_back(m);
                return true;
            });
    }
    void TearDown() override { engine::Log::SetSink(previousSink); }

    // Makes an object with a mesh filter and a renderer. Without a material the shared one stays
    // null, which is the missing-material case.
    engine::MeshRenderer* AddMesh(const char* name, const char* mesh, bool withMaterial)
    {
        engine::GameObject* go = world.CreateGameObject(name);
        go->AddComponent<engine::MeshFilter>()->SetMeshName(mesh);
        auto* r = go->AddComponent<engine::MeshRenderer>();
        if (withMaterial)
            r->SetSharedMaterial(std::make_shared<engine::Material>(Color::green));
        return r;
    }
};

TEST_F(RenderListTest, DrawsEnabledRenderersWithTheirColours)
{
    AddMesh("Box", "box", true)->transform().SetPosition({1, 2, 3});
    auto* hidden = AddMesh("Hidden", "sphere", true);
    hidden->SetEnabled(false);
    auto* skinned = world.CreateGameObject("Guard")->AddComponent<engine::SkinnedMeshRenderer>();
    skinned->SetMaterial(std::make_shared<engine::Material>(Color::yellow));
    auto* ring = world.CreateGameObject("Area")->AddComponent<engine::SpriteRenderer>();
    ring->SetSprite("builtin:ring");
    ring->SetColor(Color::red);
    ring->SetFacing(engine::SpriteFacing::Up);
    auto* line = world.CreateGameObject("Line")->AddComponent<engine::LineRenderer>();
    line->SetPositions({{0, 0, 0}, {1, 0, 0}});

    const engine::RenderList list = engine::BuildRenderList(*camera);
    // The box and the skinned guard; the disabled sphere is left out.
    ASSERT_EQ(list.meshes.size(), 2u);
    EXPECT_EQ(list.meshes[0].color, Color::green);
    EXPECT_EQ(list.meshes[0].model.GetPosition(), engine::Vector3(1, 2, 3));
    // No mesh was given to the skinned renderer, and it is drawn as a capsule without counting as
    // a content error.
    EXPECT_EQ(list.meshes[1].mesh, engine::Mesh::GetPrimitive(engine::PrimitiveType::Capsule));
    EXPECT_EQ(list.meshes[1].color, Color::yellow);
    ASSERT_EQ(list.sprites.size(), 1u);
    EXPECT_EQ(list.sprites[0].shape, engine::SpriteShape::Ring);
    EXPECT_EQ(list.sprites[0].color, Color::red);
    // A flat sprite's quad normal (-z of the quad) points up.
    EXPECT_EQ(list.sprites[0].model.MultiplyVector({0, 0, -1}), engine::Vector3::up);
    EXPECT_EQ(list.lines.size(), 1u);
    EXPECT_EQ(engine::Log::ContentErrorCount(), 0);
}

TEST_F(RenderListTest, MissingContentIsReportedOnceAndDrawnMagenta)
{
    // Three different faults: a mesh name that does not exist, a renderer with no material, and
    // below a renderer with a material but no mesh filter. The icon then names a sprite that
    // cannot be found.
    AddMesh("Teapot", "teapot", true);
    AddMesh("Bare", "box", false);
    world.CreateGameObject("Lonely")->AddComponent<engine::MeshRenderer>()->SetMaterial(
        std::make_shared<engine::Material>());
    world.CreateGameObject("Icon")->AddComponent<engine::SpriteRenderer>()->SetSprite("Sprites/Missing");

    // Building three times separates one report per object from one per frame: 4 errors in total,
    // not 12.
    for (int frame = 0; frame < 3; ++frame)
    {
        const engine::RenderList list = engine::BuildRenderList(*camera);
        // Nothing is dropped from the list. The teapot has a green material, yet the marker colour
        // wins over it.
        ASSERT_EQ(list.meshes.size(), 3u);
        for (const engine::MeshDraw& m : list.meshes)
            EXPECT_EQ(m.color, engine::MISSING_CONTENT_COLOR);
        ASSERT_EQ(list.sprites.size(), 1u);
        EXPECT_EQ(list.sprites[0].color, engine::MISSING_CONTENT_COLOR);
    }
    EXPECT_EQ(engine::Log::ContentErrorCount(), 4);
    for (const char* name : {"Teapot", "Bare", "Lonely", "Icon"})
    {
        bool named = false;
        // Each object's name must appear in some message, so the report tells which object to
        // mend.
        for (const std::string& m : messages)
            named |= m.find(name) != std::string::npos;
        EXPECT_TRUE(named) << name;
    }
}

TEST(RenderSampleSceneTest, LoadsWithEveryKindOfRenderer)
{
    // This test does not use the fixture, so it registers the render types itself, before the
    // scene that needs them is loaded.
    engine::RegisterRenderTypes();
    engine::WorldSettings settings;
    // The directory macro is defined outside the source, by the build.
    settings.assetsPath = std::string(GUARDLINE_ASSETS_DIR) + "/test_render";
    engine::World world(settings);
    engine::Log::ResetContentErrorCount();
    // Loads before returning, so the scene's objects are there for the frame run next.
    ASSERT_TRUE(world.scenes().LoadSceneNow("RenderSample", engine::LoadSceneMode::Single));
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(engine::Log::ContentErrorCount(), 0);

    engine::Camera* camera = engine::Camera::main();
    // Fatal, because the camera is dereferenced from here on.
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->backgroundColor(), Color(0.18f, 0.2f, 0.26f, 1));
    const engine::RenderList list = engine::BuildRenderList(*camera);
    EXPECT_EQ(list.meshes.size(), 5u);
    EXPECT_EQ(list.lines.size(), 1u);
    ASSERT_EQ(list.sprites.size(), 1u);
    EXPECT_EQ(list.sprites[0].shape, engine::SpriteShape::Ring);
    // The ground's material comes from its asset file.
    EXPECT_EQ(list.meshes[0].color, Color(0.55f, 0.62f, 0.5f, 1));
}
}  // namespace
