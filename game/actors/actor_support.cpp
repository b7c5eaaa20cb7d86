/*
 * Lets the level's actors reach the animator wrapper, the haptics service and the round controller
 * without first checking that these exist. The controller is looked up afresh at every call and no
 * pointer to it is kept here. Route keys and content errors both name an object through
 * ObjectPath, so the two agree on what it is called.
 */
#include "game/actors/actor_support.h"

#include <set>
#include <utility>

#include "core/services/nexum.h"
#include "core/ui/ui_animator.h"
#include "engine/content/scene_manager.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/log.h"
#include "engine/runtime/world.h"
#include "engine/runtime/world_local.h"
#include "game/round/game_manager.h"
#include "gameplay_kit/routines/coroutine_utils.h"

using namespace engine;

namespace ActorSupport
{
namespace
{
// Haptic type of a marking pulse (the haptics enumeration's MEDIUM).
constexpr int HAPTIC_MEDIUM = 2;
}  // namespace

void PlayState(VXCore::UI::UIAnimator* animator, std::string_view state, float crossFade,
               std::function<void()> onFinished, float startTime)
{
    if (!animator)
        return;
    animator->PlayAnimation(state, std::move(onFinished), startTime, false, crossFade, 0);
}

void SetAnimatorSpeed(VXCore::UI::UIAnimator* animator, float speed)
{
    if (animator)
        animator->SetAnimatorSpeed(speed);
}

void SetAnimatorEnabled(VXCore::UI::UIAnimator* animator, bool enabled)
{
    if (animator)
        animator->SetEnabled(enabled);
}

Coroutine Delay(Component& owner, float seconds, std::function<void()> callback)
{
    // The wait runs as a routine of `owner`, so stopping all of the owner's routines also cancels
    // a callback that has not run yet.
    return owner.StartRoutine(VXGameplay::CoroutineUtils::Delay(seconds, std::move(callback)));
}

void TriggerMediumHaptic()
{
    if (VXCore::HapticsAccess* haptics = VXCore::Nexum::Haptics())
        haptics->Trigger(HAPTIC_MEDIUM);
}

// The live round controller only: a level played without one (tests, tools) simply ends.
void RequestGameOver(const LossCause& cause)
{
    if (GameManager* manager = GameManager::PeekInstance())
        manager->PresidentDied(cause);
}

bool AttemptOver()
{
    const GameManager* manager = GameManager::PeekInstance();
    return manager && manager->AttemptOver();
}

const KeptRoute* KeptRouteFor(const std::string& key)
{
    const GameManager* manager = GameManager::PeekInstance();
    return manager ? manager->KeptRouteFor(key) : nullptr;
}

void KeepRoute(const std::string& key, KeptRoute route)
{
    if (GameManager* manager = GameManager::PeekInstance())
        manager->KeepRoute(key, std::move(route));
}

void ForgetKeptRoutes()
{
    if (GameManager* manager = GameManager::PeekInstance())
        manager->ForgetKeptRoutes();
}

std::string LevelKey(const Component& actor)
{
    const GameObject& object = actor.gameObject();
    // A scene without a name gives a key that starts with ":". Siblings with the same name get the
    // same key, so names must differ for their routes to be told apart.
    const std::string* scene = actor.GetWorld().scenes().NameOf(object.scene());
    return (scene ? *scene : std::string()) + ":" + ObjectPath(object);
}

void RequestLevelComplete()
{
    if (GameManager* manager = GameManager::PeekInstance())
        manager->LevelComplete();
}

std::string ObjectPath(const GameObject& object)
{
    std::string path = object.name();
    // Climbs to the root, prepending each parent: "Gun", then "Guard A/Gun", then "B03/Guard
    // A/Gun".
    for (const Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

void ReportMissing(const Component& owner, std::string_view what)
{
    // Once per component and message (instance numbers are per world, and so is the record):
    // templates are instantiated many times per run.
    static WorldLocal<std::set<std::pair<int64_t, std::string>>> reported;
    // emplace reports false for a pair already on record, so a repeat ends here, while a different
    // message about the same component still gets through.
    if (!reported.in(owner.GetWorld()).emplace(owner.GetInstanceID(), std::string(what)).second)
        return;
    const GameObject& object = owner.gameObject();
    std::string file = "(no scene)";
    if (const std::string* scene = owner.GetWorld().scenes().NameOf(object.scene()))
        file = "scenes/" + *scene + ".json";
    Log::ContentError(file, ObjectPath(object), what);
}

Rigidbody* ReleaseLimbs(const std::vector<Handle<Rigidbody>>& limbs, const Vector3& impulse)
{
    // Limbs must stop being kinematic before the push below, because a kinematic body does not
    // react to an impulse.
    for (const auto& limb : limbs)
        if (Rigidbody* body = limb.Get())
            body->SetIsKinematic(false);
    // Only the first entry counts: if that limb is gone, the others still fall, but none is pushed
    // and the caller gets nullptr.
    Rigidbody* first = limbs.empty() ? nullptr : limbs[0].Get();
    if (first)
        first->AddForce(impulse, ForceMode::Impulse);
    return first;
}
}  // namespace ActorSupport
