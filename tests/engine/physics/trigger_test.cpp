// Trigger contacts: which pairs count, Enter/Stay/Exit order across steps, both sides notified,
// and the silent end when a collider leaves the world.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/content/type_registry.h"
#include "physics_test_util.h"

namespace engine::test
{
namespace
{
// Logs every trigger message as "<step> <Enter|Stay|Exit> <other object>".
class Recorder : public Component
{
public:
    std::vector<std::string> log;
    int enters = 0, stays = 0, exits = 0;

    void OnTriggerEnter(Collider& other) override { Record("Enter", other, enters); }
    void OnTriggerStay(Collider& other) override { Record("Stay", other, stays); }
    void OnTriggerExit(Collider& other) override { Record("Exit", other, exits); }

private:
    void Record(const char* what, Collider& other, int& counter)
    {
        ++counter;
        log.push_back(std::to_string(GetWorld().GetSystem<PhysicsWorld>().stepCount()) + " " + what + " " +
                      other.gameObject().name());
    }
};

// Moves its object by a fixed offset in every FixedUpdate (before the physics step).
class Mover : public Component
{
public:
    Vector3 step = Vector3::zero;
    void FixedUpdate() override { transform().SetPosition(transform().position() + step); }
};

class TriggerTest : public PhysicsTest
{
public:
    // A kinematic sphere of radius 0.5 with a recorder moving +0.3 per step through a 2 m trigger
    // box at the origin. Its FixedUpdate runs from step 1 (Start comes before the first frame's
    // fixed steps), so starting from x = -2.8 it stands at x = -2.8 + 0.3 k at step k.
    // Overlap while |x| < 1.5: from step 5 (x = -1.3) to step 14 (x = 1.4); step 15 has x = 1.7.
    void BuildPassThrough()
    {
        area = Box("area", Vector3::zero, {2, 2, 2});
        area->SetIsTrigger(true);
        areaLog = area->gameObject().AddComponent<Recorder>();
        sphere = Sphere("ball", {-2.8f, 0, 0}, 0.5f);
        sphere->gameObject().AddComponent<Rigidbody>()->SetIsKinematic(true);
        ballLog = sphere->gameObject().AddComponent<Recorder>();
        sphere->gameObject().AddComponent<Mover>()->step = {0.3f, 0, 0};
    }

