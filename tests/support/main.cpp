// The main of every test executable.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include "shell/app/desktop_front_end.h"
#include "tests/support/full_disk.h"

int main(int argc, char** argv) {
    // Where we may, the test process gets mounts of its own (the small full disks of
    // tests/support/full_disk.h), which go with it even when a test crashes. This has to
    // happen before any thread starts.
    testsupport::mountsArePrivate =
        ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    testing::InitGoogleTest(&argc, argv);
    // The tests of the windows and the plot engine draw as the desktop program does, also
    // those that never run its start-up.
    shell::UseDesktopFrontEnd();
    // Death tests fork; "threadsafe" re-executes the binary, which is safe with Qt's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
