// PHYSICS_PREFETCH(address): starts fetching `address` into the cache. Used only where
// bench/engine_physics shows it paying: the trigger narrowphase's walk over the pairs with a
// moved side, whose pairs and per-collider data lie scattered once a crowd has tens of thousands
// of colliders (BM_FixedStepWalkersScaled/16000, 32,800 colliders: about 11% faster; nothing
// measurable up to 8,000). Prefetches in the pair searches and the query tree gained nothing on
// top of it and were taken out. Define GUARDLINE_NO_PREFETCH to compile the sites out, e.g. to
// measure them again.
#pragma once

#ifdef GUARDLINE_NO_PREFETCH
#define PHYSICS_PREFETCH(address) static_cast<void>(address)
#else
#define PHYSICS_PREFETCH(address) __builtin_prefetch(address)
#endif
