// Every file the layer writes is written at its own name, never through a
// symbolic link standing there (a link to a file outside the folder, or a
// dangling one whose target would be made), and is left the owner's alone
// (0600) however an administrator loosened it, whether it is appended to,
// written in place or replaced.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/Durable.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"
#include "platform/Snapshot.h"
#include "tests/support/ScratchHome.h"

namespace {

namespace fs = std::filesystem;
namespace journal = platform::journal;

// Runs every way of writing a file as a table of cases in one scratch home, then judges the files
// on disk rather than the return codes alone. The first test puts a symbolic link where a write is
// due and checks what lies outside; the second loosens a file and checks its bytes and mode after
// the write. An ASSERT that fails inside a case leaves only that lambda, so the loop's own checks
// still run. Cases share the home and run in order, so they must clear away or rename whatever
// would disturb the next.
class FilesWritten : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        // The mask belongs to the whole process, so the old one is kept for TearDown. Under a mask
        // of 077 a file asked for as 0666 would come out 0600 and pass by luck.
        oldMask_ = ::umask(0);  // nothing taken away by the umask: the layer sets the modes itself
    }
    void TearDown() override {
        ::umask(oldMask_);
        // Locks are held by the process, not by the fixture, and would otherwise last into the
        // next test.
        platform::ReleaseFolderLocksForTesting();
        ScratchHome::TearDown();
    }
    std::string path(const std::string& rel) const { return home() + "/" + rel; }
    // Uses lstat, so a link is not mistaken for its target. The mask drops the file type: a
    // regular file's 0100600 gives 0600. A missing file gives 0, which matches no expected mode.
    unsigned mode(const std::string& rel) const {
        struct stat st {};
        return ::lstat(path(rel).c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
    }
    // A file of the home made by the layer (with its companion).
    FSSpec made(const char* name, const std::string& bytes) {
        FSSpec spec{};
        // The name must still be free: fnfErr comes with a spec that FSpCreate can use. EXPECT is
        // used because ASSERT cannot stand in a function that returns a value.
        EXPECT_EQ(FSMakeFSSpec(0, fsRtDirID, name, &spec), fnfErr);
        EXPECT_EQ(FSpCreate(&spec, FourCC("DivA"), FourCC("PReg"), 0), noErr);
        writeFile(name, bytes);
        return spec;
    }
    // Puts a symbolic link to target (relative to the home) at name.
    void link(const std::string& name, const std::string& target) {
        // Removes a link itself, not its target, and does nothing when the name is free;
        // create_symlink would fail on a name already taken.
        fs::remove(path(name));
        fs::create_symlink(path(target), path(name));
    }

private:
    mode_t oldMask_ = 0;
};

