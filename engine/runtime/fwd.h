// Forward declarations of the world and its frame-loop services, for headers that only name
// them.
#pragma once

namespace engine
{
class World;
class WorldSystem;
struct WorldSettings;
struct Clock;
}  // namespace engine
