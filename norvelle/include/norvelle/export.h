// Symbols of libnorvelle.so are hidden unless marked for export.
#pragma once

#if defined(NORVELLE_BUILDING)
#define NORVELLE_API __attribute__((visibility("default")))
#else
#define NORVELLE_API
#endif
