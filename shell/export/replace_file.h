// Replacing a file safely: everything is written to a temporary file in the target's
// folder, which is renamed over the target only once it is complete and on disk. A
// failed or interrupted save therefore never leaves a half-written file where the
// user's old one was. Paths go straight to the system calls; no shell is involved.
#pragma once

#include <string>

namespace shell {

struct FileReplacement {
    std::string target;  // the file the user named (a symbolic link is followed)
    std::string temp;    // the temporary file beside it, while the replacement is open
    int fd = -1;         // open descriptor of temp, or -1 once handed over or closed
};

// Makes the temporary file beside path, with the permissions the target has (or the
// usual ones for a new file). False when it cannot be made; nothing is touched then.
bool OpenReplacement(const char* path, FileReplacement* r);
// Flushes the temporary file to disk and renames it over the target. The descriptor
// must be closed already (fd -1). False, with the temporary file removed, on failure.
bool CommitReplacement(FileReplacement* r);
// Removes the temporary file and closes its descriptor if still open.
void DiscardReplacement(FileReplacement* r);

}  // namespace shell
