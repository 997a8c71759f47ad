// File changes on real folders: error codes, and that no data is ever lost.
#include "platform/file_ops.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "platform/fs_internal.h"
#include "platform/last_error.h"
#include "support/temp_dir.h"

namespace {

using namespace platform;
using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::TempDir;

// Returns the zero-filled struct even when stat fails. The failure is recorded with the path as a
// non-fatal expectation, because gtest's ASSERT macros cannot be used in a function that returns a
// value.
struct stat StatOf(const std::string& path) {
  struct stat st{};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// Gives the access and modification times the same nanosecond part. Flag 0 makes utimensat follow
// a symlink. The ASSERT only returns from this helper, so a failure here does not stop the calling
// test.
void SetTimes(const std::string& path, time_t atime, time_t mtime, long nsec = 0) {
  // Index 0 is the access time and index 1 the modification time, the order utimensat expects.
  struct timespec t[2];
  t[0].tv_sec = atime;
  t[0].tv_nsec = nsec;
  t[1].tv_sec = mtime;
  t[1].tv_nsec = nsec;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), t, 0), 0);
}

using testsupport::Names;

// A folder on a second file system, when the machine has one at /dev/shm.
class ShmDir {
 public:
  // mkdtemp fills in the X's of the template in place. On failure, for example when /dev/shm is
  // absent, path_ stays empty, and tests check for that to skip.
  ShmDir() {
    std::string templ = "/dev/shm/tovra-test-XXXXXX";
    if (::mkdtemp(templ.data())) path_ = templ;
  }
  // Removes the whole tree through the error_code overload, so cleanup of a folder that is already
  // gone or half-removed never throws from a destructor.
  ~ShmDir() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  // Empty means no folder was made. The destructor then does nothing.
  std::string path_;
};

// Every failing call in one table: the files it starts from, the call, the
// code it must leave, and what must still be true afterwards.
struct FailureCase {
  // Passed to SCOPED_TRACE, so a failed expectation names the case it came from.
  const char* name;
  // Runs on a fresh, empty TempDir before the call. Cases that need nothing use the no-op lambda.
  std::function<void(const TempDir&)> setup;
  // Must return false. The loop expects every call in the table to fail.
  std::function<bool(const TempDir&)> call;
  // The exact value GetLastError must hold right after the failing call.
  uint32_t code;
  // Checks afterwards, usually that source and destination bytes and the folder listing are
  // unchanged.
  std::function<void(const TempDir&)> after;
};

