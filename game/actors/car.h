// The waiting car: the President walks to its seat; closing its door wins the level (the door
// state's clip calls LevelComplete at its end).
#pragma once

#include "engine/content/type_registry.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine
{
class Animator;
}

// On the car's root object, next to its animation state machine. Main thread only.
class Car : public engine::Component
{
public:
    // The seat transform the President walks to and sits on (null when missing).
    engine::Transform* CarSeat() const { return m_carSeat.Get(); }
    // Plays the door-closing state "ShutDoor".
    void GetInCar();
    // Declares the win (bound to the end of the door animation).
    void LevelComplete();

    void Awake() override;
    static void Reflect(engine::TypeBuilder<Car>& b);

    // Seat (scene data).
    engine::Handle<engine::Transform> m_carSeat;
    // Own state machine, fetched at creation when not set.
    engine::Handle<engine::Animator> m_carAnim;
};
