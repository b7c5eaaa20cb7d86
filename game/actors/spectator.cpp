/*
 * Gives a crowd member a random look and behaviour, then lets him be pushed about or shot. Awake
 * picks the look, whether he watches the President, and whether he holds a camera. Idle animations
 * chain themselves, each one choosing the next when it ends. A push with lookAt set interrupts
 * that chain with a reaction, and PostPushedReaction restarts it. While m_beingPushed is set,
 * Update leaves the facing to PushBack; once m_alive is false, both of them do nothing.
 */
#include "game/actors/spectator.h"

#include "core/ui/ui_animator.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/time.h"
#include "game/actors/actor_support.h"
#include "game/actors/president.h"

using namespace engine;

void Spectator::Awake()
{
    if (!m_rigidbody)
        m_rigidbody = GetComponent<Rigidbody>();
    if (!m_capsule)
        m_capsule = GetComponent<CapsuleCollider>();
    RandomiseLook();
    // A quarter of the spectators ignore the President and face a random way; Update never turns
    // them.
    if (Random::value() >= 0.75f)
    {
        m_lookingAtVIP = false;
        FaceRandomRotation();
    }
    else
    {
        m_lookingAtVIP = true;
        // About 35 percent of the watchers hold a camera, which is 0.75 * 0.35, or roughly 26
        // percent of the whole crowd.
        if (Random::value() > 0.65f)
        {
            m_holdingCamera = true;
            if (GameObject* camera = m_camera.Get())
                camera->SetActive(true);
        }
    }
    // The camera pose gets an empty callback, so its end does not lead into the chain of random
    // idles.
    if (m_holdingCamera)
        ActorSupport::PlayState(m_animator.Get(), "Spectator_Idle_Camera", 0.0f, {}, Random::value());
    else
        RandomiseIdleState();
}

// For groups that must show something: a null or empty group is reported and skipped, so the rest
// of the look is still built.
void Spectator::ActivateRandomChild(Transform* group, const char* groupName)
{
    if (!group)
    {
        ActorSupport::ReportMissing(*this, std::string("Spectator look group ") + groupName + " is not set");
        return;
    }
    const int count = group->childCount();
    if (count == 0)
    {
        ActorSupport::ReportMissing(*this,
                                    std::string("Spectator look group ") + groupName + " has no variants");
        return;
    }
    // The integer range excludes its upper bound, so the index runs from 0 to count - 1.
    group->GetChild(Random::Range(0, count))->gameObject().SetActive(true);
}

// For groups that may stay bare: a null or empty group is accepted silently.
void Spectator::ActivateOptionalChild(Transform* group)
{
    if (!group)
        return;
    // One extra outcome stands for nothing. With 3 children k is 0 to 3: 0 shows none, and 1 to 3
    // show children 0 to 2, each with a chance of one in four. An empty group always gives 0.
    const int k = Random::Range(0, group->childCount() + 1);
    if (k > 0)
        group->GetChild(k - 1)->gameObject().SetActive(true);
}

