// Small scene components: self-destruction after a time, trigger and animation-event forwarding,
// the camera aspect fitter and the camera-facing billboard, and the editor-time markers that
// content may carry (they do nothing in the game).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/content/bound_event.h"
#include "engine/content/fwd.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector3.h"
#include "engine/physics/fwd.h"
#include "engine/render/fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace VXGameplay
{
// Destroys its own object m_killTime seconds (game time) after its creation, or after its start
// (just before its first frame) when m_onAwake is off.
class KillMePlease : public engine::Component
{
public:
    void Awake() override;
    void Start() override;
    // Content fields: m_onAwake, m_killTime.
    static void Reflect(engine::TypeBuilder<KillMePlease>& b);

    bool m_onAwake = true;
    float m_killTime = 0.0f;
};

// Calls m_events whenever a body enters its trigger volume.
class ExecuteOnTrigger : public engine::Component
{
public:
    void OnTriggerEnter(engine::Collider& other) override;
    // Content field: m_events (calls without an argument).
    static void Reflect(engine::TypeBuilder<ExecuteOnTrigger>& b);

    engine::BoundEvent m_events;
};

// Fits a camera's viewport to the width-to-height ratio TARGET_ASPECT, with bands above and below
// (narrow screens) or left and right (wide screens), once before its first frame.
class CameraAutoFit : public engine::Component
{
public:
    static constexpr float TARGET_ASPECT = 0.56097174f;
    void Start() override;
    // The viewport rectangle (x, y, width, height) for a screen of that size.
    static engine::Rect ViewportFor(int screenWidth, int screenHeight);
    static void Reflect(engine::TypeBuilder<CameraAutoFit>& b);
};

// Editor-time markers: no behaviour in the game.
class MatchBoxCollider : public engine::Component
{
public:
    static void Reflect(engine::TypeBuilder<MatchBoxCollider>& b);
};

class AutomatedLightingHelper : public engine::Component
{
public:
    static void Reflect(engine::TypeBuilder<AutomatedLightingHelper>& b);
};

// Settings of the editor's object painter (the painting itself is an authoring tool).
class PrefabPainter : public engine::Component
{
public:
    enum class HandleShape
    {
        CIRCLE,
        CUBE,
        SPHERE
    };
    enum class SpawnOrigin
    {
        CENTRE,
        BOTTOM
    };
    enum class RotationDirection
    {
        UP,
        DOWN,
        FORWARD,
        BACK,
        RIGHT,
        LEFT
    };
    // One template with its random weight.
    struct PaintObject
    {
        std::shared_ptr<engine::Template> m_prefab;
        float m_weight = 1.0f;
        static void Reflect(engine::TypeBuilder<PaintObject>& b);
    };

    std::vector<PaintObject> m_objects;
    engine::Handle<engine::Transform> m_parent;
    int m_placementLayers = ~0;
    int m_contactLayers = ~0;
    bool m_snapToSurface = true;
    bool m_alignToNormal = false;
    float m_spawnTime = 0.1f;
    int m_maxPlacementAttempts = 10;
    int m_iterations = 50;
    float m_brushSize = 1.0f;
    float m_brushSizeStep = 0.1f;
    float m_density = 1.0f;
    engine::Vector3 m_randomRotationMin = engine::Vector3::zero;
    engine::Vector3 m_randomRotationMax = engine::Vector3::zero;
    engine::Color m_handleColour = engine::Color::red;
    HandleShape m_handleShape = HandleShape::CIRCLE;
    SpawnOrigin m_spawnOrigin = SpawnOrigin::CENTRE;
    RotationDirection m_rotationDirection = RotationDirection::UP;

    static void Reflect(engine::TypeBuilder<PrefabPainter>& b);
};

}  // namespace VXGameplay

// Calls m_event with the event's name: lets an animation event reach other objects.
class EventPropagator : public engine::Component
{
public:
    void PropagateEvent(const std::string& eventName);
    // Content field: m_event (calls taking the name); binding "PropagateEvent".
    static void Reflect(engine::TypeBuilder<EventPropagator>& b);

    engine::BoundEvent m_event;
};

// Turns its object every frame so that its forward axis points at the camera (the scene's main
// camera, taken at creation when m_camera is not set).
class Billboard : public engine::Component
{
public:
    void Awake() override;
    void Update() override;
    // Content field: m_camera.
    static void Reflect(engine::TypeBuilder<Billboard>& b);

    engine::Handle<engine::Camera> m_camera;
};