    BoxCollider* area = nullptr;
    SphereCollider* sphere = nullptr;
    Recorder* areaLog = nullptr;
    Recorder* ballLog = nullptr;
};

TEST_F(TriggerTest, KinematicSpherePassingThroughABox)
{
    BuildPassThrough();
    Step(20);
    std::vector<std::string> expected{"5 Enter ball"};
    for (int s = 6; s <= 14; ++s)
        expected.push_back(std::to_string(s) + " Stay ball");
    expected.push_back("15 Exit ball");
    EXPECT_EQ(areaLog->log, expected);
    // The other side gets the same messages about the area.
    ASSERT_EQ(ballLog->log.size(), expected.size());
    EXPECT_EQ(ballLog->log.front(), "5 Enter area");
    EXPECT_EQ(ballLog->log.back(), "15 Exit area");
    EXPECT_EQ(physics().triggerContactCount(), 0u);
}

TEST_F(TriggerTest, ContactEndsSilentlyWhenAColliderLeavesTheWorld)
{
    struct Case
    {
        const char* name;
        std::function<void(TriggerTest&)> end;
        std::function<void(TriggerTest&)> restore;  // null: gone for good
    };
    const Case cases[] = {
        {"ball collider disabled", [](TriggerTest& t) { t.sphere->SetEnabled(false); },
         [](TriggerTest& t) { t.sphere->SetEnabled(true); }},
        {"area collider disabled", [](TriggerTest& t) { t.area->SetEnabled(false); },
         [](TriggerTest& t) { t.area->SetEnabled(true); }},
        {"ball deactivated", [](TriggerTest& t) { t.sphere->gameObject().SetActive(false); },
         [](TriggerTest& t) { t.sphere->gameObject().SetActive(true); }},
        {"area destroyed",
         [](TriggerTest& t)
         {
             t.world->DestroyImmediate(&t.area->gameObject());
             t.areaLog = nullptr;  // it went with its object
         },
         nullptr},
        {"ball destroyed at the end of a frame",
         [](TriggerTest& t)
         {
             t.world->Destroy(&t.sphere->gameObject());
             t.world->RunFrame(1.0 / 60.0);  // no message after Destroy, even in this frame
             t.ballLog = nullptr;
         },
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetWorld();
        BuildPassThrough();
        sphere->gameObject().GetComponent<Mover>()->step = Vector3::zero;
        sphere->transform().SetPosition(Vector3::zero);
        Step(3);  // Enter, Stay, Stay
        ASSERT_EQ(ballLog->enters, 1);
        ASSERT_EQ(ballLog->stays, 2);
        c.end(*this);
        const int areaStays = areaLog ? areaLog->stays : 0;
        Step(3);
        if (areaLog)
        {
            EXPECT_EQ(areaLog->exits, 0);
            EXPECT_EQ(areaLog->stays, areaStays);
        }
        if (!ballLog)
            continue;
        EXPECT_EQ(ballLog->exits, 0);
        EXPECT_EQ(ballLog->stays, 2);
        EXPECT_EQ(physics().triggerContactCount(), 0u);
        if (c.restore)
        {
            // Back in the world, the overlap is a new contact.
            c.restore(*this);
            Step(2);
            EXPECT_EQ(ballLog->enters, 2);
            EXPECT_EQ(ballLog->stays, 3);
            EXPECT_EQ(ballLog->exits, 0);
        }
    }
}

TEST_F(TriggerTest, WhichPairsCount)
{
    struct Case
    {
        const char* name;
        bool aTrigger, aBody, bTrigger, bBody;
        bool sameBody;  // b is a child collider of a's body
        bool counts;
    };
    const Case cases[] = {
        {"trigger and body", true, false, false, true, false, true},
        {"two triggers, one with a body", true, true, true, false, false, true},
        {"two bodies, no trigger", false, true, false, true, false, false},
        {"trigger and static collider", true, false, false, false, false, false},
        {"colliders of one body", true, true, false, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetWorld();
        auto* a = Sphere("a", Vector3::zero, 1);
        a->SetIsTrigger(c.aTrigger);
        if (c.aBody)
            a->gameObject().AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* log = a->gameObject().AddComponent<Recorder>();
        GameObject* bObject = Make("b", {0.5f, 0, 0}, c.sameBody ? &a->transform() : nullptr);
        auto* b = bObject->AddComponent<SphereCollider>();
        b->SetIsTrigger(c.bTrigger);
        if (c.bBody)
            bObject->AddComponent<Rigidbody>()->SetIsKinematic(true);
        Step(2);
        EXPECT_EQ(log->enters, c.counts ? 1 : 0);
        EXPECT_EQ(log->stays, c.counts ? 1 : 0);
    }
}

TEST_F(TriggerTest, MessagesReachTheBodyObjectOfAChildTrigger)
{
    // The crowd's layout: a kinematic body on the root, its personal-space trigger on a child.
    GameObject* first = Make("first", Vector3::zero);
    first->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* firstLog = first->AddComponent<Recorder>();
    auto* space = Make("space", Vector3::zero, &first->transform())->AddComponent<SphereCollider>();
    space->SetRadius(0.6f);
    space->SetIsTrigger(true);
    auto* spaceLog = space->gameObject().AddComponent<Recorder>();

    GameObject* second = Make("second", {0.8f, 0, 0});
    second->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* capsule = second->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.3f);
    capsule->SetHeight(1.8f);
    auto* secondLog = second->AddComponent<Recorder>();

    Step(2);
    EXPECT_EQ(spaceLog->log, (std::vector<std::string>{"1 Enter second", "2 Stay second"}));
    EXPECT_EQ(firstLog->log, (std::vector<std::string>{"1 Enter second", "2 Stay second"}));
    EXPECT_EQ(secondLog->log, (std::vector<std::string>{"1 Enter space", "2 Stay space"}));
}

TEST_F(TriggerTest, TeleportingAwayExitsOnce)
{
    BuildPassThrough();
    sphere->gameObject().GetComponent<Mover>()->step = Vector3::zero;
    sphere->transform().SetPosition(Vector3::zero);
    Step(2);
    sphere->transform().SetPosition({500, 0, 0});
    Step(5);
    EXPECT_EQ(areaLog->log, (std::vector<std::string>{"1 Enter ball", "2 Stay ball", "3 Exit ball"}));
}

TEST_F(TriggerTest, ADynamicBodyFallsThroughATrigger)
{
    area = Box("area", Vector3::zero, {4, 1, 4});
    area->SetIsTrigger(true);
    areaLog = area->gameObject().AddComponent<Recorder>();
    auto* ball = Sphere("ball", {0, 2, 0}, 0.25f);
    auto* body = ball->gameObject().AddComponent<Rigidbody>();
    Step(90);
    EXPECT_EQ(areaLog->enters, 1);
    EXPECT_EQ(areaLog->exits, 1);
    EXPECT_GT(areaLog->stays, 0);
    // Triggers do not push: the ball fell straight through.
    EXPECT_LT(body->position().y, -3.0f);
    EXPECT_NEAR(body->position().x, 0.0f, 1e-4f);
}

TEST_F(TriggerTest, HandlerDisablingTheOtherSideEndsTheContact)
{
    // A handler that switches the other collider off: the contact ends without an exit and no
    // message follows about it.
    struct Disabler : Component
    {
        int enters = 0;
        void OnTriggerEnter(Collider& other) override
        {
            ++enters;
            other.SetEnabled(false);
        }
    };
    area = Box("area", Vector3::zero, {2, 2, 2});
    area->SetIsTrigger(true);
    auto* disabler = area->gameObject().AddComponent<Disabler>();
    sphere = Sphere("ball", Vector3::zero, 0.5f);
    sphere->gameObject().AddComponent<Rigidbody>()->SetIsKinematic(true);
    ballLog = sphere->gameObject().AddComponent<Recorder>();
    Step(3);
    EXPECT_EQ(disabler->enters, 1);
    // The ball may have heard the Enter first; nothing follows it.
    EXPECT_LE(ballLog->enters, 1);
    EXPECT_EQ(ballLog->stays, 0);
    EXPECT_EQ(ballLog->exits, 0);
    EXPECT_EQ(physics().triggerContactCount(), 0u);
}

TEST_F(TriggerTest, TogglingIsTriggerEndsTheContactSilently)
{
    // The area stops being a trigger while the ball stands in it: the pair no longer counts and
    // the contact ends without an exit; made a trigger again, the overlap is a new contact.
    BuildPassThrough();
    sphere->gameObject().GetComponent<Mover>()->step = Vector3::zero;
    sphere->transform().SetPosition(Vector3::zero);
    Step(2);
    ASSERT_EQ(areaLog->log, (std::vector<std::string>{"1 Enter ball", "2 Stay ball"}));
    area->SetIsTrigger(false);
    Step(2);
    EXPECT_EQ(physics().triggerContactCount(), 0u);
    area->SetIsTrigger(true);
    Step(1);
    EXPECT_EQ(areaLog->log, (std::vector<std::string>{"1 Enter ball", "2 Stay ball", "5 Enter ball"}));
    EXPECT_EQ(ballLog->exits, 0);
}

TEST_F(TriggerTest, ComponentsChangedDuringAContactHearTheNextStep)
{
    // Objects without trigger hooks are skipped quickly; a hook added later must still be heard,
    // also when it takes the place (and list length) of a destroyed component.
    struct NoHooks : Component
    {
    };
    area = Box("area", Vector3::zero, {2, 2, 2});
    area->SetIsTrigger(true);
    auto* placeholder = area->gameObject().AddComponent<NoHooks>();
    sphere = Sphere("ball", Vector3::zero, 0.5f);
    sphere->gameObject().AddComponent<Rigidbody>()->SetIsKinematic(true);
    Step(2);

    world->DestroyImmediate(placeholder);
    auto* late = area->gameObject().AddComponent<Recorder>();
    Step(1);
    EXPECT_EQ(late->log, (std::vector<std::string>{"3 Stay ball"}));

    auto* ballLate = sphere->gameObject().AddComponent<Recorder>();
    Step(1);
    EXPECT_EQ(ballLate->log, (std::vector<std::string>{"4 Stay area"}));
    EXPECT_EQ(late->stays, 2);

    // A destroyed recorder hears nothing more; the one left keeps hearing.
    world->DestroyImmediate(late);
    Step(1);
    EXPECT_EQ(ballLate->stays, 2);
}

TEST_F(TriggerTest, ABodyEnabledAboveAnUnheardContactMakesItHeard)
{
    // Nobody hears the contact at first: the ball's own object has no listener and its holder's
    // body is off. Switching the body on gives the ball a body whose object listens, with no
    // component added anywhere; the open contact is heard from the next step on.
    area = Box("area", Vector3::zero, {2, 2, 2});
    area->SetIsTrigger(true);
    area->gameObject().AddComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject* holder = Make("holder", Vector3::zero);
    auto* holderBody = holder->AddComponent<Rigidbody>();
    holderBody->SetIsKinematic(true);
    holderBody->SetEnabled(false);
    auto* holderLog = holder->AddComponent<Recorder>();
    Make("ball", Vector3::zero, &holder->transform())->AddComponent<SphereCollider>()->SetRadius(0.5f);
    Step(3);
    ASSERT_EQ(physics().triggerContactCount(), 1u);
    EXPECT_TRUE(holderLog->log.empty());
    holderBody->SetEnabled(true);
    Step(2);
    EXPECT_EQ(holderLog->log, (std::vector<std::string>{"4 Stay area", "5 Stay area"}));
    holderBody->SetEnabled(false);
    Step(1);
    EXPECT_EQ(holderLog->log.size(), 2u);
}

// Logs its lifecycle and trigger messages into a shared list, "<name>.<what>".
class LifecycleLog : public Component
{
public:
    std::vector<std::string>* out = nullptr;
    std::string id;
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void OnTriggerEnter(Collider&) override { Note("Enter"); }
    void OnTriggerStay(Collider&) override { Note("Stay"); }

private:
    void Note(const char* what)
    {
        if (out)
            out->push_back(id + "." + what);
    }
};

TEST_F(TriggerTest, StartComesBeforeTheFirstFixedStepAndTriggerMessage)
{
    // An object that appears inside a trigger, made by a component's Update: its Start runs
    // at the start of the next frame, before that frame's FixedUpdate and trigger messages.
    struct Spawner : Component
    {
        std::vector<std::string>* out = nullptr;
        bool done = false;
        void Update() override
        {
            if (done)
                return;
            done = true;
            GameObject* go = GetWorld().CreateGameObject("late");
            go->AddComponent<SphereCollider>()->SetRadius(0.5f);
            go->AddComponent<Rigidbody>()->SetIsKinematic(true);
            auto* log = go->AddComponent<LifecycleLog>();
            log->out = out;
            log->id = "late";
        }
    };
    std::vector<std::string> log;
    area = Box("area", Vector3::zero, {2, 2, 2});
    area->SetIsTrigger(true);
    area->gameObject().AddComponent<Spawner>()->out = &log;
    Step(1);  // the spawner runs in this frame's Update
    ASSERT_TRUE(log.empty());
    world->RunFrame(1.0 / 60.0);
    EXPECT_EQ(log, (std::vector<std::string>{"late.Start", "late.FixedUpdate", "late.Enter", "late.Update"}));

    // The same for objects made before the first frame (as a scene load makes them).
    ResetWorld();
    log.clear();
    area = Box("area", Vector3::zero, {2, 2, 2});
    area->SetIsTrigger(true);
    GameObject* early = Make("early", Vector3::zero);
    early->AddComponent<SphereCollider>()->SetRadius(0.5f);
    early->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* earlyLog = early->AddComponent<LifecycleLog>();
    earlyLog->out = &log;
    earlyLog->id = "early";
    world->RunFrame(1.0 / 60.0);
    EXPECT_EQ(log,
              (std::vector<std::string>{"early.Start", "early.FixedUpdate", "early.Enter", "early.Update"}));
}

TEST_F(TriggerTest, NoTriggerMessageAfterDestroyWithinTheFrame)
{
    // A long frame holds several fixed steps. The ball destroys itself on its first contact: the
    // later steps of the same frame send neither side a Stay about it.
    // Its counts live outside it: the component is gone once the frame ends.
    static int enters = 0, stays = 0;
    enters = stays = 0;
    struct SelfDestruct : Component
    {
        void OnTriggerEnter(Collider&) override
        {
            ++enters;
            GetWorld().Destroy(&gameObject());
        }
        void OnTriggerStay(Collider&) override { ++stays; }
    };
    area = Box("area", Vector3::zero, {2, 2, 2});
    area->SetIsTrigger(true);
    areaLog = area->gameObject().AddComponent<Recorder>();
    sphere = Sphere("ball", Vector3::zero, 0.5f);
    sphere->gameObject().AddComponent<Rigidbody>()->SetIsKinematic(true);
    sphere->gameObject().AddComponent<SelfDestruct>();
    world->RunFrame(5.0 / 60.0);  // five steps of 1/60 s
    EXPECT_EQ(physics().stepCount(), 5);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(stays, 0);
    EXPECT_EQ(areaLog->enters, 1);
    EXPECT_EQ(areaLog->stays, 0);
    EXPECT_EQ(areaLog->exits, 0);

    // A destruction with a delay still hears its contacts until the delay has run out.
    ResetWorld();
    area = Box("area", Vector3::zero, {2, 2, 2});
    area->SetIsTrigger(true);
    areaLog = area->gameObject().AddComponent<Recorder>();
    sphere = Sphere("ball", Vector3::zero, 0.5f);
    sphere->gameObject().AddComponent<Rigidbody>()->SetIsKinematic(true);
    world->Destroy(&sphere->gameObject(), 1.0);
    Step(3);
    EXPECT_EQ(areaLog->enters, 1);
    EXPECT_EQ(areaLog->stays, 2);
}

// Which trigger hooks a class overrides is read from the class at compile time: directly, through
// an intermediate base, privately, or not at all.
class EnterOnly : public Component
{
public:
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};
class DerivedFromEnterOnly : public EnterOnly
{
};
class PrivateExit : public Component
{
public:
    int exits = 0;

private:
    void OnTriggerExit(Collider&) override { ++exits; }
};
struct NoTriggerHooks : Component
{
    void Update() override {}
};
static_assert(detail::ComponentHooks::TriggerHooksOf<EnterOnly>() == TRIGGER_HOOK_ENTER);
static_assert(detail::ComponentHooks::TriggerHooksOf<DerivedFromEnterOnly>() == TRIGGER_HOOK_ENTER);
static_assert(detail::ComponentHooks::TriggerHooksOf<PrivateExit>() == TRIGGER_HOOK_EXIT);
static_assert(detail::ComponentHooks::TriggerHooksOf<NoTriggerHooks>() == 0);
static_assert(detail::ComponentHooks::TriggerHooksOf<Recorder>() == TRIGGER_HOOKS_ALL);

TEST_F(TriggerTest, HooksAreDeliveredByWhatEachClassOverrides)
{
    area = Box("area", Vector3::zero, {2, 2, 2});
    area->SetIsTrigger(true);
    auto* inherited = area->gameObject().AddComponent<DerivedFromEnterOnly>();
    auto* privateExit = area->gameObject().AddComponent<PrivateExit>();
    // Attached without its class known: every hook is called (and the base's do nothing).
    auto* attached = static_cast<Recorder*>(area->gameObject().AttachComponent(std::make_unique<Recorder>()));
    EXPECT_EQ(attached->triggerHooks(), TRIGGER_HOOKS_ALL);
    EXPECT_EQ(area->gameObject().AddComponent<NoTriggerHooks>()->triggerHooks(), 0);
    // Made by a registered type's factory (content files): the registered class decides.
    const TypeInfo* boxType = TypeRegistry::Instance().Find("BoxCollider");
    ASSERT_NE(boxType, nullptr);
    EXPECT_EQ(boxType->createComponent()->triggerHooks(), 0);
    sphere = Sphere("ball", Vector3::zero, 0.5f);
    sphere->gameObject().AddComponent<Rigidbody>()->SetIsKinematic(true);
    Step(2);
    sphere->transform().SetPosition({10, 0, 0});
    Step(1);
    EXPECT_EQ(inherited->enters, 1);
    EXPECT_EQ(privateExit->exits, 1);
    EXPECT_EQ(attached->enters, 1);
    EXPECT_EQ(attached->stays, 1);
    EXPECT_EQ(attached->exits, 1);
}

TEST_F(TriggerTest, NoTriggerMessageBeforeStart)
{
    // Components that have not had their Start hear no trigger message; they hear the contact
    // from the first step after it. Each case makes a listener at some moment of a frame and
    // checks that its log begins with Start.
    enum class Made
    {
        IN_FIXED_UPDATE,     // a new object inside the area, made in a FixedUpdate
        IN_TRIGGER_HANDLER,  // a new object inside the area, made by a trigger handler
        ADDED_IN_HANDLER,    // a component added to the touching object by its own handler
    };
    struct Maker : Component
    {
        std::vector<std::string>* out = nullptr;
        Made how = Made::IN_FIXED_UPDATE;
        bool done = false;
        void FixedUpdate() override
        {
            if (how == Made::IN_FIXED_UPDATE)
                Once([this] { Spawn(); });
        }
        void OnTriggerEnter(Collider&) override
        {
            if (how == Made::IN_TRIGGER_HANDLER)
                Once([this] { Spawn(); });
            else if (how == Made::ADDED_IN_HANDLER)
                Once([this] { Listen(gameObject(), "added"); });
        }
        void Once(const std::function<void()>& make)
        {
            if (!done)
                make();
            done = true;
        }
        void Spawn()
        {
            GameObject* go = GetWorld().CreateGameObject("late");
            go->AddComponent<SphereCollider>()->SetRadius(0.5f);
            go->AddComponent<Rigidbody>()->SetIsKinematic(true);
            Listen(*go, "late");
        }
        void Listen(GameObject& go, const char* id)
        {
            auto* log = go.AddComponent<LifecycleLog>();
            log->out = out;
            log->id = id;
        }
    };
    struct Case
    {
        const char* what;
        Made how;
        const char* id;
    };
    for (const Case& c : {Case{"made in FixedUpdate", Made::IN_FIXED_UPDATE, "late"},
                          Case{"made in a trigger handler", Made::IN_TRIGGER_HANDLER, "late"},
                          Case{"added in a trigger handler", Made::ADDED_IN_HANDLER, "added"}})
    {
        ResetWorld();
        std::vector<std::string> log;
        area = Box("area", Vector3::zero, {2, 2, 2});
        area->SetIsTrigger(true);
        sphere = Sphere("ball", Vector3::zero, 0.5f);
        sphere->gameObject().AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* maker = sphere->gameObject().AddComponent<Maker>();
        maker->out = &log;
        maker->how = c.how;
        Step(4);
        ASSERT_FALSE(log.empty()) << c.what;
        const std::string id = c.id;
        EXPECT_EQ(log.front(), id + ".Start") << c.what;
        EXPECT_NE(std::find(log.begin(), log.end(), id + ".Stay"), log.end())
            << c.what << ": heard after Start";
    }

    // A listener disabled before its first Start hears nothing, however long the contact lasts.
    ResetWorld();
    std::vector<std::string> log;
    area = Box("area", Vector3::zero, {2, 2, 2});
    area->SetIsTrigger(true);
    sphere = Sphere("ball", Vector3::zero, 0.5f);
    sphere->gameObject().AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* silent = sphere->gameObject().AddComponent<LifecycleLog>();
    silent->out = &log;
    silent->id = "silent";
    silent->SetEnabled(false);
    Step(3);
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace engine::test