// Builds the look by switching variants on. Only the first male top and bottom are switched off
// beforehand, so other variants need to be inactive in the scene or they would show together with
// the chosen ones.
void Spectator::RandomiseLook()
{
    // The defaults of the look are switched off first; a variant replaces them below.
    if (Transform* top = m_maleTop.Get(); top && top->childCount() > 0)
        top->GetChild(0)->gameObject().SetActive(false);
    if (Transform* bottom = m_maleBottom.Get(); bottom && bottom->childCount() > 0)
        bottom->GetChild(0)->gameObject().SetActive(false);
    ActivateRandomChild(m_noses.Get(), "m_noses");
    ActivateRandomChild(m_eyebrows.Get(), "m_eyebrows");
    ActivateOptionalChild(m_glasses.Get());
    ActivateRandomChild(m_hair.Get(), "m_hair");
    // Roughly 15 percent get a hat, worn in addition to the hair chosen above.
    if (Random::value() >= 0.85f)
        ActivateRandomChild(m_hats.Get(), "m_hats");
    if (Transform* styles = m_faceStyles.Get(); styles && styles->childCount() > 0)
    {
        // Face styles are nested two deep: first a style is chosen and activated, then one variant
        // among its children. Activating the child alone would show nothing under an inactive
        // parent.
        Transform* style = styles->GetChild(Random::Range(0, styles->childCount()));
        style->gameObject().SetActive(true);
        ActivateRandomChild(style, "face style");
    }
    else
    {
        // Reached only with a null or empty group, so this call just reports the problem.
        ActivateRandomChild(styles, "m_faceStyles");
    }
    ActivateOptionalChild(m_accessories.Get());
    Transform* top = nullptr;
    Transform* bottom = nullptr;
    // An even choice between 0 and 1. The clothing groups are only noted here and activated after
    // the branch; a beard is possible only in the male case.
    if (Random::Range(0, 2) == 1)
    {
        top = m_femaleTop.Get();
        bottom = m_femaleBottom.Get();
    }
    else
    {
        ActivateOptionalChild(m_beards.Get());
        top = m_maleTop.Get();
        bottom = m_maleBottom.Get();
    }
    ActivateRandomChild(top, "top");
    ActivateRandomChild(bottom, "bottom");
}

void Spectator::FaceRandomRotation()
{
    transform().SetRotation(Quaternion::Euler(0.0f, Random::Range(0.0f, 360.0f), 0.0f));
}

void Spectator::RandomiseIdleState()
{
    static const char* const IDLES[] = {"Character_Idle_01", "Character_Idle_02",  "Character_Idle_03",
                                        "Character_Idle_04", "Spectator_Clapping", "Spectator_Waving"};
    // The bound must match the number of entries in IDLES; a larger one would read past the array.
    const int pick = Random::Range(0, 6);
    Handle<Spectator> self(this);
    // The completion callback calls this method again, which keeps the idles going without help
    // from Update. The same idle may come up twice in a row.
    ActorSupport::PlayState(m_animator.Get(), IDLES[pick], 0.2f,
                            [self]
                            {
                                if (Spectator* s = self.Get())
                                    s->RandomiseIdleState();
                            });
}

// Turns the body part of the way towards a direction, so it has to be called repeatedly to
// complete the turn. Without a rigidbody nothing happens.
void Spectator::TurnTowards(const Vector3& direction)
{
    Rigidbody* body = m_rigidbody.Get();
    if (!body)
        return;
    // The height is dropped so that he turns without tilting up or down.
    Vector3 flat = direction;
    flat.y = 0.0f;
    const Quaternion target = Quaternion::LookRotation(flat);
    // At a 0.02 s step the factor is 0.2, a fifth of the remaining angle. The turn goes through
    // the rigidbody rather than the transform, which leaves the movement to the physics.
    body->MoveRotation(Quaternion::Slerp(body->rotation(), target, Time::deltaTime() * 10.0f));
}

void Spectator::Update()
{
    President* president = m_president.Get();
    // While he is being pushed PushBack turns him towards the pusher; turning him to the President
    // here as well would make the two work against each other.
    if (!m_alive || m_beingPushed || !m_lookingAtVIP || !president)
        return;
    TurnTowards(president->transform().position() - transform().position());
}

