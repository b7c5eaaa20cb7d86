/*
 * Plays the door animation and passes its end on as the level win. GetInCar starts the state, and
 * LevelComplete comes back through the binding registered in Reflect.
 */
#include "game/actors/car.h"

#include "engine/animation/animator.h"
#include "game/actors/actor_support.h"

using namespace engine;

void Car::Awake()
{
    if (!m_carAnim)
        m_carAnim = GetComponent<Animator>();
    if (!m_carSeat)
        ActorSupport::ReportMissing(*this, "Car has no seat (m_carSeat); the President cannot reach it");
    if (!m_carAnim)
        ActorSupport::ReportMissing(*this, "Car has no Animator; its door never closes");
}

void Car::GetInCar()
{
    // Without an Animator nothing plays, so no clip end arrives to call LevelComplete.
    if (Animator* animator = m_carAnim.Get())
        animator->Play("ShutDoor", 0, 0.0f);
}

void Car::LevelComplete()
{
    ActorSupport::RequestLevelComplete();
}

void Car::Reflect(TypeBuilder<Car>& b)
{
    b.Field("m_carSeat", &Car::m_carSeat)
        .Field("m_carAnim", &Car::m_carAnim)
        .Binding("GetInCar", &Car::GetInCar)
        .Binding("LevelComplete", &Car::LevelComplete);
}
