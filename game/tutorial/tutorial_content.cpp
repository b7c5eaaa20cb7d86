/*
 * Builds the file and object names that go with a content error and passes them to the log.
 */
#include "game/tutorial/tutorial_content.h"

#include "engine/content/scene_manager.h"
#include "engine/platform/log.h"
#include "engine/runtime/world.h"
#include "engine/scene/game_object.h"

namespace tutorial_detail
{
std::string ContentFileOf(const engine::GameObject& object)
{
    engine::World* world = engine::World::Current();
    const std::string* scene = world ? world->scenes().NameOf(object.scene()) : nullptr;
    // Without a world, or for a scene that is unknown or unnamed, a fixed placeholder keeps the
    // report usable.
    if (!scene || scene->empty())
        return "(scene object)";
    return "scenes/" + *scene + ".json";
}

void ReportContentError(const engine::GameObject& object, std::string_view what)
{
    engine::Log::ContentError(ContentFileOf(object), object.name(), what);
}
}  // namespace tutorial_detail