// Each row runs in its own TempDir, so files left by one case cannot make another pass or fail.
TEST(FileOpsFailures, EachFailingCallLeavesItsCodeAndTheFilesIntact) {
  // Shared no-op used both as setup and as the after-check.
  const auto none = [](const TempDir&) {};
  const FailureCase cases[] = {
      {"copy of a missing file", none,
       [](const TempDir& d) { return CopyFile(d / "nothing.jpg", d / "b.jpg", false); }, 2,
       [](const TempDir& d) { EXPECT_FALSE(Exists(d / "b.jpg")); }},
      {"copy from a missing folder", none,
       [](const TempDir& d) { return CopyFile(d / "no/a.jpg", d / "b.jpg", false); }, 3, none},
      {"copy into a missing folder", [](const TempDir& d) { d.Write("a.jpg", "AAAA"); },
       [](const TempDir& d) { return CopyFile(d / "a.jpg", d / "no/a.jpg", false); }, 3,
       [](const TempDir& d) { EXPECT_EQ(Names(d.path()), std::set<std::string>{"a.jpg"}); }},
      {"copy onto a read-only file",
       [](const TempDir& d) {
         // Write returns the path it created. The destination b.jpg is then made 0444 so the copy
         // has to be refused rather than overwrite it.
         d.Write("a.jpg", "new");
         ::chmod(d.Write("b.jpg", "old").c_str(), 0444);
       },
       [](const TempDir& d) { return CopyFile(d / "a.jpg", d / "b.jpg", false); }, 5,
       [](const TempDir& d) {
         // The old bytes survive, and the listing shows no temporary file left beside the
         // destination.
         EXPECT_EQ(ReadFile(d / "b.jpg"), "old");
         EXPECT_EQ(Names(d.path()), (std::set<std::string>{"a.jpg", "b.jpg"}));
       }},
      {"copy onto itself", [](const TempDir& d) { d.Write("a.jpg", "precious bytes"); },
       [](const TempDir& d) { return CopyFile(d / "a.jpg", d / "a.jpg", false); }, 32,
       [](const TempDir& d) {
         // Copying a file onto itself must not truncate it first. The content has to come through
         // unchanged, and no extra name may appear.
         EXPECT_EQ(ReadFile(d / "a.jpg"), "precious bytes");
         EXPECT_EQ(Names(d.path()), std::set<std::string>{"a.jpg"});
       }},
      {"copy onto itself by another spelling", [](const TempDir& d) { d.Write("a.jpg", "precious"); },
       [](const TempDir& d) { return CopyFile(d / "a.jpg", d.path() + "/./a.jpg", false); }, 32,
       [](const TempDir& d) { EXPECT_EQ(ReadFile(d / "a.jpg"), "precious"); }},
      {"copy onto a second name of the same file",
       [](const TempDir& d) { ::link(d.Write("a.jpg", "shared").c_str(), (d / "b.jpg").c_str()); },
       [](const TempDir& d) { return CopyFile(d / "a.jpg", d / "b.jpg", false); }, 32,
       [](const TempDir& d) { EXPECT_EQ(ReadFile(d / "b.jpg"), "shared"); }},
      {"copy that must not replace",
       [](const TempDir& d) {
         // With the no-replace flag set to true, the existing b.jpg must block the copy.
         d.Write("a.jpg", "new");
         d.Write("b.jpg", "old");
       },
       [](const TempDir& d) { return CopyFile(d / "a.jpg", d / "b.jpg", true); }, 80,
       [](const TempDir& d) { EXPECT_EQ(ReadFile(d / "b.jpg"), "old"); }},
      {"copy onto a folder",
       [](const TempDir& d) {
         // The destination name exists as a folder, so there is no file to replace.
         d.Write("a.jpg", "new");
         d.MakeDir("b.jpg");
       },
       [](const TempDir& d) { return CopyFile(d / "a.jpg", d / "b.jpg", false); }, 5, none},
      {"copy of a folder", [](const TempDir& d) { d.MakeDir("sub"); },
       [](const TempDir& d) { return CopyFile(d / "sub", d / "b", false); }, 5,
       [](const TempDir& d) { EXPECT_FALSE(Exists(d / "b")); }},
      {"move onto an existing file",
       [](const TempDir& d) {
         // Both files exist. MoveFile must refuse to replace b.jpg, unlike plain rename(2), which
         // would.
         d.Write("a.jpg", "first");
         d.Write("b.jpg", "second");
       },
       [](const TempDir& d) { return MoveFile(d / "a.jpg", d / "b.jpg"); }, 183,
       [](const TempDir& d) {
         // Both files keep their own content, so neither was lost or swapped.
         EXPECT_EQ(ReadFile(d / "a.jpg"), "first");
         EXPECT_EQ(ReadFile(d / "b.jpg"), "second");
       }},
      {"move onto a second name of the same file",
       [](const TempDir& d) { ::link(d.Write("a.jpg", "shared").c_str(), (d / "b.jpg").c_str()); },
       [](const TempDir& d) { return MoveFile(d / "a.jpg", d / "b.jpg"); }, 183,
       [](const TempDir& d) {
         // a.jpg and b.jpg are hard links to one file. The move is refused, and both names must
         // still exist afterwards.
         EXPECT_TRUE(Exists(d / "a.jpg"));
         EXPECT_TRUE(Exists(d / "b.jpg"));
       }},
      {"move of a folder onto an empty folder",
       [](const TempDir& d) {
         // x holds a file and y is an empty folder. rename(2) would replace an empty folder, but
         // MoveFile must not.
         d.Write("x/inside.jpg", "in x");
         d.MakeDir("y");
       },
       [](const TempDir& d) { return MoveFile(d / "x", d / "y"); }, 183,
       [](const TempDir& d) {
         // The source folder and its file stay in place, and y is still a folder.
         EXPECT_EQ(ReadFile(d / "x/inside.jpg"), "in x");
         EXPECT_TRUE(std::filesystem::is_directory(d / "y"));
       }},
      {"move of a missing file", none, [](const TempDir& d) { return MoveFile(d / "a.jpg", d / "b.jpg"); }, 2,
       none},
      {"move into a missing folder", [](const TempDir& d) { d.Write("a.jpg", "A"); },
       [](const TempDir& d) { return MoveFile(d / "a.jpg", d / "no/a.jpg"); }, 3,
       [](const TempDir& d) { EXPECT_EQ(ReadFile(d / "a.jpg"), "A"); }},
      {"delete of a read-only file", [](const TempDir& d) { ::chmod(d.Write("a.jpg", "keep").c_str(), 0444); },
       [](const TempDir& d) { return DeleteFile(d / "a.jpg"); }, 5,
       [](const TempDir& d) { EXPECT_EQ(ReadFile(d / "a.jpg"), "keep"); }},
      {"delete of a folder", [](const TempDir& d) { d.MakeDir("sub"); },
       [](const TempDir& d) { return DeleteFile(d / "sub"); }, 5,
       [](const TempDir& d) { EXPECT_TRUE(std::filesystem::is_directory(d / "sub")); }},
      {"delete of a missing file", none, [](const TempDir& d) { return DeleteFile(d / "a.jpg"); }, 2, none},
      {"delete in a missing folder", none, [](const TempDir& d) { return DeleteFile(d / "no/a.jpg"); }, 3,
       none},
      {"new folder over a folder", [](const TempDir& d) { d.MakeDir("sub"); },
       [](const TempDir& d) { return CreateDirectory(d / "sub"); }, 183, none},
      {"new folder over a file", [](const TempDir& d) { d.Write("sub", "file"); },
       [](const TempDir& d) { return CreateDirectory(d / "sub"); }, 183,
       [](const TempDir& d) { EXPECT_EQ(ReadFile(d / "sub"), "file"); }},
      {"new folder in a missing folder", none, [](const TempDir& d) { return CreateDirectory(d / "no/sub"); }, 3,
       [](const TempDir& d) { EXPECT_FALSE(Exists(d / "no")); }},
      {"touch of a missing file", none, [](const TempDir& d) { return TouchFileTime(d / "a.jpg", 1000000); }, 2,
       [](const TempDir& d) { EXPECT_FALSE(Exists(d / "a.jpg")); }},
      {"writing over a read-only file", [](const TempDir& d) { ::chmod(d.Write("a.jpg", "old").c_str(), 0444); },
       [](const TempDir& d) { return WriteWholeFile(d / "a.jpg", "new"); }, 5,
       [](const TempDir& d) {
         // A refused write leaves the old content and no temporary file beside it.
         EXPECT_EQ(ReadFile(d / "a.jpg"), "old");
         EXPECT_EQ(Names(d.path()), std::set<std::string>{"a.jpg"});
       }},
      {"writing into a missing folder", none, [](const TempDir& d) { return WriteWholeFile(d / "no/a.jpg", "x"); },
       3, none},
      {"empty path", none, [](const TempDir&) { return DeleteFile(""); }, 161, none},
      {"path with a NUL byte", [](const TempDir& d) { d.Write("a", "kept"); },
       [](const TempDir& d) { return DeleteFile(d / std::string("a\0b", 3)); }, 123,
       [](const TempDir& d) { EXPECT_EQ(ReadFile(d / "a"), "kept"); }},
  };
  // Each case runs its setup, the call and its checks in a fresh TempDir.
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.setup(dir);
    // Clearing the code first ensures that the value compared below was set by this call and not
    // left over from an earlier one.
    SetLastError(0);
    EXPECT_FALSE(c.call(dir));
    EXPECT_EQ(GetLastError(), c.code);
    c.after(dir);
  }
}

