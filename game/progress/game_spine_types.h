// Registration of the game's spine types (save hook asset, progress counter) and of its log
// systems with the debug log.
#pragma once

// Registers the core types (VXCore::RegisterCoreTypes), ProjectSaveDataInterface and
// GameProgressManager, and names the debug log's systems after SharedSystems::Systems
// (idempotent).
void RegisterGameSpineTypes();
