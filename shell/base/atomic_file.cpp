#include "shell/base/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace shell {

namespace {

FileWriteCall writeCall = ::write;

// Links followed before giving up, as the kernel does.
constexpr int kMaxLinkHops = 40;

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Fail(std::string* error, const std::string& path, const std::string& why) {
    if (error != nullptr) *error = "Can't write '" + path + "': " + why;
    return false;
}

bool FailErrno(std::string* error, const std::string& path, int err) {
    return Fail(error, path, std::strerror(err));
}

// The file that writing to path would reach: symbolic links followed one by one (a
// relative link from the link's own folder), a dangling link's target included.
bool FollowLinks(const std::string& path, std::string* target, int* err) {
    std::string current = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                *err = errno;
                return false;
            }
            *target = current;  // a new file (or the missing end of a dangling link)
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            *target = current;
            return true;
        }
        char link[PATH_MAX];
        const ssize_t n = readlink(current.c_str(), link, sizeof link - 1);
        if (n < 0) {
            *err = errno;
            return false;
        }
        const std::string to(link, static_cast<size_t>(n));
        current = to.front() == '/' ? to : FolderOf(current) + "/" + to;
    }
    *err = ELOOP;
    return false;
}

// A chain of checked calls that stops at the first failure and keeps its errno.
struct Checked {
    bool ok = true;
    int err = 0;
    void Fail(int why) {
        if (!ok) return;
        ok = false;
        err = why;
    }
    // Runs call only while every earlier step went well.
    template <typename Call>
    void Then(Call call) {
        if (ok && !call()) Fail(errno);
    }
    // The result of a call that runs whatever came before (a close).
    void Note(bool succeeded) {
        if (!succeeded) Fail(errno);
    }
};

