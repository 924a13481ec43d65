// The toolbox's clock (no Qt): what the events' ticks and the plots' drawing times count.
#pragma once

#include <cstdint>

namespace toolbox {

// Monotonic clock in nanoseconds since the program started.
uint64_t UpTime();
// Nanoseconds between two UpTime values (b - a).
inline uint64_t AbsoluteDeltaToNanoseconds(uint64_t b, uint64_t a) { return b - a; }

}  // namespace toolbox
