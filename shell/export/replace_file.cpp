#include "shell/export/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace shell {

namespace {

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Follows a symbolic link at path so that the file it points to is the one replaced,
// as writing through the link would do.
std::string ResolveTarget(const char* path) {
    struct stat st {};
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path, resolved) != nullptr) return resolved;
    }
    return path;
}

}  // namespace

bool OpenReplacement(const char* path, FileReplacement* r) {
    r->fd = -1;
    r->temp.clear();
    if (path == nullptr || *path == '\0') return false;
    r->target = ResolveTarget(path);

    struct stat st {};
    const bool exists = stat(r->target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return false;  // a folder or a device is not replaced

    const std::string folder = FolderOf(r->target);
    std::string base =
        r->target.substr(r->target.rfind('/') == std::string::npos ? 0 : r->target.rfind('/') + 1);
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = folder + "/." + base + "." + std::to_string(getpid()) + "." +
                           std::to_string(++serial) + ".tmp";
        // 0666 before the umask: the permissions a plain new file gets.
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (exists) (void)fchmod(fd, st.st_mode & 07777);
            r->fd = fd;
            r->temp = std::move(temp);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool CommitReplacement(FileReplacement* r) {
    if (r->temp.empty()) return false;
    bool ok = true;
    if (r->fd >= 0) {
        ok = close(r->fd) == 0;
        r->fd = -1;
    }
    // The data must be on disk before the name points at it.
    const int fd = open(r->temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ok = false;
    } else {
        if (fsync(fd) != 0) ok = false;
        close(fd);
    }
    if (ok && rename(r->temp.c_str(), r->target.c_str()) != 0) ok = false;
    if (!ok) {
        unlink(r->temp.c_str());
        r->temp.clear();
        return false;
    }
    r->temp.clear();
    const int dir = open(FolderOf(r->target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {  // best effort: makes the rename itself durable
        (void)fsync(dir);
        close(dir);
    }
    return true;
}

void DiscardReplacement(FileReplacement* r) {
    if (r->fd >= 0) {
        close(r->fd);
        r->fd = -1;
    }
    if (!r->temp.empty()) {
        unlink(r->temp.c_str());
        r->temp.clear();
    }
}

}  // namespace shell
