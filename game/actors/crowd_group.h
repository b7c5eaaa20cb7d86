// A group of spectators placed together in a level (a rope line, a queue, a cluster): hands
// the President the group watches to every spectator under it that has none of its own, so
// that a level names the President once per group instead of once per spectator.
#pragma once

#include "engine/content/type_registry.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class President;

// On the group's root object; the spectators are its descendants. Main thread only.
class CrowdGroup : public engine::Component
{
public:
    // Runs when the group's scene or template loads: the spectators' own creation has run or
    // runs in the same frame, before any of them looks for the President in an update.
    void Awake() override;

    // Content field: m_president.
    static void Reflect(engine::TypeBuilder<CrowdGroup>& b);

    // The President the group watches; without one the spectators keep their headings.
    engine::Handle<President> m_president;
};
