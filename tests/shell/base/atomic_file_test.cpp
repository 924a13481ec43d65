// The one checked, atomic way files are written.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "shell/base/atomic_file.h"
#include "tests/support/full_disk.h"

namespace fs = std::filesystem;
using shell::WriteFileAtomic;

namespace {

// A file that can't be opened gives an empty string, the same as an empty file, so a check that a
// file exists needs Names as well.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Put(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// Hidden entries are listed too, which is how a scratch file with a leading dot shows up.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
    return names;
}

// The process id and the running test's name keep parallel runs apart. It has to be called inside
// a test, as current_test_info() is null elsewhere.
fs::path TestFolder(const char* what) {
    return fs::temp_directory_path() /
           ("piriform_atomic_" + std::to_string(::getpid()) + "_" + what + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

class AtomicFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = TestFolder("dir");
        // A folder may remain from an interrupted run whose process id has come round again.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // A test may have taken away write permission on the folder, and without it the contents
        // could not be removed.
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
    fs::path dir;
};

// Each case prepares the folder, writes "new" through one name and says which file must
// then hold it and which names the folder holds (so a left scratch file shows).
TEST_F(AtomicFile, WritesReplacesAndFollowsLinks) {
    // 254 characters with the extension, one under the usual limit of 255 bytes, so a scratch name
    // built by adding a process id and a suffix would not fit unless cut.
    const std::string longName = std::string(250, 'n') + ".txt";
    struct Case {
        const char* what;
        std::string name;  // written through
        void (*prepare)(const fs::path& dir);
        std::string holder;  // the file that holds the content afterwards
        std::set<std::string> names;
    };
    const Case cases[] = {
        {"new file", "a.txt", [](const fs::path&) {}, "a.txt", {"a.txt"}},
        {"replaced file",
         "a.txt",
         [](const fs::path& d) { Put(d / "a.txt", "old, longer"); },
         "a.txt",
         {"a.txt"}},
        {"relative link",
         "link",
         [](const fs::path& d) {
             // The link text is relative to the folder of the link, not to the working directory,
             // so following it has to start from there.
             Put(d / "real", "old");
             fs::create_symlink("real", d / "link");
         },
         "real",
         {"link", "real"}},
        {"chain of links, one absolute",
         "l1",
         [](const fs::path& d) {
             Put(d / "real", "old");
             // l1 names l2 relatively and l2 names the file by its full path, so each step has to
             // be resolved by its own form.
             fs::create_symlink(d / "real", d / "l2");
             fs::create_symlink("l2", d / "l1");
         },
         "real",
         {"l1", "l2", "real"}},
        {"dangling link",
         "link",
         [](const fs::path& d) { fs::create_symlink("made", d / "link"); },
         "made",
         {"link", "made"}},
        {"250-character name", longName, [](const fs::path&) {}, longName, {longName}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.prepare(dir);
        std::string error;
        ASSERT_TRUE(WriteFileAtomic((dir / c.name).string(), "new", &error)) << error;
        EXPECT_EQ(Slurp(dir / c.holder), "new");
        EXPECT_EQ(Names(dir), c.names);
        // Renaming onto the link itself would leave a plain file here and the old content in the
        // link's target.
        if (c.name != c.holder) { EXPECT_TRUE(fs::is_symlink(dir / c.name)); }
    }
}

TEST_F(AtomicFile, ReplacedFileKeepsItsPermissions) {
    Put(dir / "f", "old");
    fs::permissions(dir / "f",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Empty content is a valid write, and a null error pointer means the caller wants no message.
    ASSERT_TRUE(WriteFileAtomic((dir / "f").string(), "", nullptr));
    EXPECT_EQ(Slurp(dir / "f"), "");
    // Replacing by rename brings a new file with its own mode, so the old mode 0640 has to be
    // carried over.
    EXPECT_EQ(fs::status(dir / "f").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(AtomicFile, RefusalsNameThePathAndTouchNothing) {
    Put(dir / "old", "old");
    fs::create_directory(dir / "sub");
    fs::create_symlink("loop", dir / "loop");
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {(dir / "missing" / "x").string(), "No such file or directory"},
        {(dir / "sub").string(), "Is a directory"},
        {(dir / "loop").string(), "Too many levels of symbolic links"},
        {(dir / "old" / "x").string(), "Not a directory"},
        {"", "no file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(WriteFileAtomic(c.path, "new", &error));
        EXPECT_EQ(error, "Can't write '" + c.path + "': " + c.reason);
    }
    EXPECT_EQ(Slurp(dir / "old"), "old");
    EXPECT_EQ(Names(dir), (std::set<std::string>{"loop", "old", "sub"}));
    EXPECT_TRUE(fs::is_empty(dir / "sub"));
}

TEST_F(AtomicFile, DevicesAreWrittenDirectly) {
    std::string error;
    EXPECT_TRUE(WriteFileAtomic("/dev/null", "anything", &error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    // A rename onto the path would have turned the device into a regular file.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // /dev/full refuses each write with ENOSPC, so this shows that errors of a direct write are
    // reported too.
    EXPECT_FALSE(WriteFileAtomic("/dev/full", "x", &error));
    EXPECT_EQ(error, "Can't write '/dev/full': No space left on device");
}

TEST(AtomicFileFullDisk, OldFileStaysAndNoScratchIsLeft) {
    testsupport::FullDisk disk(TestFolder("disk"));
    const fs::path file = disk.folder() / "table.txt";
    Put(file, "old content");
    disk.Fill();
    std::string error;
    // The failed write has to clean up its own scratch file; the same call after Free then goes
    // through.
    EXPECT_FALSE(WriteFileAtomic(file.string(), std::string(20000, 'x'), &error));
    EXPECT_EQ(error, "Can't write '" + file.string() + "': No space left on device");
    EXPECT_EQ(Slurp(file), "old content");
    EXPECT_EQ(disk.Names(), std::set<std::string>{"table.txt"});
    disk.Free();
    ASSERT_TRUE(WriteFileAtomic(file.string(), std::string(20000, 'x'), &error)) << error;
    EXPECT_EQ(Slurp(file).size(), 20000u);
    EXPECT_EQ(disk.Names(), std::set<std::string>{"table.txt"});
}

// A file that may be written in a folder that may not: saved in place, with the new
// content whole; on a full disk the old file stays. As root this runs as nobody.
struct InPlace {
    fs::path file;
    std::string bytes;
    bool expectWritten;
    std::string expected;
};

// Takes a void pointer because RunUnprivileged passes the case through, and folds the outcome into
// one bool: the return value, the exact content and the number of names. The folder may hold the
// file and, on a filled disk, .filler; one name more would be a scratch file.
bool WriteInPlaceAndCheck(void* arg) {
    const InPlace& c = *static_cast<InPlace*>(arg);
    std::string error;
    const bool written = WriteFileAtomic(c.file.string(), c.bytes, &error);
    return written == c.expectWritten && Slurp(c.file) == c.expected &&
           Names(c.file.parent_path()).size() ==
               (fs::exists(c.file.parent_path() / ".filler") ? 2u : 1u);
}

TEST_F(AtomicFile, WritableFileInAFolderThatIsNotIsWrittenInPlace) {
    const fs::path file = dir / "f.txt";
    Put(file, "an old file, longer than the new one");
    fs::permissions(file, fs::perms::all);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    // The three cases build on each other. The shorter content must leave no tail of the old text,
    // the longer one must grow the file to 10000 bytes, and the read-only case then expects those
    // 10000 bytes unchanged.
    InPlace shorter{file, "new", true, "new"};
    EXPECT_TRUE(testsupport::RunUnprivileged(WriteInPlaceAndCheck, &shorter));
    InPlace longer{file, std::string(10000, 'y'), true, std::string(10000, 'y')};
    EXPECT_TRUE(testsupport::RunUnprivileged(WriteInPlaceAndCheck, &longer));
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    InPlace readOnly{file, "other", false, std::string(10000, 'y')};
    EXPECT_TRUE(testsupport::RunUnprivileged(WriteInPlaceAndCheck, &readOnly));
}

TEST(AtomicFileFullDisk, InPlaceWriteOnAFullDiskLeavesTheOldFile) {
    testsupport::FullDisk disk(TestFolder("disk"));
    if (!disk.mounted()) GTEST_SKIP() << "needs a small file system of its own (root)";
    const fs::path file = disk.folder() / "f.txt";
    Put(file, "old");
    fs::permissions(file, fs::perms::all);
    disk.Fill();
    fs::permissions(disk.folder(), fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    // Truncating the file before finding room for 20000 bytes would already have lost the old
    // text.
    InPlace c{file, std::string(20000, 'z'), false, "old"};
    EXPECT_TRUE(testsupport::RunUnprivileged(WriteInPlaceAndCheck, &c));
    // Gives the owner write permission back before the disk helper goes out of scope.
    fs::permissions(disk.folder(), fs::perms::owner_all);
}

}  // namespace

namespace {

// A file written piece by piece by its producer: the old one stays until Commit; a file
// never committed leaves nothing; a device or a missing folder is refused with the path.
TEST_F(AtomicFile, StreamedFileAppearsOnlyWhenCommitted) {
    const fs::path file = dir / "record.h5";
    Put(file, "old");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    std::string error;
    {
        shell::AtomicFileStream stream;
        ASSERT_TRUE(stream.Begin(file.string(), &error)) << error;
        // Beside the target, so that a rename onto it stays within one file system.
        ASSERT_EQ(fs::path(stream.scratch()).parent_path(), dir);
        Put(stream.scratch(), "new, in pieces");
        EXPECT_EQ(Slurp(file), "old");
        ASSERT_TRUE(stream.Commit(&error)) << error;
        EXPECT_EQ(stream.scratch(), "");
    }
    EXPECT_EQ(Slurp(file), "new, in pieces");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Names(dir), std::set<std::string>{"record.h5"});
    {
        // Leaving the block destroys the stream, and that has to remove the half-written scratch
        // file.
        shell::AtomicFileStream stream;  // a run that failed: never committed
        ASSERT_TRUE(stream.Begin(file.string(), &error)) << error;
        Put(stream.scratch(), "half");
    }
    EXPECT_EQ(Slurp(file), "new, in pieces");
    EXPECT_EQ(Names(dir), std::set<std::string>{"record.h5"});

    shell::AtomicFileStream stream;
    EXPECT_FALSE(stream.Begin("/dev/null", &error));
    EXPECT_EQ(error,
              "Can't write '/dev/null': a device or pipe cannot take a file written "
              "piece by piece");
    const std::string missing = (dir / "no" / "r.h5").string();
    EXPECT_FALSE(stream.Begin(missing, &error));
    EXPECT_EQ(error, "Can't write '" + missing + "': No such file or directory");
    EXPECT_FALSE(stream.Commit(&error));
}

// A writer killed in the middle of a write leaves its scratch file beside the target; the
// next write to the same target removes it. Scratch files of live processes and hidden
// files that only look alike are kept.
TEST_F(AtomicFile, AKilledWritersScratchIsRemovedByTheNextWrite) {
    const fs::path target = dir / "results.tsv";
    const pid_t child = fork();
    if (child == 0) {
        // Half the content, then killed as by kill -9 or the OOM killer.
        shell::SetFileWriteCallForTesting([](int fd, const void* data, size_t size) -> ssize_t {
            // Half of the first request reaches the file before the process dies, so no cleanup
            // code of its own can run. The replacement call is set in the child alone; the parent
            // keeps the real one.
            const ssize_t n = ::write(fd, data, size / 2);
            ::kill(::getpid(), SIGKILL);
            return n;
        });
        WriteFileAtomic(target.string(), std::string(1 << 20, 'x'), nullptr);
        // Reached if the kill did not happen; the child then exits normally and WIFSIGNALED fails
        // in the parent. _exit keeps it from running the parent's tests and exit handlers.
        _exit(0);
    }
    int raw = 0;
    // Waiting also reaps the child. Until then its process id would still exist and the scratch
    // file could pass for that of a live writer.
    ASSERT_EQ(waitpid(child, &raw, 0), child);
    ASSERT_TRUE(WIFSIGNALED(raw));
    ASSERT_EQ(Names(dir).size(), 1u);  // the scratch file, left behind
    const std::string left = *Names(dir).begin();
    // rfind with position 0 tests for a prefix: dot, target name, process id, dot.
    EXPECT_EQ(left.rfind(".results.tsv." + std::to_string(child) + ".", 0), 0u) << left;

    // Beside it: a write under way in a live process (pid 1), a cut name of another
    // target, and a hidden file of the user's that looks like one.
    const std::string live = ".results.tsv.1.7.tmp";
    // Its process is dead as well, so it is kept just because the name belongs to results.tsv.old
    // and not to results.tsv.
    const std::string other = ".results.tsv.old." + std::to_string(child) + ".1.tmp";
    const std::string mine = ".results.tsv.notes.tmp";
    for (const std::string& name : {live, other, mine}) Put(dir / name, "keep");

    ASSERT_TRUE(WriteFileAtomic(target.string(), "a\tb\n", nullptr));
    EXPECT_EQ(Slurp(target), "a\tb\n");
    EXPECT_EQ(Names(dir), (std::set<std::string>{"results.tsv", live, other, mine}));
}

}  // namespace
