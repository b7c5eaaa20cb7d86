// The animation state machine component.
//
// An Animator runs an AnimatorController: per layer a current state (and, during a cross-fade,
// a next state), advanced in the animation phase of every frame by the AnimationSystem.
// Behaviour scripts rely on:
//  - Play and CrossFade requests take effect at the next animator update (the animation phase
//    of the frame, or the next manual Update); until then the state info reports the old state.
//  - Play(state, layer, normalizedTime) with normalizedTime = -infinity keeps the time when that
//    state is already the current one, else starts it at 0. It cancels a running cross-fade.
//  - CrossFade(state, d) blends over d times the target state's length; during the fade the
//    current state is the source, GetNextAnimatorStateInfo the target; when it ends the target
//    becomes current. A target of length 0 (or d <= 0) switches at once.
//  - normalizedTime is 0 at a state's start, 1 at the end of its first loop and keeps growing
//    past 1 (looping or not). A state whose clip has length 0 (or no clip) reports 1 at once.
//  - Clip events between the previous and the new time fire after the pose is written, each
//    once per pass of the clip, also when one step jumps over several events or loops. Events
//    at the very start of a state fire on its first update.
//  - Disabling (the component or its object) resets every layer to its default state at time 0
//    unless keepAnimatorStateOnDisable is set, as the commercial engine does by default; the
//    pose written last stays on the objects. Requests made while disabled are kept.
//  - A disabled Animator is not advanced by the system but may be driven by Update(dt).
#pragma once

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator_controller.h"
#include "engine/animation/clip_pose.h"
#include "engine/content/type_registry.h"
#include "engine/scene/component.h"

namespace engine
{
// Which clock advances an animator.
enum class AnimatorUpdateMode
{
    NORMAL,         // game time (follows Time.timeScale)
    UNSCALED_TIME,  // real time (keeps playing while the game is paused)
};

// A snapshot of one state of one layer.
struct AnimatorStateInfo
{
    int shortNameHash = 0;
    int fullPathHash = 0;  // hash of "<layer name>.<state name>"
    float normalizedTime = 0;
    float length = 0;           // clip length in seconds (0 without a clip)
    float speed = 1;            // the state's speed
    float speedMultiplier = 1;  // the animator's speed
    bool loop = false;
    // True when `name` is the state's short name or its "<layer>.<state>" path.
    bool IsName(std::string_view name) const;
};

// One clip of a state, with its blend weight.
struct AnimatorClipInfo
{
    std::shared_ptr<AnimationClip> clip;
    float weight = 1;
};

class Animator : public Component
{
public:
    Animator();
    ~Animator() override;

    static void Reflect(TypeBuilder<Animator>& b);

    // A stable 32-bit hash of a state name (FNV-1a), the same in every run.
    static int StringToHash(std::string_view name);

    // The controller asset (content field "controller"). Setting it resets every layer.
    const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return m_controller; }
    void SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller);

    // Playback speed multiplier of every layer (0 freezes, negative is treated as 0).
    float speed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    AnimatorUpdateMode updateMode() const { return m_updateMode; }
    void SetUpdateMode(AnimatorUpdateMode mode) { m_updateMode = mode; }
    bool keepAnimatorStateOnDisable() const { return m_keepStateOnDisable; }
    void SetKeepAnimatorStateOnDisable(bool keep) { m_keepStateOnDisable = keep; }

    // Requests a state (see the file comment). layer -1: the first layer that has the state.
    // An unknown state logs a warning and changes nothing; ignored on an inactive object.
    void Play(std::string_view stateName, int layer = -1,
              float normalizedTime = -std::numeric_limits<float>::infinity());
    void Play(int stateNameHash, int layer = -1,
              float normalizedTime = -std::numeric_limits<float>::infinity());
    // Requests a cross-fade over a fraction of the target state's length, starting the target
    // at `normalizedTimeOffset` (-infinity: 0).
    void CrossFade(std::string_view stateName, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = -std::numeric_limits<float>::infinity());
    void CrossFade(int stateNameHash, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = -std::numeric_limits<float>::infinity());
    // Like CrossFade with the duration and offset in seconds.
    void CrossFadeInFixedTime(std::string_view stateName, float durationSeconds, int layer = -1,
                              float fixedTimeOffset = 0);
    void CrossFadeInFixedTime(int stateNameHash, float durationSeconds, int layer = -1,
                              float fixedTimeOffset = 0);

    // Advances by dt seconds (times speed), writes the pose and fires passed events. The system
    // calls it every frame for enabled animators; scripts call it for disabled ones.
    void Update(float deltaTime);
    // The per-frame behaviour hook stays the base one (the system drives animators).
    using Component::Update;
    // Re-binds clips to the objects below (after the hierarchy changed) and resets the state.
    void Rebind();

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetCurrentStateInfo(int layer) const { return GetCurrentAnimatorStateInfo(layer); }
    // The target of the running cross-fade (all zero when none).
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;
    bool IsInTransition(int layer) const;
    bool HasState(int layer, int stateNameHash) const;
    int layerCount() const;
    std::string GetLayerName(int layer) const;
    // Whether a controller is set and has at least one state.
    bool isInitialized() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Playback
    {
        int state = -1;
        double time = 0;    // seconds of clip time since the state's start
        bool fresh = true;  // entered since the last update: events at its start still fire
    };
    enum class RequestKind
    {
        NONE,
        PLAY,
        FADE,
    };
    struct Request
    {
        RequestKind kind = RequestKind::NONE;
        int state = -1;
        float normalizedTime = 0;  // Play: start (-inf: keep); Fade: offset
        double fadeSeconds = 0;
        double offsetSeconds = -1;  // fixed-time offset when 0 or more
    };
    struct LayerRuntime
    {
        Playback current;
        Playback next;
        bool inTransition = false;
        double transitionElapsed = 0;
        double transitionDuration = 0;
        Request request;
    };
    struct FiredEvent
    {
        const ClipEvent* event;
        std::shared_ptr<AnimationClip> clip;  // keeps the event alive while it is sent
    };

    void ResetLayers();
    bool FindStateLayer(int hash, int& layer, int& state) const;
    void Submit(int hash, int layer, const Request& request, const char* what);
    void ApplyRequest(int layerIndex);
    void StartTransition(LayerRuntime& rt, int target, double durationSeconds, double startSeconds);
    void AdvancePlayback(const AnimatorControllerLayer& layer, Playback& p, double scaledDelta);
    void CollectEvents(const AnimatorControllerState& state, double from, double to, bool inclusiveStart);
    void CheckExitTransitions(int layerIndex, double previousNormalized, bool entered);
    float NormalizedTime(const AnimatorControllerLayer& layer, const Playback& p) const;
    float ClipTime(const AnimatorControllerState& state, double time) const;
    AnimatorStateInfo MakeInfo(int layer, const Playback& p) const;
    void SendEvents();

    std::shared_ptr<AnimatorController> m_controller;
    float m_speed = 1;
    AnimatorUpdateMode m_updateMode = AnimatorUpdateMode::NORMAL;
    bool m_keepStateOnDisable = false;
    bool m_registered = false;
    std::vector<LayerRuntime> m_layers;
    ClipPose m_pose;
    bool m_bound = false;
    std::vector<FiredEvent> m_events;
    std::vector<std::string> m_unhandledReported;
};

}  // namespace engine
