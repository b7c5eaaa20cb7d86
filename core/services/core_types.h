// Registration of the framework core's component and data-asset types with the engine's type
// registry, so that scenes and assets can name them ("Bootstrap", "CoreInputInterface", ...).
#pragma once

namespace VXCore
{
// Registers the debug log's, the periphery's and the facade's types (idempotent).
void RegisterCoreTypes();
}  // namespace VXCore