// The destination starts longer than the source, so any leftover tail bytes of the old file would
// show in the exact comparison.
TEST(CopyFileTest, ReplacesAnExistingFileAndLeavesNoTemporaryFile) {
  TempDir dir;
  dir.Write("a.jpg", "new content");
  dir.Write("b.jpg", "old content that was longer");
  // Setting 99 before a call that succeeds shows that success resets the code to 0 rather than
  // leaving it as it was.
  SetLastError(99);
  ASSERT_TRUE(CopyFile(dir / "a.jpg", dir / "b.jpg", false));
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(ReadFile(dir / "b.jpg"), "new content");
  EXPECT_EQ(ReadFile(dir / "a.jpg"), "new content");
  // Only the two names remain, so any temporary file used during the replace is gone.
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"a.jpg", "b.jpg"}));
}

// Copies a 300003-byte file into a subfolder with replacing forbidden. Mode 0640 and the
// modification time, down to the nanoseconds, must carry over.
TEST(CopyFileTest, KeepsPermissionBitsAndTimes) {
  TempDir dir;
  const std::string src = dir.Write("a.jpg", std::string(300000, 'x') + "end");
  ASSERT_EQ(::chmod(src.c_str(), 0640), 0);
  SetTimes(src, 1100000000, 1200000000, 123456789);
  dir.MakeDir("out");
  ASSERT_TRUE(CopyFile(src, dir / "out/a.jpg", true));
  const struct stat st = StatOf(dir / "out/a.jpg");
  // The mask 07777 also covers the setuid, setgid and sticky bits, so no extra bit may appear on
  // the copy.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
  EXPECT_EQ(ReadFile(dir / "out/a.jpg"), ReadFile(src));
}

