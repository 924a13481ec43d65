// A folder on a disk with no room left, for the tests of every file the program writes.
//
// Where the test may mount (root in a private mount namespace, see main.cpp) the folder is
// a 64 KiB tmpfs that Fill() fills to the last byte, so the kernel's own ENOSPC is seen.
// Elsewhere Fill() replaces the write call of shell::WriteFileAtomic by one that fails with
// ENOSPC, which the same assertions then check.
#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace testsupport {

// Set by the tests' main when the process has a mount namespace of its own.
extern bool mountsArePrivate;

class FullDisk {
  public:
    // Makes folder (removing what was there) and mounts the small file system on it.
    explicit FullDisk(std::filesystem::path folder);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    bool mounted() const { return mounted_; }
    // From now on no byte fits.
    void Fill();
    // Room again.
    void Free();
    // The names in the folder, the filler left out: a scratch file left behind shows here.
    std::set<std::string> Names() const;

  private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    bool injected_ = false;
};

// Runs fn as an unprivileged user (in a child process when we are root, since root writes
// in folders whatever their permissions) and returns what it returned.
bool RunUnprivileged(bool (*fn)(void* arg), void* arg);

}  // namespace testsupport
