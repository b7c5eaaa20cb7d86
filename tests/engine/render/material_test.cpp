/*
 * Checks material properties, blending between two materials, and how renderers share or own them.
 * The main colour is one entry among the named colours, so both access paths must agree. A
 * renderer starts from a shared material and swaps in a private copy when material() is first
 * asked for, which keeps later edits away from other renderers.
 */
#include "engine/render/material.h"

#include <gtest/gtest.h>

#include "engine/render/mesh_renderer.h"
#include "engine/runtime/world.h"

namespace
{
using engine::Color;
using engine::Material;

TEST(MaterialTest, LerpInterpolatesColoursAndClampsT)
{
    Material a(Color(0, 0, 0, 1));
    a.SetColor("_EmissionColor", Color(1, 0, 0, 1));
    a.SetTexture("builtin:square");
    Material b(Color(1, 0.5f, 0.2f, 0));
    b.SetColor("_EmissionColor", Color(0, 0, 1, 1));
    b.SetColor("_RimColor", Color(0, 1, 0, 1));
    b.SetTexture("builtin:ring");

    Material m;
    m.Lerp(a, b, 0.25f);
    // Alpha blends like the other channels: red 0.25 * 1, green 0.25 * 0.5 = 0.125, blue 0.25 *
    // 0.2 = 0.05, alpha 1 - 0.25 = 0.75.
    EXPECT_EQ(m.color(), Color(0.25f, 0.125f, 0.05f, 0.75f));
    EXPECT_EQ(m.GetColor("_EmissionColor"), Color(0.75f, 0, 0.25f, 1));
    EXPECT_EQ(m.GetColor("_RimColor"), Color(0, 1, 0, 1));  // only b has it
    // A texture name cannot be mixed, so one side is picked whole: the first at t = 0.25, the
    // second once t reaches 1.
    EXPECT_EQ(m.texture(), "builtin:square");

    // Here t = 3 acts as 1 and t = -1 as 0, so the result is exactly one of the inputs and never
    // an extrapolated colour.
    m.Lerp(a, b, 3.0f);
    EXPECT_EQ(m.color(), b.color());
    EXPECT_EQ(m.texture(), "builtin:ring");
    m.Lerp(a, b, -1.0f);
    EXPECT_EQ(m.color(), a.color());

    // Interpolating from itself (the tween's "current" material) reads before it writes.
    Material self(Color(0, 0, 0, 1));
    self.Lerp(self, b, 0.5f);
    EXPECT_EQ(self.color(), Color(0.5f, 0.25f, 0.1f, 0.5f));
}

TEST(MaterialTest, MainColourIsTheColorProperty)
{
    Material m;
    EXPECT_EQ(m.color(), Color::white);
    m.SetColor("_Color", Color::red);
    EXPECT_EQ(m.color(), Color::red);
    EXPECT_EQ(m.GetColor("_Color"), Color::red);
    EXPECT_TRUE(m.HasProperty("_Color"));
    EXPECT_FALSE(m.HasProperty("_Missing"));
    // Reading an absent property gives white, so HasProperty is what tells a missing colour from a
    // stored white one.
    EXPECT_EQ(m.GetColor("_Missing"), Color::white);
}

TEST(MaterialTest, RendererMaterialIsAnOwnCopyOfTheSharedOne)
{
    engine::World world;
    auto shared = std::make_shared<Material>(Color::blue);
    auto* first = world.CreateGameObject("A")->AddComponent<engine::MeshRenderer>();
    auto* second = world.CreateGameObject("B")->AddComponent<engine::MeshRenderer>();
    first->SetSharedMaterial(shared);
    second->SetSharedMaterial(shared);

    const std::shared_ptr<Material> own = first->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->color(), Color::blue);
    EXPECT_EQ(first->material(), own);  // copied once only
    own->SetColor(Color::green);
    // The renderer draws with its own copy, so editing the copy through the returned pointer shows
    // at once without setting it again.
    EXPECT_EQ(first->drawColor(), Color::green);
    EXPECT_EQ(second->drawColor(), Color::blue);
    EXPECT_EQ(shared->color(), Color::blue);

    // A renderer without any material gets a white one of its own.
    auto* bare = world.CreateGameObject("C")->AddComponent<engine::MeshRenderer>();
    // Asked before material(), because that call creates a material on demand.
    EXPECT_EQ(bare->sharedMaterial(), nullptr);
    EXPECT_EQ(bare->material()->color(), Color::white);
}
}  // namespace