// The copy keeps 0444. A later copy onto it is then refused with kErrorAccessDenied, and the first
// content remains.
TEST(CopyFileTest, ACopyOfAReadOnlyFileIsReadOnlyAndCannotBeCopiedOver) {
  TempDir dir;
  const std::string src = dir.Write("a.jpg", "data");
  ASSERT_EQ(::chmod(src.c_str(), 0444), 0);
  ASSERT_TRUE(CopyFile(src, dir / "b.jpg", false));
  EXPECT_EQ(StatOf(dir / "b.jpg").st_mode & 0777, 0444u);
  dir.Write("c.jpg", "other");
  EXPECT_FALSE(CopyFile(dir / "c.jpg", dir / "b.jpg", false));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  EXPECT_EQ(ReadFile(dir / "b.jpg"), "data");
}

// A write that fails half-way (file size limit) must leave the old
// destination and no partial file.
TEST(CopyFileTest, AFailedWriteKeepsTheOldDestinationAndLeavesNoPartialFile) {
  // The source is 200000 bytes, well above the 65536-byte size limit set below, so writing it has
  // to fail part-way.
  TempDir dir;
  dir.Write("big.jpg", std::string(200000, 'b'));
  dir.Write("old.jpg", "old destination");
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 65536;
  // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the test
  // process.
  void (*prev)(int) = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // Both calls run while the limit is in force, and each code is read right after its own call.
  const bool copied = CopyFile(dir / "big.jpg", dir / "old.jpg", false);
  const uint32_t copyCode = GetLastError();
  // 100000 bytes also exceeds the 65536 limit, so the whole-file write fails the same way.
  const bool written = WriteWholeFile(dir / "old.jpg", std::string(100000, 'w'));
  const uint32_t writeCode = GetLastError();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, prev);
  // The limit and the signal handler are already restored, so none of the checks or later tests
  // run under the small limit.
  EXPECT_FALSE(copied);
  EXPECT_EQ(copyCode, kErrorFileTooLarge);
  EXPECT_FALSE(written);
  EXPECT_EQ(writeCode, kErrorFileTooLarge);
  // The destination still has its old bytes, and no partial file remains beside it.
  EXPECT_EQ(ReadFile(dir / "old.jpg"), "old destination");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"big.jpg", "old.jpg"}));
}

