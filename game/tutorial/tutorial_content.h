// Content-error reporting shared by the hold-to-play scene's components.
#pragma once

#include <string>
#include <string_view>

#include "engine/scene/fwd.h"

namespace tutorial_detail
{
// The content file an object came from ("scenes/Tutorial.json"), as far as the world knows it.
std::string ContentFileOf(const engine::GameObject& object);
// Reports one content error naming the object's file, the object and `what`.
void ReportContentError(const engine::GameObject& object, std::string_view what);
}  // namespace tutorial_detail
