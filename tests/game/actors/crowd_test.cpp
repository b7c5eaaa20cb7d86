// Spectators: looks, idles, pushes and death.
#include "actor_fixture.h"

namespace actor_test
{
namespace
{
// Builds spectators through the fixture's Make helpers, drives them directly or by stepping the
// world, and reads back active children, positions, animator states and renderer colours. The two
// static helpers count and clear the variants under a group, which lets the look test draw
// thousands of looks from one spectator. The push tests turn a push into an expected distance
// using frames of 1/60 s. Where an effect comes from updates or contacts the world must be stepped
// before the check, while the death test reads its results straight after the call.
class CrowdTest : public ActorTest
{
public:
    // Counts direct children by their own flag, so the result does not depend on whether the group
    // or a parent above it is active.
    static int ActiveChildren(Transform* group)
    {
        int n = 0;
        for (Transform* child : group->children())
            n += child->gameObject().activeSelf() ? 1 : 0;
        return n;
    }
    // Clears the choice made under a group but leaves the group object itself as it was.
    static void HideAll(Transform* group)
    {
        for (Transform* child : group->children())
            child->gameObject().SetActive(false);
    }
};

TEST_F(CrowdTest, LookTakesOneVariantPerGroupWithOptionalExtras)
{
    Spectator* s = MakeSpectator({0, 0, 0});
    Transform* groups[] = {s->m_beards.Get(),     s->m_noses.Get(),       s->m_eyebrows.Get(),
                           s->m_glasses.Get(),    s->m_hair.Get(),        s->m_hats.Get(),
                           s->m_faceStyles.Get(), s->m_accessories.Get(), s->m_maleTop.Get(),
                           s->m_maleBottom.Get(), s->m_femaleTop.Get(),   s->m_femaleBottom.Get()};
    int noGlasses = 0, hats = 0, beards = 0, males = 0;
    const int runs = 4000;
    for (int i = 0; i < runs; ++i)
    {
        // The same spectator is reused for all runs, so everything is hidden first and the counts
        // below cover this run's choice alone.
        for (Transform* g : groups)
            HideAll(g);
        s->RandomiseLook();
        EXPECT_EQ(ActiveChildren(s->m_noses.Get()), 1);
        EXPECT_EQ(ActiveChildren(s->m_eyebrows.Get()), 1);
        EXPECT_EQ(ActiveChildren(s->m_hair.Get()), 1);
        EXPECT_EQ(ActiveChildren(s->m_faceStyles.Get()), 1);
        EXPECT_LE(ActiveChildren(s->m_glasses.Get()), 1);
        // The sum must be 1, which rules out a look with both a male and a female top as well as
        // one with neither.
        const int tops = ActiveChildren(s->m_maleTop.Get()) + ActiveChildren(s->m_femaleTop.Get());
        EXPECT_EQ(tops, 1);
        noGlasses += ActiveChildren(s->m_glasses.Get()) == 0 ? 1 : 0;
        hats += ActiveChildren(s->m_hats.Get());
        const bool male = ActiveChildren(s->m_maleTop.Get()) == 1;
        males += male ? 1 : 0;
        beards += ActiveChildren(s->m_beards.Get());
        // A look with a female top has no beard, so the beards counted above all belong to males
        // and can be divided by their number below.
        if (!male)
        {
            EXPECT_EQ(ActiveChildren(s->m_beards.Get()), 0);
        }
    }
    // "None" is one more equally likely choice among the variants; hats are worn by 15 %.
    const double glassesVariants = static_cast<double>(s->m_glasses->children().size());
    const double beardVariants = static_cast<double>(s->m_beards->children().size());
    // With four pairs of glasses, for example, there are five equal choices and 1/5 = 0.2 of the
    // runs should show none. Over 4000 runs the random spread is well below the 0.03 allowed.
    EXPECT_NEAR(noGlasses / double(runs), 1.0 / (glassesVariants + 1.0), 0.03);
    EXPECT_NEAR(hats / double(runs), 0.15, 0.03);
    // The divisor is the number of male looks, a smaller sample than all the runs, and the
    // tolerance is wider. Three beards would give an expected 3/4.
    EXPECT_NEAR(beards / double(males), beardVariants / (beardVariants + 1.0), 0.04);
}

TEST_F(CrowdTest, WatchersTurnToThePresidentAndIdlesChain)
{
    President* president = MakePresident({5, 0, 0}, nullptr);
    int watchers = 0;
    for (int i = 0; i < 20; ++i)
    {
        // Three units between neighbours along z gives every watcher a different direction to the
        // President.
        Spectator* s = MakeSpectator({0, 0, static_cast<float>(i) * 3.0f}, president);
        if (s->IsLookingAtVIP())
            ++watchers;
    }
    // Watching is not required of everyone: at least 9 of the 20 must do so, and the others are
    // skipped in the loop below.
    EXPECT_GT(watchers, 8);
    RunSeconds(1.5);
    for (Spectator* s : world->FindObjectsOfType<Spectator>())
    {
        if (!s->IsLookingAtVIP())
            continue;
        Vector3 to = president->transform().position() - s->transform().position();
        // Height is dropped so that the check is on heading alone. A dot product above 0.99 means
        // within about 8 degrees of the President.
        to.y = 0;
        EXPECT_GT(Vector3::Dot(s->transform().forward(), to.normalized()), 0.99f);
        const std::string state = CurrentState(s->m_animator.Get());
        EXPECT_FALSE(state.empty());
    }
}

TEST_F(CrowdTest, PushWithLookAtReactsOnceAndMoves)
{
    Spectator* s = MakeSpectator({0, 0, 0});
    Step();
    const float dt = 1.0f / 60.0f;
    s->PushBack({1, 0, 0}, true, 1.0f);
    EXPECT_TRUE(s->IsBeingPushed());
    Step(3);
    // Three frames pass, yet the distance is that of a single one: 5 * 1/60, about 0.083. A push
    // is one displacement and does not go on moving him in later frames.
    EXPECT_NEAR(s->transform().position().x, 5.0f * dt, 1e-4f);
    EXPECT_EQ(CurrentState(s->m_animator.Get()), "Pushed_Reaction");
    // Kept to tell a continued reaction from a restarted one: a restart would put the normalised
    // time back near zero, below this value.
    const float before = s->m_animator->GetAnimator()->GetCurrentAnimatorStateInfo(0).normalizedTime;
    s->PushBack({1, 0, 0}, true, 0.5f);  // moves and turns, does not restart the reaction
    Step(3);
    EXPECT_GT(s->m_animator->GetAnimator()->GetCurrentAnimatorStateInfo(0).normalizedTime, before);
    // The second push has strength 0.5 and adds half a step, so the total is 1.5 * 5/60 = 0.125.
    EXPECT_NEAR(s->transform().position().x, 5.0f * dt * 1.5f, 1e-4f);
    // Part of the reaction has already played, so waiting for its full length surely passes its
    // end.
    RunSeconds(StateSeconds(s->m_animator.Get(), "Pushed_Reaction"));
    EXPECT_FALSE(s->IsBeingPushed());
    // The next idle is current once its cross-fade has ended.
    RunSeconds(0.2f * StateSeconds(s->m_animator.Get(), "Character_Idle_02") + 0.05f);
    EXPECT_NE(CurrentState(s->m_animator.Get()), "Pushed_Reaction");
}

TEST_F(CrowdTest, NeighboursDriftApartWithoutReacting)
{
    Spectator* a = MakeSpectator({0, 0, 0});
    Spectator* b = MakeSpectator({0.5f, 0, 0});
    RunSeconds(1.0);
    // The difference is signed, so besides widening from 0.5 to over 0.6 the pair must keep their
    // order along x.
    EXPECT_GT(b->transform().position().x - a->transform().position().x, 0.6f);
    EXPECT_FALSE(a->IsBeingPushed());
    EXPECT_FALSE(b->IsBeingPushed());
}

TEST_F(CrowdTest, RangePushesEvenAtItsEdgeAndAttackersPushToo)
{
    Bodyguard* guard = MakeBodyguard({0, 0, 0}, false, 0.0f, 2.0f);
    // His centre is 0.1 beyond the 2.0 given to the bodyguard, and he must be pushed all the same.
    Spectator* edge = MakeSpectator({2.1f, 0, 0});
    auto* thug = MakeEnemy<Thug>({-4, 0, 0}, 0.0f, 0.5f);
    // He stands 0.3 from the thug but 4.3 from the bodyguard, so his push can be put down to the
    // thug.
    Spectator* nearThug = MakeSpectator({-4.3f, 0, 0});
    Step(4);
    // Each is pushed away from the one beside him: this spectator towards +x, the thug's neighbour
    // towards -x.
    EXPECT_GT(edge->transform().position().x, 2.1f);
    EXPECT_TRUE(edge->IsBeingPushed());
    EXPECT_LT(nearThug->transform().position().x, -4.3f);
    EXPECT_TRUE(nearThug->IsBeingPushed());
    (void)guard;
    (void)thug;
}

TEST_F(CrowdTest, ShotSpectatorIsARagdollAndIgnoresPushes)
{
    Spectator* s = MakeSpectator({0, 0, 0});
    s->KillSpectator({0, 0, 1});
    // No frame is stepped after the kill, so the trigger area, the capsule and the ragdoll bodies
    // must all have switched within the call.
    EXPECT_FALSE(s->IsAlive());
    EXPECT_FALSE(s->m_triggerArea->activeSelf());
    EXPECT_FALSE(s->m_capsule->enabled());
    EXPECT_FALSE(s->m_rigidbodies[0]->isKinematic());
    // The same push sets the flag on a living spectator in the push test above.
    s->PushBack({1, 0, 0}, true, 1.0f);
    EXPECT_FALSE(s->IsBeingPushed());
}
// A crowd group names the President once for the spectators under it; one with a President of
// his own keeps him, and without a President the group changes nothing.
TEST_F(CrowdTest, GroupHandsItsPresidentToTheSpectatorsUnderIt)
{
    President* president = MakePresident({0, 0, 10}, nullptr);
    President* other = MakePresident({5, 0, 10}, nullptr);
    // The cast gives both list entries one type. In the second pass the group has no President, so
    // the plain spectator must still have none.
    for (President* groupPresident : {president, static_cast<President*>(nullptr)})
    {
        GameObject* group = Root("Crowd", {0, 0, 0});
        // The group stays inactive until its spectators are under it and its President is set, so
        // that activation finds everything in place.
        group->SetActive(false);
        Spectator* plain = MakeSpectator({1, 0, 0});
        Spectator* own = MakeSpectator({-1, 0, 0}, other);
        plain->transform().SetParent(&group->transform(), true);
        own->transform().SetParent(&group->transform(), true);
        group->AddComponent<CrowdGroup>()->m_president = Handle<President>(groupPresident);
        group->SetActive(true);
        EXPECT_EQ(plain->m_president.Get(), groupPresident);
        EXPECT_EQ(own->m_president.Get(), other);
    }
}
// Roles read by colour: no variant of a spectator's look wears an attacker's or the President's
// colours (their clothes and their rings), so that a spectator is never mistaken for either.
TEST_F(CrowdTest, SpectatorsWearNoRoleColours)
{
    // Looks for a sprite first and falls back to the mesh. A wrong path fails the test and yields
    // white, so the run continues without using a null part.
    auto colourOf = [](GameObject* character, const char* path)
    {
        Transform* part = character->transform().Find(path);
        EXPECT_NE(part, nullptr) << path;
        if (!part)
            return Color::white;
        if (auto* sprite = part->GetComponent<SpriteRenderer>())
            return sprite->color();
        return part->GetComponent<MeshRenderer>()->drawColor();
    };
    GameObject* gunman = &MakeEnemy<Gunman>({-3, 0, 0}, 0, 1)->gameObject();
    GameObject* thug = &MakeEnemy<Thug>({3, 0, 0}, 0, 1)->gameObject();
    GameObject* president = &MakePresident({0, 0, 3}, nullptr)->gameObject();
    const Color roleColours[] = {colourOf(gunman, "Torso/Mesh"),    colourOf(gunman, "Area/Circle"),
                                 colourOf(thug, "Torso/Mesh"),      colourOf(thug, "LegL/Mesh"),
                                 colourOf(thug, "Area/Circle"),     colourOf(president, "Torso/Mesh"),
                                 colourOf(president, "Torso/Sash"), colourOf(president, "Torso/Halo")};
    Spectator* s = MakeSpectator({0, 0, -3});
    // Every variant on at once, so that each has its material.
    for (Transform* group :
         {s->m_beards.Get(), s->m_noses.Get(), s->m_eyebrows.Get(), s->m_glasses.Get(), s->m_hair.Get(),
          s->m_hats.Get(), s->m_faceStyles.Get(), s->m_accessories.Get(), s->m_maleTop.Get(),
          s->m_maleBottom.Get(), s->m_femaleTop.Get(), s->m_femaleBottom.Get()})
        for (Transform* variant : group->children())
        {
            variant->gameObject().SetActive(true);
            // Some variants may be built from parts one level down, and these are switched on too.
            for (Transform* sub : variant->children())
                sub->gameObject().SetActive(true);
        }
    int checked = 0;
    for (MeshRenderer* renderer : s->GetComponentsInChildren<MeshRenderer>())
    {
        const Color c = renderer->drawColor();
        for (const Color& role : roleColours)
        {
            // Sums the differences of the three channels and ignores alpha. Differences of 0.2,
            // 0.2 and 0 give 0.4 and pass; 0.1, 0.1 and 0 give 0.2 and fail.
            const float distance = std::abs(c.r - role.r) + std::abs(c.g - role.g) + std::abs(c.b - role.b);
            EXPECT_GT(distance, 0.3f) << renderer->gameObject().name() << " wears a role's colour";
        }
        ++checked;
    }
    // Without a minimum count the loop would also pass if it had found no renderers at all.
    EXPECT_GT(checked, 30);
    // The thug's area ring is not the gunman's: another colour, and drawn thicker.
    const Color gunmanRing = colourOf(gunman, "Area/Circle");
    const Color thugRing = colourOf(thug, "Area/Circle");
    EXPECT_GT(std::abs(gunmanRing.r - thugRing.r) + std::abs(gunmanRing.g - thugRing.g) +
                  std::abs(gunmanRing.b - thugRing.b),
              0.5f);
    EXPECT_GT(thug->transform().Find("Area/Circle")->GetComponent<SpriteRenderer>()->ringThickness(),
              gunman->transform().Find("Area/Circle")->GetComponent<SpriteRenderer>()->ringThickness());
}
}  // namespace
}  // namespace actor_test