// Three self-moves: the same path, the same file spelled through sub/.., and a folder onto itself.
// Each must return true with code 0 and change nothing.
TEST(MoveFileTest, APathMovedOntoItselfSucceedsUnchanged) {
  TempDir dir;
  dir.Write("a.jpg", "same");
  dir.Write("sub/b.jpg", "in sub");
  SetTimes(dir / "a.jpg", 1000000000, 1000000000);
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {dir / "a.jpg", dir / "a.jpg"}, {dir / "a.jpg", dir.path() + "/sub/../a.jpg"}, {dir / "sub", dir / "sub"}}) {
    SCOPED_TRACE(from + " -> " + to);
    SetLastError(99);
    EXPECT_TRUE(MoveFile(from, to));
    EXPECT_EQ(GetLastError(), 0u);
  }
  EXPECT_EQ(ReadFile(dir / "a.jpg"), "same");
  // The modification time is still 1000000000, so the file was not rewritten by a copy-and-delete.
  EXPECT_EQ(StatOf(dir / "a.jpg").st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(ReadFile(dir / "sub/b.jpg"), "in sub");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"a.jpg", "sub"}));
}

// Within one file system, a plain file, a 0444 file and a whole folder all move. The read-only
// file keeps its mode.
TEST(MoveFileTest, MovesFilesReadOnlyFilesAndFoldersWithinOneFileSystem) {
  TempDir dir;
  dir.Write("a.jpg", "plain");
  ::chmod(dir.Write("ro.jpg", "read-only").c_str(), 0444);
  dir.Write("folder/inner.jpg", "inner");
  dir.MakeDir("dest");
  EXPECT_TRUE(MoveFile(dir / "a.jpg", dir / "dest/a.jpg"));
  EXPECT_TRUE(MoveFile(dir / "ro.jpg", dir / "dest/renamed.jpg"));
  EXPECT_TRUE(MoveFile(dir / "folder", dir / "dest/folder2"));
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"dest"});
  EXPECT_EQ(ReadFile(dir / "dest/a.jpg"), "plain");
  EXPECT_EQ(ReadFile(dir / "dest/renamed.jpg"), "read-only");
  EXPECT_EQ(StatOf(dir / "dest/renamed.jpg").st_mode & 0777, 0444u);
  EXPECT_EQ(ReadFile(dir / "dest/folder2/inner.jpg"), "inner");
}

// Needs /dev/shm on a different device from the TempDir. It skips when /dev/shm is missing or
// shares the TempDir's st_dev.
TEST(MoveFileTest, AcrossFileSystemsAFileIsCopiedThenRemovedAndAFolderRefused) {
  TempDir dir;
  ShmDir shm;
  if (shm.path().empty()) GTEST_SKIP() << "no /dev/shm";
  if (StatOf(dir.path()).st_dev == StatOf(shm.path()).st_dev) GTEST_SKIP() << "/dev/shm is on the same file system";

  // 70004 bytes with mode 0604 and modification time 1111111111, all checked on the copy in
  // /dev/shm.
  const std::string src = dir.Write("a.jpg", std::string(70000, 'q') + "tail");
  ::chmod(src.c_str(), 0604);
  SetTimes(src, 1000000000, 1111111111);
  const std::string dst = shm.path() + "/a.jpg";
  ASSERT_TRUE(MoveFile(src, dst));
  // A successful cross-device move removes the source. The listing on the other side holds only
  // the final name, with no temporary file.
  EXPECT_FALSE(Exists(src));
  EXPECT_EQ(ReadFile(dst), std::string(70000, 'q') + "tail");
  EXPECT_EQ(StatOf(dst).st_mode & 0777, 0604u);
  EXPECT_EQ(StatOf(dst).st_mtim.tv_sec, 1111111111);
  EXPECT_EQ(Names(shm.path()), std::set<std::string>{"a.jpg"});

  // Never over an existing file on the other side either.
  const std::string other = dir.Write("b.jpg", "bbb");
  ::rename(dst.c_str(), (shm.path() + "/b.jpg").c_str());
  // The earlier copy was renamed to b.jpg inside /dev/shm, so this move meets an existing file on
  // the other device and must fail with kErrorAlreadyExists.
  EXPECT_FALSE(MoveFile(other, shm.path() + "/b.jpg"));
  EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
  EXPECT_EQ(ReadFile(other), "bbb");
  EXPECT_EQ(ReadFile(shm.path() + "/b.jpg"), std::string(70000, 'q') + "tail");

  dir.Write("folder/inner.jpg", "inner");
  // A folder cannot go across devices. The move fails with kErrorNotSameDevice, the source stays,
  // and no partial folder is created.
  EXPECT_FALSE(MoveFile(dir / "folder", shm.path() + "/folder"));
  EXPECT_EQ(GetLastError(), kErrorNotSameDevice);
  EXPECT_EQ(ReadFile(dir / "folder/inner.jpg"), "inner");
  EXPECT_FALSE(Exists(shm.path() + "/folder"));
}

