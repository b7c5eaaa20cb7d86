#include "gameplay_kit/helpers/content_report.h"

#include <set>
#include <utility>

#include "engine/content/scene_manager.h"
#include "engine/platform/log.h"
#include "engine/runtime/world.h"
#include "engine/runtime/world_local.h"

namespace VXGameplay
{
std::string ObjectPath(const engine::GameObject& object)
{
    // Each ancestor's name goes in front, so the root ends up first: C, then B/C, then A/B/C.
    std::string path = object.name();
    for (const engine::Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

std::string ContentFileOf(const engine::GameObject& object)
{
    if (const std::string* scene = object.GetWorld().scenes().NameOf(object.scene()))
        return "scenes/" + *scene + ".json";
    return "(no scene)";
}

void ReportContentError(const engine::Component& owner, std::string_view what)
{
    // Once per component and message (instance numbers are per world, and so is the record);
    // templates are instantiated many times per run.
    static engine::WorldLocal<std::set<std::pair<int64_t, std::string>>> s_reported;
    if (!s_reported.in(owner.GetWorld()).emplace(owner.GetInstanceID(), std::string(what)).second)
        return;
    engine::Log::ContentError(ContentFileOf(owner.gameObject()), ObjectPath(owner.gameObject()), what);
}
}  // namespace VXGameplay
