// Connects the framework services at start-up: the layers below cannot see each other, so the
// executable (which sees them all) installs the start-up steps and the cross-layer hooks.
#pragma once

namespace guardline
{
// Installs the analytics, audio and haptics start-up steps, the toggle reporters of audio and
// haptics, and the pop-ups' sound and analytics hooks. Idempotent; call before the first scene.
void WireServices();
}  // namespace guardline
