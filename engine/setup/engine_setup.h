// Registration of every engine type (components, assets, records, enums) in one call.
#pragma once

namespace engine
{
// Registers the types of every engine part (idempotent). Call before the first content load.
void RegisterEngineTypes();
}  // namespace engine