TEST_F(FilesWritten, NoFileIsWrittenThroughALinkAtItsName) {
    const std::string kOutside = "the file outside, as it was";
    const struct {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"a companion rewritten in place by a journaled change",
         [&] {
             made("Carter, James.RECS", "history");
             // Takes the place of the companion that made() left, before the snapshot is taken, so
             // the link already stands when the change opens.
             link("._Carter, James.RECS", "outside/target");
             platform::FileSnapshot snapshot;
             snapshot.addFolder(fsRtDirID);
             ASSERT_TRUE(snapshot.journal(home(), "posting a check", "Carter, James"));
             EXPECT_FALSE(platform::durable::ReplaceFile(path("._Carter, James.RECS"), "the week's posting", 18));
             EXPECT_EQ(snapshot.restore(), noErr);
         }},
        {"the mark of an open change (a dangling link)",
         [&] {
             writeFile("Queue", "first");
             link(journal::kOpenMarkName, "outside/made");
             platform::FileSnapshot snapshot;
             snapshot.addFolder(fsRtDirID);
             // The change cannot mark itself open: it does not begin.
             EXPECT_FALSE(snapshot.journal(home(), "posting a check", "x"));
             // The refused change may leave its journal behind, and the link still holds the
             // mark's name; both go so that the next case can open a change.
             snapshot.clear();
             fs::remove(path(journal::kOpenMarkName));
             fs::remove(path(journal::kJournalName));
         }},
        {"a grown file cut back from the journal at the next start",
         [&] {
             // Starts at 4 bytes; the write at offset 4 makes it 8, so recovery has a length to
             // cut back.
             const FSSpec reg = made("Register", "AAAA");
             {
                 platform::FileSnapshot snapshot;
                 snapshot.addFolder(fsRtDirID);
                 ASSERT_TRUE(snapshot.journal(home(), "posting a check", "x"));
                 SmallInt ref = 0;
                 ASSERT_EQ(FSpOpenDF(&reg, fsRdWrPerm, &ref), noErr);
                 LongInt n = 4;
                 ASSERT_EQ(SetFPos(ref, fsFromStart, 4), noErr);
                 ASSERT_EQ(FSWrite(ref, &n, "DDDD"), noErr);
                 ASSERT_EQ(FSClose(ref), noErr);
                 // Copied while the change is open and moved back after clear(), so Recover finds
                 // the journal as if the program had stopped halfway.
                 fs::copy_file(path(journal::kJournalName), path("saved journal"));
                 snapshot.clear();
             }
             fs::rename(path("saved journal"), path(journal::kJournalName));
             // A cut to 4 bytes made through this link would leave only "the " of the 27 bytes
             // outside.
             link("Register", "outside/target");
             // Named as a change that could not be put back, never written through.
             EXPECT_EQ(journal::Recover(home()).outcome, journal::Outcome::kFailed);
         }},
        {"the payroll folder's lock (a dangling link)",
         [&] {
             link(platform::kFolderLockName, "outside/made");
             EXPECT_EQ(platform::LockFolderForProcess(home()), platform::FolderLock::kNotTaken);
         }},
        {"a file written whole for a tool",
         [&] {
             link("report.txt", "outside/target");
             EXPECT_FALSE(platform::durable::WriteOwnersFile(path("report.txt"), "the report"));
         }},
        {"a log appended to",
         [&] {
             link("log.txt", "outside/target");
             EXPECT_LT(platform::durable::OpenForAppend(path("log.txt")), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A target made by one failing case must not count against the next.
        fs::remove(path("outside/made"));
        // Also ensures that the folder outside exists, so a dangling link followed by mistake
        // really would make its target.
        writeFile("outside/target", kOutside);
        c.write();
        EXPECT_EQ(readFile("outside/target"), kOutside);
        EXPECT_FALSE(fs::exists(path("outside/made"))) << "a dangling link's target was made";
    }
}

TEST_F(FilesWritten, EveryFileWrittenIsLeftTheOwnersAlone) {
    const struct {
        const char* what;
        std::function<void(const char* name)> write;
    } cases[] = {
        {"appended to",
         [&](const char* name) {
             const FSSpec spec = made(name, "AAAA");
             fs::permissions(path(name), fs::perms(0666));
             ASSERT_EQ(platform::AppendToDataFork(spec, "BBBB", 4), noErr);
         }},
        {"written in place by a journaled change",
         [&](const char* name) {
             const FSSpec spec = made(name, "AAAA");
             fs::permissions(path(name), fs::perms(0666));
             // Neither restored nor cleared: the snapshot goes out of scope with the change open,
             // and the loop still expects AAAABBBB.
             platform::FileSnapshot snapshot;
             snapshot.addFolder(fsRtDirID);
             ASSERT_TRUE(snapshot.journal(home(), "posting a check", "x"));
             SmallInt ref = 0;
             ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
             LongInt n = 4;
             ASSERT_EQ(SetFPos(ref, fsFromStart, 4), noErr);
             ASSERT_EQ(FSWrite(ref, &n, "BBBB"), noErr);
             ASSERT_EQ(FSClose(ref), noErr);
         }},
        {"rewritten whole in place by a journaled change",
         [&](const char* name) {
             writeFile(name, "AAAA");
             fs::permissions(path(name), fs::perms(0666));
             platform::FileSnapshot snapshot;
             snapshot.addFolder(fsRtDirID);
             ASSERT_TRUE(snapshot.journal(home(), "posting a check", "x"));
             // The open change makes this an in-place write; the same call without a snapshot, in
             // the next case, goes by way of a copy.
             ASSERT_TRUE(platform::durable::ReplaceFile(path(name), "AAAABBBB", 8));
         }},
        {"replaced by a copy written beside it",
         [&](const char* name) {
             writeFile(name, "AAAA");
             fs::permissions(path(name), fs::perms(0666));
             ASSERT_TRUE(platform::durable::ReplaceFile(path(name), "AAAABBBB", 8));
         }},
        {"a log appended to",
         [&](const char* name) {
             writeFile(name, "AAAA");
             fs::permissions(path(name), fs::perms(0666));
             const int fd = platform::durable::OpenForAppend(path(name));
             ASSERT_GE(fd, 0);
             // A bare system call that leaves the mode alone, so 0600 must already have been set
             // by OpenForAppend.
             ASSERT_EQ(::write(fd, "BBBB", 4), 4);
             ::close(fd);
         }},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh name for each case, "File 1" to "File 5", since made() requires one that is
        // free.
        const std::string name = "File " + std::to_string(++k);
        c.write(name.c_str());
        EXPECT_EQ(readFile(name), "AAAABBBB");
        EXPECT_EQ(mode(name), 0600u);
    }
    // A folder made by the layer is the owner's alone too.
    ASSERT_TRUE(platform::durable::MakeFolders(path("made/inside")));
    // The parent made along the way is checked as well as the folder asked for.
    EXPECT_EQ(mode("made"), 0700u);
    EXPECT_EQ(mode("made/inside"), 0700u);
}

}  // namespace