// Moves him by one step's worth per call, so a lasting push needs a call on each step. With lookAt
// he also turns and reacts; without it he only shifts.
void Spectator::PushBack(const Vector3& pushDirection, bool lookAt, float pushForce)
{
    if (!m_alive)
        return;
    Rigidbody* body = m_rigidbody.Get();
    // The step is pushDirection times m_pushSpeed * pushForce * deltaTime, so a direction longer
    // than one also pushes harder.
    if (body)
        body->MovePosition(body->position() + pushDirection * (m_pushSpeed * pushForce) * Time::deltaTime());
    if (!lookAt)
        return;
    // The push points away from its source, so the negated direction makes him face whoever pushes
    // him.
    TurnTowards(-pushDirection);
    // Repeated pushes keep moving and turning him, but the reaction starts only once until
    // PostPushedReaction clears the flag; otherwise it would restart on each call.
    if (!m_beingPushed)
    {
        m_beingPushed = true;
        Handle<Spectator> self(this);
        ActorSupport::PlayState(m_animator.Get(), "Pushed_Reaction", 0.0f,
                                [self]
                                {
                                    if (Spectator* s = self.Get())
                                        s->PostPushedReaction();
                                });
    }
}

void Spectator::PostPushedReaction()
{
    m_beingPushed = false;
    RandomiseIdleState();
}

// Keeps spectators apart: as long as a neighbour stays in contact he is nudged directly away from
// this one. The neighbour's own handler can do the same in return, so the two drift apart.
void Spectator::OnTriggerStay(Collider& other)
{
    Spectator* neighbour = other.gameObject().GetComponent<Spectator>();
    // His own body can show up as the other collider, and he must not push himself.
    if (!neighbour || neighbour == this)
        return;
    // Normalised so that the strength of the nudge does not depend on how close the two are.
    const Vector3 dir = (neighbour->transform().position() - transform().position()).normalized();
    neighbour->PushBack(dir, false, PERSONAL_SPACE_FORCE);
}

// Turns him into a ragdoll. Unlike the President's death, this one does not request the end of the
// game.
void Spectator::KillSpectator(const Vector3& shotDirection)
{
    StopAllRoutines();
    m_alive = false;
    // With the area off, the body no longer holds neighbours at a distance.
    if (GameObject* area = m_triggerArea.Get())
        area->SetActive(false);
    if (CapsuleCollider* capsule = m_capsule.Get())
        capsule->SetEnabled(false);
    // The animator has to stop before the limbs are released, or it would go on posing the bones
    // that physics should now move.
    ActorSupport::SetAnimatorEnabled(m_animator.Get(), false);
    if (Rigidbody* body = m_rigidbody.Get())
        body->SetIsKinematic(false);
    ActorSupport::ReleaseLimbs(m_rigidbodies, shotDirection * DEATH_IMPULSE);
}

void Spectator::Reflect(TypeBuilder<Spectator>& b)
{
    b.Field("m_rigidbodies", &Spectator::m_rigidbodies)
        .Field("m_triggerArea", &Spectator::m_triggerArea)
        .Field("m_camera", &Spectator::m_camera)
        .Field("m_beards", &Spectator::m_beards)
        .Field("m_noses", &Spectator::m_noses)
        .Field("m_eyebrows", &Spectator::m_eyebrows)
        .Field("m_glasses", &Spectator::m_glasses)
        .Field("m_hair", &Spectator::m_hair)
        .Field("m_hats", &Spectator::m_hats)
        .Field("m_faceStyles", &Spectator::m_faceStyles)
        .Field("m_accessories", &Spectator::m_accessories)
        .Field("m_maleTop", &Spectator::m_maleTop)
        .Field("m_maleBottom", &Spectator::m_maleBottom)
        .Field("m_femaleTop", &Spectator::m_femaleTop)
        .Field("m_femaleBottom", &Spectator::m_femaleBottom)
        .Field("m_animator", &Spectator::m_animator)
        .Field("m_pushSpeed", &Spectator::m_pushSpeed)
        .Field("m_president", &Spectator::m_president)
        .Field("m_capsule", &Spectator::m_capsule)
        .Field("m_rigidbody", &Spectator::m_rigidbody)
        .Binding("RandomiseIdleState", &Spectator::RandomiseIdleState)
        .Binding("PostPushedReaction", &Spectator::PostPushedReaction)
        .Binding("FaceRandomRotation", &Spectator::FaceRandomRotation);
}
