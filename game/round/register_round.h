// Registration of the round controller's types.
#pragma once

// Registers GameManager, together with the level, screen and framework UI types it relies on.
// Idempotent; call before the first content load.
void RegisterRoundTypes();