// Writes all of bytes at the descriptor's position, going on after short writes and
// interruptions. On failure *err says why (ENOSPC for a writer that stops short).
bool WriteAll(int fd, std::string_view bytes, int* err) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = writeCall(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            *err = errno;
            return false;
        }
        if (n == 0) {
            *err = ENOSPC;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// A hidden name beside the target, unique to this process and call, trimmed so that the
// whole name stays within NAME_MAX (never cutting a UTF-8 character in two).
std::string ScratchName(const std::string& name) {
    static std::atomic<unsigned> serial{0};
    const std::string tail =
        "." + std::to_string(getpid()) + "." + std::to_string(++serial) + ".tmp";
    size_t keep = name.size();
    const size_t room = NAME_MAX - 1 - tail.size();  // 1 for the leading dot
    if (keep > room) {
        keep = room;
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    }
    return "." + name.substr(0, keep) + tail;
}

// The process that made a scratch name of ScratchName's form for name, or 0 when entry is
// not one: "." + name (or, where the whole would pass NAME_MAX, its start) + ".<pid>.<n>.tmp".
pid_t ScratchOwner(const std::string& entry, const std::string& name) {
    const std::string end = ".tmp";
    if (entry.size() < 1 + end.size() || entry[0] != '.' ||
        entry.compare(entry.size() - end.size(), end.size(), end) != 0)
        return 0;
    const std::string body = entry.substr(1, entry.size() - 1 - end.size());  // name.pid.n
    const size_t serialDot = body.rfind('.');
    if (serialDot == std::string::npos || serialDot == 0) return 0;
    const size_t pidDot = body.rfind('.', serialDot - 1);
    if (pidDot == std::string::npos) return 0;
    const std::string kept = body.substr(0, pidDot);
    const std::string pid = body.substr(pidDot + 1, serialDot - pidDot - 1);
    const std::string serial = body.substr(serialDot + 1);
    const auto digits = [](const std::string& t) {
        return !t.empty() && t.size() <= 10 &&
               t.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!digits(pid) || !digits(serial)) return 0;
    // The whole name, or a start of it that was cut so that the scratch name fits.
    const bool whole = kept == name;
    const bool cut = kept.size() < name.size() && name.compare(0, kept.size(), kept) == 0 &&
                     entry.size() + 3 >= NAME_MAX;
    if (!whole && !cut) return 0;
    const long owner = std::strtol(pid.c_str(), nullptr, 10);
    return owner > 0 && owner <= INT_MAX ? static_cast<pid_t>(owner) : 0;
}

// Scratch files that a writer of the same target left when it was killed (its process is
// gone) take room for ever, up to a whole file each: removed before the next write. A
// scratch file of a live process, this one's included, is another write under way.
void RemoveStaleScratch(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* e = readdir(dir)) {
        const pid_t owner = ScratchOwner(e->d_name, name);
        if (owner == 0 || owner == getpid()) continue;
        if (kill(owner, 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
        (void)unlinkat(dirfd(dir), e->d_name, 0);
    }
    closedir(dir);
}

// Devices and pipes cannot be replaced; their content is the stream itself.
bool WriteStream(const std::string& path, const std::string& target, std::string_view bytes,
                 std::string* error) {
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return FailErrno(error, path, errno);
    int err = 0;
    const bool ok = WriteAll(fd, bytes, &err);
    if (close(fd) != 0 && ok) return FailErrno(error, path, errno);
    return ok ? true : FailErrno(error, path, err);
}

// The fallback for a writable file in a folder where no scratch file can be made: the
// content is complete in memory already; space for it is reserved before the first byte
// changes, so a full disk is refused with the old file as it was. Only an error in the
// middle of the write itself (an I/O error, not a full disk) can still damage the file.
bool WriteInPlace(const std::string& path, const std::string& target, std::string_view bytes,
                  std::string* error) {
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return FailErrno(error, path, errno);
    int err = 0;
    if (!bytes.empty()) {
        const int r = posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
        if (r != 0 && r != EOPNOTSUPP && r != EINVAL) {  // unsupported: go on unreserved
            close(fd);
            return FailErrno(error, path, r);
        }
    }
    Checked c;
    if (!WriteAll(fd, bytes, &err)) c.Fail(err);
    c.Then([&] { return ftruncate(fd, static_cast<off_t>(bytes.size())) == 0; });
    c.Then([&] { return fsync(fd) == 0; });
    c.Note(close(fd) == 0);
    return c.ok ? true : FailErrno(error, path, c.err);
}

}  // namespace

FileWriteCall SetFileWriteCallForTesting(FileWriteCall call) {
    FileWriteCall old = writeCall;
    writeCall = call != nullptr ? call : ::write;
    return old;
}

namespace {

// A new scratch file beside target (O_EXCL: never one of another writer); -1 with errno.
int OpenScratch(const std::string& target, std::string* scratch) {
    const std::string folder = FolderOf(target);
    RemoveStaleScratch(folder, NameOf(target));
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        *scratch = folder + "/" + ScratchName(NameOf(target));
        // 0666 before the umask: the permissions a plain new file gets.
        fd = open(scratch->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    return fd;
}

// The end of every atomic write: the scratch file (open as fd, its content complete) takes
// the old file's permissions, goes to disk and is renamed over target. Closes fd; on
// failure removes the scratch file and leaves the old file as it was.
bool PutInPlace(int fd, const std::string& scratch, const std::string& target, Checked c) {
    struct stat st {};
    const bool exists = stat(target.c_str(), &st) == 0;
    if (exists) {
        // The new file takes the old one's permissions and, where we may, its owner.
        c.Then([&] { return fchmod(fd, st.st_mode & 07777) == 0; });
        if (c.ok && geteuid() == 0) (void)fchown(fd, st.st_uid, st.st_gid);
    }
    // The data must be on disk before the name points at it.
    c.Then([&] { return fsync(fd) == 0; });
    c.Note(close(fd) == 0);
    c.Then([&] { return rename(scratch.c_str(), target.c_str()) == 0; });
    if (!c.ok) {
        unlink(scratch.c_str());
        errno = c.err;
        return false;
    }
    const int dir = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {  // best effort: makes the rename itself durable
        (void)fsync(dir);
        close(dir);
    }
    return true;
}

}  // namespace

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error) {
    if (path.empty()) return Fail(error, path, "no file name");
    std::string target;
    int err = 0;
    if (!FollowLinks(path, &target, &err)) return FailErrno(error, path, err);

    struct stat st {};
    const bool exists = stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return FailErrno(error, path, EISDIR);
    if (exists && !S_ISREG(st.st_mode)) return WriteStream(path, target, bytes, error);

    std::string scratch;
    const int fd = OpenScratch(target, &scratch);
    if (fd < 0) {
        const int why = errno;
        if (exists && (why == EACCES || why == EPERM) && access(target.c_str(), W_OK) == 0)
            return WriteInPlace(path, target, bytes, error);
        return FailErrno(error, path, why);
    }

    Checked c;
    if (!WriteAll(fd, bytes, &err)) c.Fail(err);
    return PutInPlace(fd, scratch, target, c) ? true : FailErrno(error, path, errno);
}

AtomicFileStream::~AtomicFileStream() { Abandon(); }

bool AtomicFileStream::Begin(const std::string& path, std::string* error) {
    Abandon();
    if (path.empty()) return Fail(error, path, "no file name");
    int err = 0;
    if (!FollowLinks(path, &target_, &err)) return FailErrno(error, path, err);
    struct stat st {};
    if (stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return FailErrno(error, path, EISDIR);
        if (!S_ISREG(st.st_mode))
            return Fail(error, path, "a device or pipe cannot take a file written piece by piece");
    }
    const int fd = OpenScratch(target_, &scratch_);
    if (fd < 0) {
        const int why = errno;
        scratch_.clear();
        return FailErrno(error, path, why);
    }
    close(fd);  // the producer opens it by name
    path_ = path;
    return true;
}

bool AtomicFileStream::Commit(std::string* error) {
    if (scratch_.empty()) return Fail(error, path_, "no file was begun");
    const std::string scratch = scratch_;
    scratch_.clear();
    const int fd = open(scratch.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int why = errno;
        unlink(scratch.c_str());
        return FailErrno(error, path_, why);
    }
    return PutInPlace(fd, scratch, target_, Checked{}) ? true : FailErrno(error, path_, errno);
}

void AtomicFileStream::Abandon() {
    if (!scratch_.empty()) unlink(scratch_.c_str());
    scratch_.clear();
}

}  // namespace shell