// File systems that refuse the no-replace rename (level 1) or hard links as
// well (level 2) must keep the same promises.
TEST(MoveFileTest, TheFallbacksNeverReplaceEither) {
  // Its destructor puts the fallback level back to 0 however the test ends, so later tests run
  // with the normal path.
  struct Reset {
    ~Reset() { internal::SetNoReplaceFallbackForTesting(0); }
  } reset;
  // Level 1 and level 2 each rerun the same promises in a fresh TempDir.
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    internal::SetNoReplaceFallbackForTesting(level);
    TempDir dir;
    dir.Write("a.jpg", "first");
    dir.Write("b.jpg", "second");
    dir.Write("x/inner.jpg", "inner");
    dir.MakeDir("empty");

    EXPECT_FALSE(MoveFile(dir / "a.jpg", dir / "b.jpg"));
    EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
    EXPECT_FALSE(MoveFile(dir / "x", dir / "empty"));
    EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
    // Under the fallbacks, the no-replace copy reports kErrorFileExists, while MoveFile reports
    // kErrorAlreadyExists for the same situation.
    EXPECT_FALSE(CopyFile(dir / "a.jpg", dir / "b.jpg", true));
    EXPECT_EQ(GetLastError(), kErrorFileExists);
    // Moving a file onto its own name still succeeds under the fallbacks.
    EXPECT_TRUE(MoveFile(dir / "a.jpg", dir / "a.jpg"));
    EXPECT_EQ(ReadFile(dir / "a.jpg"), "first");
    EXPECT_EQ(ReadFile(dir / "b.jpg"), "second");
    EXPECT_EQ(ReadFile(dir / "x/inner.jpg"), "inner");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "empty"));

    // Moves to free names still work with the fallback active, for both a file and a folder, as
    // does a no-replace copy to a free name.
    EXPECT_TRUE(MoveFile(dir / "a.jpg", dir / "c.jpg"));
    EXPECT_TRUE(MoveFile(dir / "x", dir / "y"));
    EXPECT_TRUE(CopyFile(dir / "b.jpg", dir / "d.jpg", true));
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"b.jpg", "c.jpg", "d.jpg", "empty", "y"}));
    EXPECT_EQ(ReadFile(dir / "c.jpg"), "first");
    EXPECT_EQ(ReadFile(dir / "d.jpg"), "second");
    EXPECT_EQ(ReadFile(dir / "y/inner.jpg"), "inner");

    // Runs only where /dev/shm could be created. The file must reach the other side and vanish
    // from the TempDir.
    ShmDir shm;
    if (!shm.path().empty()) {
      EXPECT_TRUE(MoveFile(dir / "c.jpg", shm.path() + "/c.jpg"));
      EXPECT_EQ(ReadFile(shm.path() + "/c.jpg"), "first");
      EXPECT_FALSE(Exists(dir / "c.jpg"));
    }
  }
}

// Removing a file takes no write permission on the file under POSIX, so the first refusal comes
// from DeleteFile's own rule. After SetArchiveOnly gives the owner write again, the delete
// succeeds.
TEST(DeleteFileTest, DeletesAfterReadOnlyIsCleared) {
  TempDir dir;
  const std::string path = dir.Write("a.jpg", "x");
  ::chmod(path.c_str(), 0444);
  EXPECT_FALSE(DeleteFile(path));
  ASSERT_TRUE(SetArchiveOnly(path));
  EXPECT_NE(StatOf(path).st_mode & S_IWUSR, 0u);
  EXPECT_TRUE(DeleteFile(path));
  EXPECT_FALSE(Exists(path));
}

