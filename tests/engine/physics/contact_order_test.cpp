// The order and timing of trigger messages in a busy scene: a standing crowd, walkers crossing
// it, a collider carried by a moving parent, teleports (for a step, and away and back within one
// step), colliders switched off and on, spawned and destroyed, and a handler that switches the
// other side off. The whole message log is compared with a recording, so any change of order,
// of timing or of the set of messages shows up.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/physics/detail/shape_overlap.h"
#include "physics_test_util.h"

namespace engine::test
{
namespace
{
using Log = std::vector<std::string>;

// Appends "<step> <own object> <Enter|Stay|Exit> <other object>" to a shared log.
class SharedRecorder : public Component
{
public:
    Log* out = nullptr;
    void OnTriggerEnter(Collider& other) override { Note("Enter", other); }
    void OnTriggerStay(Collider& other) override { Note("Stay", other); }
    void OnTriggerExit(Collider& other) override { Note("Exit", other); }

private:
    void Note(const char* what, Collider& other)
    {
        out->push_back(std::to_string(GetWorld().GetSystem<PhysicsWorld>().stepCount()) + " " +
                       gameObject().name() + " " + what + " " + other.gameObject().name());
    }
};

// Switches off the collider of the first object named `victim` that enters.
class Bouncer : public Component
{
public:
    std::string victim;
    void OnTriggerEnter(Collider& other) override
    {
        if (other.gameObject().name() == victim)
            other.SetEnabled(false);
    }
};

class ContactOrderTest : public PhysicsTest
{
public:
    static constexpr float SPACING = 0.85f;
    static constexpr int COLUMNS = 12;

    // A kinematic character: a capsule on the root and a personal-space trigger on a child.
    GameObject* Character(const std::string& name, const Vector3& p, float space, bool recorded)
    {
        GameObject* go = Make(name, p);
        go->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* capsule = go->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.8f);
        capsule->SetCenter({0, 0.9f, 0});
        GameObject* area = Make(name + ".space", {0, 0.9f, 0}, &go->transform());
        area->SetLayer(2);
        auto* sphere = area->AddComponent<SphereCollider>();
        sphere->SetRadius(space);
        sphere->SetIsTrigger(true);
        if (recorded)
            go->AddComponent<SharedRecorder>()->out = &log;
        return go;
    }

    Log log;
};

// Runs the scene's scripted changes in its FixedUpdate, before each physics step.
class Director : public Component
{
public:
    ContactOrderTest* test = nullptr;
    std::vector<Transform*> walkers;
    Transform* carrier = nullptr;
    Transform* blinker = nullptr;
    Transform* jitter = nullptr;
    Collider* toggled = nullptr;
    GameObject* doomed = nullptr;

