// Content errors found by kit components at run time, reported once per component and message
// with the scene file and the object's path named.
#pragma once

#include <string>
#include <string_view>

#include "engine/scene/fwd.h"

namespace VXGameplay
{
// "Parent/Child/Object": the object's path from its root.
std::string ObjectPath(const engine::GameObject& object);
// The content file the object came from as far as the world knows it ("scenes/<name>.json").
std::string ContentFileOf(const engine::GameObject& object);
// Reports `what` as a content error of the owner's object, once per component and message.
void ReportContentError(const engine::Component& owner, std::string_view what);
}  // namespace VXGameplay