// Deleting a symlink removes only the link. A dangling link, whose target "gone" never existed,
// can be deleted as well.
TEST(DeleteFileTest, RemovesALinkNotWhatItPointsAt) {
  TempDir dir;
  const std::string target = dir.Write("a.jpg", "target");
  ASSERT_EQ(::symlink(target.c_str(), (dir / "link.jpg").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "gone").c_str(), (dir / "dead.jpg").c_str()), 0);
  EXPECT_TRUE(DeleteFile(dir / "link.jpg"));
  EXPECT_TRUE(DeleteFile(dir / "dead.jpg"));
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"a.jpg"});
}

// SetArchiveOnly on the link must leave the target's 0444 mode alone. After the link is removed,
// the target is still refused with kErrorAccessDenied.
TEST(DeleteFileTest, ALinkToAReadOnlyFileGoesAndTheFileStaysReadOnly) {
  TempDir dir;
  const std::string target = dir.Write("a.jpg", "target");
  ::chmod(target.c_str(), 0444);
  const std::string link = dir / "link.jpg";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  // The clearing that comes before a delete must not reach through the link.
  ASSERT_TRUE(SetArchiveOnly(link));
  EXPECT_EQ(StatOf(target).st_mode & 07777, 0444u);
  EXPECT_TRUE(DeleteFile(link));
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"a.jpg"});
  EXPECT_EQ(StatOf(target).st_mode & 07777, 0444u);
  EXPECT_FALSE(DeleteFile(target));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
}

TEST(CreateDirectoryTest, CreatesAFolder) {
  TempDir dir;
  ASSERT_TRUE(CreateDirectory(dir / "new"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "new"));
}

// True only for a regular file. A folder gives false, and a missing name also sets
// kErrorFileNotFound.
TEST(FileExistsTest, AnswersForFilesOnly) {
  TempDir dir;
  dir.Write("a.jpg", "x");
  dir.MakeDir("sub");
  EXPECT_TRUE(FileExists(dir / "a.jpg"));
  EXPECT_FALSE(FileExists(dir / "sub"));
  EXPECT_FALSE(FileExists(dir / "b.jpg"));
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

// Both times take the given value. On a 0444 file the call is refused with kErrorAccessDenied and
// both earlier times stay. The file's owner could still set times under POSIX, so this refusal is
// TouchFileTime's own rule.
TEST(TouchFileTimeTest, SetsBothTimesButNotOnAReadOnlyFile) {
  TempDir dir;
  const std::string path = dir.Write("a.jpg", "x");
  ASSERT_TRUE(TouchFileTime(path, 1234567890));
  EXPECT_EQ(StatOf(path).st_mtim.tv_sec, 1234567890);
  EXPECT_EQ(StatOf(path).st_atim.tv_sec, 1234567890);

  const std::string ro = dir.Write("ro.jpg", "y");
  SetTimes(ro, 1000000000, 1000000001);
  ::chmod(ro.c_str(), 0444);
  EXPECT_FALSE(TouchFileTime(ro, 1234567890));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  EXPECT_EQ(StatOf(ro).st_mtim.tv_sec, 1000000001);
  EXPECT_EQ(StatOf(ro).st_atim.tv_sec, 1000000000);
}

// The first content is 10 bytes with CR, LF and an embedded NUL, given an explicit length so the
// NUL is kept. A rewrite keeps the 0604 mode, and an empty write leaves an empty file.
TEST(WriteWholeFileTest, CreatesAndReplacesKeepingTheModeOfTheOldFile) {
  TempDir dir;
  const std::string path = dir / "out.html";
  ASSERT_TRUE(WriteWholeFile(path, std::string("line\r\n\0end", 10)));
  EXPECT_EQ(ReadFile(path), std::string("line\r\n\0end", 10));
  ::chmod(path.c_str(), 0604);
  ASSERT_TRUE(WriteWholeFile(path, "second"));
  EXPECT_EQ(ReadFile(path), "second");
  EXPECT_EQ(StatOf(path).st_mode & 0777, 0604u);
  ASSERT_TRUE(WriteWholeFile(path, ""));
  EXPECT_EQ(ReadFile(path), "");
  // After three writes only out.html exists, so no temporary file is left behind.
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"out.html"});
  dir.MakeDir("sub");
  // A folder's name is refused with kErrorAccessDenied.
  EXPECT_FALSE(WriteWholeFile(dir / "sub", "x"));
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
}

}  // namespace
