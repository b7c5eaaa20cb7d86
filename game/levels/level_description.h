// A level as a table of its pieces, the form tools/level_gen writes level scenes from: which
// approach scenery, how the car is turned, the attackers, bodyguards, sniper, crowd and street
// furniture with their places. What every level shares (the ground, the President walking from
// his start to the car's seat) comes from templates, so a table is all that tells two levels
// apart. The scene document made here is the one tools/level_gen/levels.py writes for the same
// table (a test compares them), so a level made at run time is built like a shipped one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/content/type_registry.h"

namespace VXGameplay
{
struct LevelDescription
{
    struct Attacker
    {
        std::string id;    // object id and name in the scene ("gunman0")
        std::string kind;  // "Gunman" or "Thug"
        double x = 0, z = 0;
        double yaw = 0;     // degrees; 90 faces +x
        double radius = 3;  // area of effect
    };
    struct Guard
    {
        std::string id;
        double x = 0, z = 0;
        bool armed = false;
    };
    // A template placed on the ground: a furniture piece or a crowd shape.
    struct Placed
    {
        std::string kind;  // "Planter", "RopeLine" (furniture) / "Queue" (crowd shape)
        double x = 0, z = 0;
        double yaw = 0;
    };
    struct Spectator
    {
        double x = 0, z = 0;
        double yaw = 0;
    };

    std::string scene;     // the scene's name
    std::string approach;  // "Plaza", "Park", ... (Prefabs/Levels/Approaches/)
    double carYaw = 0;     // degrees the car is turned about its seat
    std::vector<Attacker> attackers;
    std::vector<Guard> bodyguards;
    std::optional<std::vector<double>> sniper;  // (x, y, z) of the sniper on his tower
    std::vector<Spectator> spectators;
    std::vector<Placed> crowds;
    std::vector<Placed> furniture;
};

// Where the President starts and where his walk ends (the car's seat), as every level has it.
inline constexpr double PRESIDENT_START_X = 0.0, PRESIDENT_START_Z = 1.0;
inline constexpr double SEAT_X = 0.2, SEAT_Z = 10.45;

// The table as JSON, in the layout of tools/level_gen's tables: {"scene", "approach",
// "car_yaw", "attackers": [[id, kind, [x, 0, z], yaw, radius]], "bodyguards": [[id, [x, 0, z],
// armed]], "sniper": [x, y, z], "spectators": [[x, z, yaw]], "crowds": [[shape, [x, 0, z], yaw]],
// "furniture": [[kind, [x, 0, z], yaw]]}.
engine::Json DescriptionToJson(const LevelDescription& level);
// Reads that layout back; nullopt with `outError` naming the field that is wrong.
std::optional<LevelDescription> DescriptionFromJson(const engine::Json& json, std::string& outError);

// The level's scene document ({"objects": [...]}), ready to be registered or written.
engine::Json SceneDocument(const LevelDescription& level);

}  // namespace VXGameplay
