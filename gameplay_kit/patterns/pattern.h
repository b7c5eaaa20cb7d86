// A sequencer that plays the PatternMovement components of its object one after another, forwards
// or ping-ponging (A, B, C, C, B, A, A, B, ...), handing each movement's overshoot to the next so
// that the chain keeps exact time. It never ends by itself. A pattern without movements, or whose
// movements all last 0 seconds, has nothing to play: the content error is reported and it stays
// idle.
#pragma once

#include <memory>
#include <vector>

#include "engine/content/fwd.h"
#include "engine/math/curve.h"
#include "engine/render/fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace VXGameplay
{
class PatternMovement;

class Pattern : public engine::Component
{
public:
    // The same as PlayNext().
    void PlayPattern() { PlayNext(); }
    // Steps to the next movement (turning round at the ends with ping-pong) and plays it.
    void PlayNext();
    // Plays the current movement, skipping movements that the time offset passes over.
    void Play();
    // Stops the current movement where it is.
    void StopPattern();

    int Current() const { return m_current; }
    bool Backwards() const { return m_backWards; }
    float TimeOffset() const { return m_timeOffset; }
    const std::vector<engine::Handle<PatternMovement>>& Movements() const { return m_movements; }
    void SetPingPong(bool value) { m_pingpong = value; }
    void SetSpeedMultiplier(float value) { m_speedMultiplier = value; }

    void Awake() override;
    void Start() override;
    // Content fields: m_speedMultiplier, m_timeOffset, m_pingpong, m_playOnStart; bindings
    // "PlayPattern", "PlayNext", "Play", "StopPattern".
    static void Reflect(engine::TypeBuilder<Pattern>& b);

private:
    // The index step of PlayNext without playing.
    void Step();
    bool Playable();

    std::vector<engine::Handle<PatternMovement>> m_movements;
    int m_current = -1;
    bool m_backWards = false;
    float m_speedMultiplier = 1.0f;
    float m_timeOffset = 0.0f;
    bool m_pingpong = false;
    bool m_playOnStart = true;
};

// Draws the straight paths of the POSITION movements on its object, one two-point line each: in
// an instance of m_lineRenderPrefab when that template carries a line renderer, else in a child
// "LineRender" with a new line renderer (m_lineMat, width curve m_lineCurve).
class PatternDrawer : public engine::Component
{
public:
    void Start() override;
    // Content fields: m_lineRenderPrefab, m_lineMat, m_lineCurve.
    static void Reflect(engine::TypeBuilder<PatternDrawer>& b);

    std::shared_ptr<engine::Template> m_lineRenderPrefab;
    std::shared_ptr<engine::Material> m_lineMat;
    engine::Curve m_lineCurve = engine::Curve::Constant(0.0f, 1.0f, 0.05f);
};

// Registers PatternMovement, Pattern, PatternDrawer and the movement types. Idempotent.
void RegisterGameplayKitPatternTypes();

}  // namespace VXGameplay
