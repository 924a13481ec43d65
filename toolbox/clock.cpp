/*
 * Takes one steady-clock reading during static initialisation; UpTime subtracts it from the
 * current reading, in nanoseconds.
 */
#include "toolbox/clock.h"

#include <chrono>

namespace toolbox {

namespace {
using Clock = std::chrono::steady_clock;
const Clock::time_point startTime = Clock::now();
}  // namespace

uint64_t UpTime() {
    return uint64_t(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - startTime).count());
}

}  // namespace toolbox
