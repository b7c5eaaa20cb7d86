// The assertion dialog's host component, created by the debug log's Init on a persistent object.
// Nothing hands it errors in this build, so it stays idle.
#pragma once

#include "engine/scene/component.h"

namespace VXCore::Debugging
{
class AssertManager : public engine::Component
{
};
}  // namespace VXCore::Debugging
