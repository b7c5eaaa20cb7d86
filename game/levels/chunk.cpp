#include "game/levels/chunk.h"

#include "engine/platform/log.h"
#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"
#include "game/levels/scenario_manager.h"

namespace VXGameplay
{
void Chunk::Reflect(engine::TypeBuilder<Chunk>& b)
{
    b.Field("m_endPoint", &Chunk::m_endPoint)
        .Field("m_helperLinesOffset", &Chunk::m_helperLinesOffset)
        .Field("m_drawGizmos", &Chunk::m_drawGizmos)
        .Binding("HandleCleanChunks", &Chunk::HandleCleanChunks);
}

void Chunk::HandleCleanChunks()
{
    engine::Destroy(&gameObject());
}

void Chunk::Awake()
{
    // Read the existing assembler only: creating one here would file the chunk under a level
    // nobody asked for.
    ScenarioManager* manager = ScenarioManager::PeekInstance();
    if (!manager)
    {
        engine::Log::Warning("Chunk '" + name() +
                             "': no scenario assembler is running; the chunk stays in place");
        return;
    }
    transform().SetPosition(ScenarioManager::NextChunkPosition());
    manager->RegisterChunk(this);
}
}  // namespace VXGameplay
