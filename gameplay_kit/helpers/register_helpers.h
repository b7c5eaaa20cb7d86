#pragma once

namespace VXGameplay
{
// Registers the kit's small scene components (TextWriter, KillMePlease, ExecuteOnTrigger,
// EventPropagator, CameraAutoFit, Billboard and the editor markers). Idempotent.
void RegisterGameplayKitHelperTypes();
}  // namespace VXGameplay
