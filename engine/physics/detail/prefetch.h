// PHYSICS_PREFETCH(address): starts fetching `address` into the cache, in the few loops over
// scattered pair and collider data where bench/engine_physics shows it paying (a crowd of tens
// of thousands of colliders, whose per-collider arrays no longer fit in the cache). Define
// GUARDLINE_NO_PREFETCH to compile every site out, e.g. to measure them.
#pragma once

#ifdef GUARDLINE_NO_PREFETCH
#define PHYSICS_PREFETCH(address) static_cast<void>(address)
#else
#define PHYSICS_PREFETCH(address) __builtin_prefetch(address)
#endif
