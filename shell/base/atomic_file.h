// The one way the program writes a file.
//
// The caller renders the whole content into memory first; WriteFileAtomic then writes it
// to a scratch file beside the target (a hidden name within NAME_MAX), checks every write,
// the flush to disk and the close, and renames the scratch file over the target. On any
// failure the old file is untouched, no scratch file is left and the reason is given.
// The scratch file of a writer that was killed (its process gone) is removed by the next
// write to the same target.
//
// A symbolic link is written through: the file it points to is replaced (made, if the
// link dangles) and the link stays. A file that can be written in a folder that cannot
// (no scratch file can be made there) is overwritten in place instead: space for the new
// content is reserved first, so a full disk still leaves the old file as it was.
// Devices and pipes (/dev/null, a FIFO) are written directly.
#pragma once

#include <sys/types.h>
#include <cstddef>
#include <string>
#include <string_view>

namespace shell {

// Writes bytes to path as above. True on success; false with a message naming the path
// and the reason in *error (when error is not null).
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error);

// A file too large to render in memory first: its producer writes the scratch file that
// Begin makes beside the target (by its name, for a library that opens files itself);
// Commit then ends as WriteFileAtomic does (flush to disk, the old file's permissions,
// rename over the target). Until then, and after any failure, the old file is untouched;
// a scratch file never committed is removed (Abandon, or the destructor). Devices and
// pipes are refused: they cannot take a file written piece by piece.
class AtomicFileStream {
  public:
    AtomicFileStream() = default;
    ~AtomicFileStream();
    AtomicFileStream(const AtomicFileStream&) = delete;
    AtomicFileStream& operator=(const AtomicFileStream&) = delete;

    bool Begin(const std::string& path, std::string* error);
    const std::string& scratch() const { return scratch_; }  // empty when none is open
    bool Commit(std::string* error);
    void Abandon();

  private:
    std::string path_, target_, scratch_;
};

// Tests: the call every chunk of content goes through (::write unless replaced), so a
// failing disk can be imitated where no small file system can be mounted. Returns the
// previous one; nullptr restores ::write.
using FileWriteCall = ssize_t (*)(int fd, const void* data, size_t size);
FileWriteCall SetFileWriteCallForTesting(FileWriteCall call);

}  // namespace shell
