// Small shared helpers of the level's actors: playing animation states through the character's
// animation wrapper, delayed calls, haptic pulses, the round controller's win and loss calls and
// content-error reports that name the scene file and the object. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/physics/fwd.h"
#include "engine/routines/routine.h"
#include "engine/scene/fwd.h"
#include "engine/scene/handle.h"
#include "game/round/game_manager.h"
#include "game/round/loss_cause.h"

namespace VXCore::UI
{
class UIAnimator;
}

namespace ActorSupport
{
// Plays `state` from normalised `startTime` with no already-playing check, on layer 0. Does
// nothing without a wrapper (the callback is then never called).
void PlayState(VXCore::UI::UIAnimator* animator, std::string_view state, float crossFade,
               std::function<void()> onFinished = {}, float startTime = 0.0f);
// Sets the playback speed of the wrapper's state machine; nothing without a wrapper.
void SetAnimatorSpeed(VXCore::UI::UIAnimator* animator, float speed);
// Enables or disables the wrapper component; nothing without a wrapper.
void SetAnimatorEnabled(VXCore::UI::UIAnimator* animator, bool enabled);
// Starts, on `owner`, a call of `callback` after `seconds` of game time.
engine::Coroutine Delay(engine::Component& owner, float seconds, std::function<void()> callback);
// One medium haptic pulse, when the haptics service is registered.
void TriggerMediumHaptic();
// Asks the round controller for a loss, naming its cause / for a win.
void RequestGameOver(const LossCause& cause);
// True once the attempt is won or lost (per the live round controller): nobody fires then.
bool AttemptOver();
// The round controller's kept route for the bodyguard named `key`, when the level on the
// ground is a retry; nullptr otherwise (or without a round controller).
const KeptRoute* KeptRouteFor(const std::string& key);
// Files a bodyguard's route with the round controller for the next attempt.
void KeepRoute(const std::string& key, KeptRoute route);
// Forgets the kept routes (the "clear" control).
void ForgetKeptRoutes();
// Names an actor within the level: its scene and its path there ("B03:B03/Guard A").
std::string LevelKey(const engine::Component& actor);
void RequestLevelComplete();
// Reports a content error about `owner` ("scenes/B03.json: B03/Bodyguard: <what>"), once per
// component and message.
void ReportMissing(const engine::Component& owner, std::string_view what);
// The ragdoll falls: every limb stops being kinematic and limb 0 gets `impulse`. Returns limb 0
// (nullptr when there is none) for callers that push it further.
engine::Rigidbody* ReleaseLimbs(const std::vector<engine::Handle<engine::Rigidbody>>& limbs,
                                const engine::Vector3& impulse);
// The object's path from its root ("B03/Guard A/Gun").
std::string ObjectPath(const engine::GameObject& object);
}  // namespace ActorSupport
