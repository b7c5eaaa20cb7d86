// The game's class-wide notification hub: the milestones of a round (a path finished, the run
// control pressed, a shot, the President at the car, won, lost, restarted). Each event is a
// multicast list; its Send operation calls every handler subscribed at that moment, in
// subscription order, synchronously. Handlers subscribe when their component is created and
// unsubscribe the same (object, method) when it is destroyed. Each world has its own handlers
// (engine::WorldEvent): a send reaches those subscribed in the current world only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/events/event.h"
#include "engine/runtime/world_local.h"

class GameplayEvents
{
public:
    // Handler types of the hub (the last four are for the game's own use).
    using BasicDelegate = engine::Delegate<void()>;
    using IntDelegate = engine::Delegate<void(int)>;
    using StringDelegate = engine::Delegate<void(const std::string&)>;
    using BoolDelegate = engine::Delegate<void(bool)>;
    using FloatDelegate = engine::Delegate<void(float)>;
    using LongDelegate = engine::Delegate<void(int64_t)>;

    // A drawn path ended.
    inline static engine::WorldEvent<> FinishedDrawing;
    // A gun fired.
    inline static engine::WorldEvent<> GunFiredEvent;
    // The President reached the car (right after LevelCompleteZoomEvent).
    inline static engine::WorldEvent<> PresidentAtEndEvent;
    // The win zoom starts; `slowmo` when the President arrived running.
    inline static engine::WorldEvent<bool> LevelCompleteZoomEvent;
    // The level is won.
    inline static engine::WorldEvent<> LevelComplete;
    // A stage is complete (nobody sends it in this game).
    inline static engine::WorldEvent<> StageComplete;
    // The attempt is lost (sent a moment after the President's death).
    inline static engine::WorldEvent<> GameOver;
    // The level is being torn down to be rebuilt.
    inline static engine::WorldEvent<> RestartedGame;
    // The run control was pressed.
    inline static engine::WorldEvent<> GameStarted;

    // The hub holds no state; constructing it does nothing.
    GameplayEvents() = default;

    static void SendFinishedDrawing() { FinishedDrawing.Send(); }
    static void SendGunFiredEvent() { GunFiredEvent.Send(); }
    static void SendPresidentAtEndEvent() { PresidentAtEndEvent.Send(); }
    static void SendLevelCompleteZoomEvent(bool slowmo) { LevelCompleteZoomEvent.Send(slowmo); }
    static void SendLevelCompleteEvent() { LevelComplete.Send(); }
    static void SendStageCompleteEvent() { StageComplete.Send(); }
    static void SendGameOverEvent() { GameOver.Send(); }
    static void SendRestartGameEvent() { RestartedGame.Send(); }
    static void SendGameStartedEvent() { GameStarted.Send(); }

    // Drops every handler of every event (tests).
    static void ClearAllForTests()
    {
        FinishedDrawing.Clear();
        GunFiredEvent.Clear();
        PresidentAtEndEvent.Clear();
        LevelCompleteZoomEvent.Clear();
        LevelComplete.Clear();
        StageComplete.Clear();
        GameOver.Clear();
        RestartedGame.Clear();
        GameStarted.Clear();
    }
};
