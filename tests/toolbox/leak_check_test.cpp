// Under AddressSanitizer the programs end through std::_Exit (nothing is torn down), which
// skips the leak check that exit() runs; the two ways out check leaks first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "alerts/alerts.h"
#include "tests/support/toolbox_env.h"
#include "toolbox/app.h"

#if defined(__SANITIZE_ADDRESS__)
namespace {

// Blocks nothing points to any more. The stale copies of their addresses on the stack are
// written over, so the scan cannot mistake one for a live pointer.
[[gnu::noinline]] void DropBlocks() {
    for (int i = 0; i < 16; ++i) {
        void* volatile block = std::malloc(48);
        std::memset(block, 1, 48);
    }
}
[[gnu::noinline]] void ScrubStack() {
    volatile char scratch[8192];
    for (char& c : const_cast<char(&)[8192]>(scratch)) c = 0;
}
void Leak() {
    DropBlocks();
    ScrubStack();
}

bool Failed(int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }

TEST(LeakCheck, TheProgramsWaysOutReportLeaks) {
    testsupport::EnsureToolbox();  // the system libraries' own leaks are suppressed
    EXPECT_EXIT(toolbox::ExitToShell(0), testing::ExitedWithCode(0), "");
    EXPECT_EXIT((Leak(), toolbox::ExitToShell(0)), Failed, "LeakSanitizer: detected memory leaks");
    EXPECT_EXIT((Leak(), shell::ErrorAlert("Table is full")), Failed,
                "Table is full(.|\n)*LeakSanitizer: detected memory leaks");
}

}  // namespace
#endif
