/*
 * Lets tests see how file writing behaves when no space is left. Where mounts are private,
 * FullDisk puts a 64 KB tmpfs on its folder and fills it with a real file; otherwise Fill replaces
 * the program's write call with one that fails. Free undoes either, and the destructor calls it
 * before unmounting and deleting the folder.
 */
#include "tests/support/full_disk.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <fstream>

#include "shell/base/atomic_file.h"

namespace testsupport {

namespace fs = std::filesystem;

// Must be set before a FullDisk is constructed, as the constructor alone reads it; while false, no
// mount is tried.
bool mountsArePrivate = false;

namespace {

constexpr const char* kFiller = ".filler";

ssize_t NoRoom(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}

}  // namespace

FullDisk::FullDisk(fs::path folder) : folder_(std::move(folder)) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    mounted_ = mountsArePrivate && ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                                           "size=64k,mode=0755") == 0;
}

FullDisk::~FullDisk() {
    Free();
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

void FullDisk::Fill() {
    if (!mounted_) {
        shell::SetFileWriteCallForTesting(NoRoom);
        injected_ = true;
        return;
    }
    const int fd = ::open((folder_ / kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return;
    // Large blocks first, then single bytes, until the last page is taken.
    static const char block[4096] = {};
    // A short or failed write ends the loop for that size.
    for (size_t size : {sizeof block, size_t{1}})
        while (::write(fd, block, size) == static_cast<ssize_t>(size)) {}
    ::close(fd);
}

void FullDisk::Free() {
    if (injected_) shell::SetFileWriteCallForTesting(nullptr);
    injected_ = false;
    std::error_code ec;
    fs::remove(folder_ / kFiller, ec);
}

std::set<std::string> FullDisk::Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_))
        if (e.path().filename() != kFiller) names.insert(e.path().filename().string());
    return names;
}

bool RunUnprivileged(bool (*fn)(void* arg), void* arg) {
    if (::geteuid() != 0) return fn(arg);
    // The rights are dropped in a child because setuid cannot be undone there, and the parent must
    // stay root. Groups go first, since after setuid the process could no longer change them. A
    // false result, a failed drop (exit code 2) or a crash all come back as false.
    const pid_t child = ::fork();
    if (child == 0) {
        // nobody/nogroup: owns nothing the tests made.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(fn(arg) ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testsupport