    void FixedUpdate() override
    {
        const int step = GetWorld().GetSystem<PhysicsWorld>().stepCount();
        for (size_t i = 0; i < walkers.size(); ++i)
        {
            const float k = static_cast<float>(i);
            walkers[i]->SetPosition(walkers[i]->position() +
                                    Vector3(0.11f + 0.02f * k, 0, 0.05f - 0.015f * k));
        }
        carrier->SetPosition(carrier->position() + Vector3(0.07f, 0, 0.07f));
        // Away for one step in every ten.
        if (step % 10 == 4)
            blinker->SetPosition(blinker->position() + Vector3(500, 0, 0));
        else if (step % 10 == 5)
            blinker->SetPosition(blinker->position() - Vector3(500, 0, 0));
        // Away and back within the step, with a query in between that pushes the far pose.
        if (step % 3 == 1)
        {
            const Vector3 home = jitter->position();
            jitter->SetPosition(home + Vector3(0, 0, 300));
            RaycastHit hit;
            Physics::Raycast(home + Vector3(0, 10, 300), Vector3::down, hit, 20.0f);
            jitter->SetPosition(home);
        }
        if (step == 20)
            toggled->SetEnabled(false);
        if (step == 30)
            toggled->SetEnabled(true);
        if (step == 18)
            GetWorld().Destroy(doomed);
        if (step == 15 || step == 25 || step == 35)
            test->Character("late" + std::to_string(step),
                            {2.9f + 0.2f * static_cast<float>(step % 7), 0, 3.1f}, 0.6f, true);
    }
};

uint64_t Fnv1a(const Log& log)
{
    uint64_t h = 1469598103934665603ull;
    for (const std::string& line : log)
        for (const char c : line + "\n")
        {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
    return h;
}

TEST_F(ContactOrderTest, BusySceneMessagesMatchTheRecording)
{
    for (int i = 0; i < COLUMNS * COLUMNS; ++i)
        Character("s" + std::to_string(i),
                  {static_cast<float>(i % COLUMNS) * SPACING, 0, static_cast<float>(i / COLUMNS) * SPACING},
                  0.6f, i % 3 == 0);
    auto* director = Make("director", Vector3::zero)->AddComponent<Director>();
    director->test = this;
    for (int i = 0; i < 6; ++i)
    {
        const float k = static_cast<float>(i);
        director->walkers.push_back(
            &Character("w" + std::to_string(i), {-2.0f, 0, 0.4f + 1.7f * k}, 1.5f, true)->transform());
    }
    director->walkers[1]->gameObject().AddComponent<Bouncer>()->victim = "s29.space";
    // Carried: the parent has no collider and no body; the child's body moves with it.
    GameObject* carrier = Make("carrier", {-1.0f, 0, -1.0f});
    GameObject* carried = Make("carried", {0, 0.9f, 0}, &carrier->transform());
    carried->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* carriedSphere = carried->AddComponent<SphereCollider>();
    carriedSphere->SetRadius(0.5f);
    carriedSphere->SetIsTrigger(true);
    carried->AddComponent<SharedRecorder>()->out = &log;
    director->carrier = &carrier->transform();
    director->blinker = &Character("blinker", {4.25f, 0, 4.675f}, 0.7f, true)->transform();
    director->jitter = &Character("jitter", {6.375f, 0, 2.975f}, 0.7f, true)->transform();
    director->toggled = Character("toggled", {2.975f, 0, 6.375f}, 0.7f, true)
                            ->transform()
                            .GetChild(0)
                            ->gameObject()
                            .GetComponent<SphereCollider>();
    director->doomed = Character("doomed", {7.225f, 0, 7.225f}, 0.7f, true);

    Step(60);
    int enters = 0, exits = 0;
    for (const std::string& line : log)
    {
        enters += line.find(" Enter ") != std::string::npos ? 1 : 0;
        exits += line.find(" Exit ") != std::string::npos ? 1 : 0;
    }
    // The characters made in a FixedUpdate hear nothing before their Start: their contacts of
    // the step they were made in reach only the other side.
    EXPECT_EQ(log.size(), 56335u);
    EXPECT_EQ(enters, 1905);
    EXPECT_EQ(exits, 964);
    EXPECT_EQ(Fnv1a(log), 5613198473824468801ull);
}

// Counts open contacts from the messages it hears.
class ContactCounter : public Component
{
public:
    int open = 0;
    void OnTriggerEnter(Collider&) override { ++open; }
    void OnTriggerExit(Collider&) override { --open; }
};

TEST_F(ContactOrderTest, SlowMovesAndShapeChangesOpenAndCloseContactsOnTime)
{
    // A contact is open after a step exactly when the two synced shapes overlap, also when the
    // pair was last tested many small moves ago: moves smaller than any gap, turns of a capsule
    // or a box and sizes that grow or shrink, towards and away from the other side, against a
    // trigger sphere or a trigger box.
    struct Case
    {
        const char* name;
        Vector3 move;   // per step
        float turn;     // degrees about z per step
        float grow;     // radius (capsule) or half size (box) change per step
        Vector3 start;  // of the moving shape; the trigger stands at the origin
        bool boxMover = false;
        bool boxArea = false;
    };
    const Case cases[] = {
        {"creeping through", {0.013f, 0, 0}, 0, 0, {-2.5f, 0.2f, 0}},
        {"tiny steps", {0.0007f, 0, 0}, 0, 0, {-1.05f, 0, 0}},
        {"turning in place", {0, 0, 0}, 1.5f, 0, {-1.0f, 0.3f, 0}},
        {"growing and moving away", {0.004f, 0, 0}, 0, 0.003f, {-1.4f, 0, 0}},
        {"shrinking", {0, 0, 0}, 0, -0.004f, {-0.75f, 0, 0.1f}},
        {"turning while passing", {0.02f, 0, 0.005f}, 2.0f, 0, {-2.0f, 0.5f, -0.3f}},
        {"box creeping through", {0.011f, 0, 0}, 0, 0, {-2.2f, 0.3f, 0}, true},
        {"box turning in place", {0, 0, 0}, 1.3f, 0, {-0.95f, 0.25f, 0}, true},
        {"box growing", {0, 0, 0}, 0, 0.002f, {-1.3f, 0, 0.2f}, true},
        {"box turning while passing", {0.017f, 0, 0.004f}, 1.7f, 0, {-2.0f, 0.4f, -0.3f}, true},
        {"capsule passing a trigger box", {0.012f, 0, 0}, 0.8f, 0, {-2.0f, 0.1f, 0.3f}, false, true},
        {"box turning past a trigger box", {0.009f, 0, 0.002f}, 1.1f, 0, {-2.0f, 0.45f, 0}, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetWorld();
        GameObject* areaObject = Make("area", Vector3::zero);
        Collider* area = nullptr;
        if (c.boxArea)
        {
            auto* box = areaObject->AddComponent<BoxCollider>();
            box->SetSize({1.0f, 0.8f, 1.2f});
            area = box;
        }
        else
        {
            auto* sphere = areaObject->AddComponent<SphereCollider>();
            sphere->SetRadius(0.6f);
            area = sphere;
        }
        area->SetIsTrigger(true);
        auto* counter = areaObject->AddComponent<ContactCounter>();
        GameObject* mover = Make("mover", c.start);
        mover->AddComponent<Rigidbody>()->SetIsKinematic(true);
        CapsuleCollider* capsule = nullptr;
        BoxCollider* box = nullptr;
        if (c.boxMover)
        {
            box = mover->AddComponent<BoxCollider>();
            box->SetSize({0.5f, 1.2f, 0.4f});
        }
        else
        {
            capsule = mover->AddComponent<CapsuleCollider>();
            capsule->SetRadius(0.25f);
            capsule->SetHeight(1.2f);
        }
        Collider* moving = box ? static_cast<Collider*>(box) : capsule;
        int changes = 0;
        bool was = false;
        for (int step = 0; step < 300; ++step)
        {
            mover->transform().SetPosition(mover->transform().position() + c.move);
            mover->transform().Rotate(Vector3(0, 0, c.turn));
            if (capsule)
                capsule->SetRadius(std::max(0.01f, capsule->radius() + c.grow));
            else if (c.grow != 0)
                box->SetSize(box->size() + Vector3::one * (2 * c.grow));
            Step(1);
            const detail::WorldShape a = detail::ColliderAccess::ShapeNow(*area);
            const detail::WorldShape b = detail::ColliderAccess::ShapeNow(*moving);
            const std::optional<bool> direct = detail::ShapesOverlap(a, b);
            // Where the rounded box edges decide, Bullet does: not worked out here.
            if (area->bounds().Intersects(moving->bounds()) && !direct)
                continue;
            const bool overlap = area->bounds().Intersects(moving->bounds()) && *direct;
            ASSERT_EQ(counter->open, overlap ? 1 : 0) << "step " << step;
            changes += overlap != was ? 1 : 0;
            was = overlap;
        }
        EXPECT_GT(changes, 0);  // each case opens or closes the contact at least once
    }
}

}  // namespace
}  // namespace engine::test
