// What ended an attempt: which kind of attacker got the President, how (a shot or a body
// contact), which actor it was and where both stood at that moment. The President fills one in
// at his death and hands it to the round controller, which keeps the first of the attempt
// (GameManager::LossCauseOfAttempt); the loss card names it and rings the attacker.
#pragma once

#include <string_view>

#include "engine/math/vector3.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

enum class LossKind
{
    NONE = 0,       // the President lives (or died of something the round cannot name)
    GUNMAN = 1,     // a gunman's shot, or a gunman's body he ran into
    THUG = 2,       // a thug's tackle (or a downed thug he walked into)
    SNIPER = 3,     // the sniper's shot at the car
    CROWD = 4,      // a spectator pushed into his way
    BODYGUARD = 5,  // an armed bodyguard's own shot
};

struct LossCause
{
    LossKind kind = LossKind::NONE;
    // A shot (gun or sniper) rather than a body that touched him.
    bool shot = false;
    // The actor that got him: the Gunman, Thug, Sniper, Spectator or Bodyguard component. Reads
    // as empty once that actor is destroyed (the level torn down).
    engine::Handle<engine::Component> attacker;
    // World positions at the moment of the death.
    engine::Vector3 attackerPosition;
    engine::Vector3 presidentPosition;
    // Frame (Time::frameCount) of the death.
    int frame = 0;

    explicit operator bool() const { return kind != LossKind::NONE; }
};

// The line the loss card shows: "Shot by the gunman", "Hit by a thug", "Shot by the sniper",
// "Pushed by the crowd", and plain words for the rarer cases.
constexpr std::string_view LossReasonText(const LossCause& cause)
{
    switch (cause.kind)
    {
        case LossKind::GUNMAN:
            return cause.shot ? "Shot by the gunman" : "Hit by the gunman";
        case LossKind::THUG:
            return "Hit by a thug";
        case LossKind::SNIPER:
            return "Shot by the sniper";
        case LossKind::CROWD:
            return "Pushed by the crowd";
        case LossKind::BODYGUARD:
            return "Shot by your own bodyguard";
        case LossKind::NONE:
            break;
    }
    return "The President is down";
}

// Stable lower-case name of a kind for logs and tools ("gunman", "thug", "sniper", "crowd",
// "bodyguard", "none").
constexpr std::string_view LossKindName(LossKind kind)
{
    switch (kind)
    {
        case LossKind::GUNMAN:
            return "gunman";
        case LossKind::THUG:
            return "thug";
        case LossKind::SNIPER:
            return "sniper";
        case LossKind::CROWD:
            return "crowd";
        case LossKind::BODYGUARD:
            return "bodyguard";
        case LossKind::NONE:
            break;
    }
    return "none";
}
