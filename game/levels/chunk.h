// The root component of every chunk scene: places its scene object where the previous chunk
// ended and registers with the scenario assembler as the scene loads.
#pragma once

#include "engine/content/type_registry.h"
#include "engine/math/vector3.h"
#include "engine/scene/component.h"

namespace VXGameplay
{
// Only the root moves; a chunk's content is laid out under the root. Main thread only.
class Chunk : public engine::Component
{
public:
    // Where the chunk ends, relative to the root's position; the next chunk starts there.
    const engine::Vector3& EndPoint() const { return m_endPoint; }
    void SetEndPoint(const engine::Vector3& endPoint) { m_endPoint = endPoint; }

    // Destroys the chunk's own scene object (at the end of the frame).
    void HandleCleanChunks();

    // Moves the root to the assembler's cursor and registers there. A chunk loaded while no
    // assembler exists stays where its scene put it.
    void Awake() override;

    // Content fields: m_endPoint, m_helperLinesOffset, m_drawGizmos; binding HandleCleanChunks.
    static void Reflect(engine::TypeBuilder<Chunk>& b);

    engine::Vector3 m_endPoint{0, 0, 0};
    // Editor guide settings; no effect in the game.
    engine::Vector3 m_helperLinesOffset{0, 0, 0};
    bool m_drawGizmos = true;
};
}  // namespace VXGameplay
