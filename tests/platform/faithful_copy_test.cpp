// Moves across file systems keep what the file is; copies and saves leave
// no temporary litter, even when killed half-way, and fit long names.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/file_ops.h"
#include "platform/fs_internal.h"
#include "platform/last_error.h"
#include "platform/temp_output.h"
#include "support/temp_dir.h"

namespace {

using namespace platform;
using testsupport::ReadFile;
using testsupport::TempDir;

using testsupport::Names;

// Uses lstat, so a link is reported as itself and not as its target. If the call fails, the test
// records a failure and the struct comes back zeroed.
struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

std::string Xattr(const std::string& path, const char* name) {
  char value[256];
  const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? std::string("<none>") : std::string(value, static_cast<size_t>(n));
}

// A folder on another file system than /tmp: /dev/shm when it is one.
class OtherFsDir {
 public:
  // path_ stays empty when either folder cannot be stat'd or both are on the same device. Tests
  // check for that and skip. mkdtemp fills in the XXXXXX part.
  OtherFsDir() {
    struct stat tmp {}, shm {};
    if (::stat("/tmp", &tmp) != 0 || ::stat("/dev/shm", &shm) != 0 || tmp.st_dev == shm.st_dev) return;
    char name[] = "/dev/shm/tovra-test-XXXXXX";
    if (::mkdtemp(name)) path_ = name;
  }
  // Removes the whole tree, including whatever files the test moved there.
  ~OtherFsDir() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Runs the test body once with unnamed temporary files and once as on a
// file system without them.
class BothTempRoads : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { internal::SetNamedTempForTesting(GetParam()); }
  void TearDown() override { internal::SetNamedTempForTesting(false); }
};

INSTANTIATE_TEST_SUITE_P(Roads, BothTempRoads, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "NamedTemp" : "UnnamedTemp"; });

// The modes cover setuid, setgid and sticky, alone and combined. As root, the owner is set to
// 1234:5678 so that keeping it is visible. Otherwise the test's own ids are used, since only root
// may give files away.
TEST(FaithfulMove, AcrossFileSystemsEveryModeBitOwnerTimesAndAttributesStay) {
  TempDir dir;
  OtherFsDir other;
  if (other.path().empty()) GTEST_SKIP() << "/dev/shm is not another file system here";
  const bool root = ::geteuid() == 0;
  const mode_t modes[] = {04755, 02750, 01777, 07644, 06711, 0444, 0600};
  int n = 0;
  for (const mode_t mode : modes) {
    SCOPED_TRACE(mode);
    const std::string name = "f" + std::to_string(n++) + ".jpg";
    const std::string src = dir.Write(name, "content " + name);
    ASSERT_EQ(::setxattr(src.c_str(), "user.comment", "kept", 4, 0), 0);
    ASSERT_EQ(::setxattr(src.c_str(), "user.empty", "", 0, 0), 0);
    const uid_t uid = root ? 1234 : ::geteuid();
    const gid_t gid = root ? 5678 : ::getegid();
    ASSERT_EQ(::chown(src.c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(src.c_str(), mode), 0);  // after chown, which clears setuid
    // utimensat takes the access time first and the modification time second: access is 1000000000
    // s plus 5 ns, modification is 1100000000 s plus 7 ns.
    const struct timespec times[2] = {{1000000000, 5}, {1100000000, 7}};
    ASSERT_EQ(::utimensat(AT_FDCWD, src.c_str(), times, 0), 0);

    const std::string dst = other / name;
    ASSERT_TRUE(MoveFile(src, dst)) << GetLastError();
    EXPECT_FALSE(testsupport::Exists(src));
    const struct stat st = StatOf(dst);  // before reading touches the access time
    EXPECT_EQ(ReadFile(dst), "content " + name);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(st.st_uid, uid);
    EXPECT_EQ(st.st_gid, gid);
    EXPECT_EQ(st.st_mtim.tv_sec, 1100000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 7);
    // Only the seconds of the access time are compared. The modification time is also checked to
    // the nanosecond.
    EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
    EXPECT_EQ(Xattr(dst, "user.comment"), "kept");
    EXPECT_EQ(Xattr(dst, "user.empty"), "");
  }
  // Nothing but the moved files, in both folders.
  EXPECT_TRUE(Names(dir.path()).empty());
  EXPECT_EQ(Names(other.path()).size(), std::size(modes));
}

// The link must arrive as a link that holds the same absolute target text. The target keeps mode
// 0444, so the move did not act through the link.
TEST(FaithfulMove, ALinkMovedAcrossFileSystemsStaysALinkToTheSameTarget) {
  TempDir dir;
  OtherFsDir other;
  if (other.path().empty()) GTEST_SKIP() << "/dev/shm is not another file system here";
  const std::string target = dir.Write("t.jpg", "T");
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  ASSERT_EQ(::symlink(target.c_str(), (dir / "l.jpg").c_str()), 0);
  ASSERT_TRUE(MoveFile(dir / "l.jpg", other / "l.jpg"));
  EXPECT_TRUE(S_ISLNK(StatOf(other / "l.jpg").st_mode));
  EXPECT_EQ(std::filesystem::read_symlink(other / "l.jpg").string(), target);
  EXPECT_EQ(StatOf(target).st_mode & 07777, 0444u);
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"t.jpg"});
}

// The third argument of CopyFile set to true refuses an existing destination and sets
// kErrorFileExists. With false, the destination is replaced. WriteWholeFile must keep the setuid
// mode 04640 of the page it replaces.
TEST_P(BothTempRoads, CopiesAndSavesLeaveOnlyTheirResult) {
  TempDir dir;
  const std::string src = dir.Write("src/a.jpg", "new");
  const std::string out = dir.MakeDir("out");
  // New name, replaced file, refused replacement, whole-file save.
  ASSERT_TRUE(CopyFile(src, out + "/a.jpg", true));
  const std::string old = out + "/b.jpg";
  { std::ofstream(old) << "old"; }
  ASSERT_EQ(::chmod(old.c_str(), 02640), 0);
  ASSERT_TRUE(CopyFile(src, old, false));
  EXPECT_EQ(ReadFile(old), "new");
  EXPECT_FALSE(CopyFile(src, out + "/a.jpg", true));
  EXPECT_EQ(GetLastError(), kErrorFileExists);
  const std::string page = out + "/page.html";
  { std::ofstream(page) << "old page"; }
  ASSERT_EQ(::chmod(page.c_str(), 04640), 0);
  ASSERT_TRUE(WriteWholeFile(page, "new page"));
  EXPECT_EQ(ReadFile(page), "new page");
  EXPECT_EQ(StatOf(page).st_mode & 07777, 04640u);
  EXPECT_EQ(Names(out), (std::set<std::string>{"a.jpg", "b.jpg", "page.html"}));
}

// Lengths of 244, 250 and 255 bytes cover names that leave little or no room under the 255-byte
// limit for anything longer. Every copy and save must still finish and leave only the one name in
// its folder.
TEST_P(BothTempRoads, NamesOfUpTo255BytesCanBeWritten) {
  TempDir dir;
  const std::string src = dir.Write("a.jpg", "A");
  for (const size_t length : {244u, 250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'n') + ".jpg";
    const std::string dst = dir.MakeDir("out" + std::to_string(length)) + "/" + name;
    ASSERT_TRUE(CopyFile(src, dst, false)) << GetLastError();
    // Copying again onto the name that already exists has to replace it and not fail.
    ASSERT_TRUE(CopyFile(src, dst, false)) << GetLastError();  // over itself by name
    ASSERT_TRUE(WriteWholeFile(dst, "B")) << GetLastError();
    EXPECT_EQ(ReadFile(dst), "B");
    EXPECT_EQ(Names(dir / ("out" + std::to_string(length))), std::set<std::string>{name});
  }
}

// Each pass sets its own temp mode and puts it back to false at the end. unnamed() must be true
// only when named temporaries are off.
TEST(TempOutput, AnUncommittedFileLeavesNothing) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named);
    internal::SetNamedTempForTesting(named);
    TempDir dir;
    {
      TempOutput tmp(dir / "x.jpg");
      ASSERT_TRUE(tmp.ok());
      EXPECT_EQ(tmp.unnamed(), !named);
      ASSERT_EQ(::write(tmp.fd(), "abc", 3), 3);
    }
    EXPECT_TRUE(Names(dir.path()).empty());
    // A commit that cannot take its name leaves nothing either.
    dir.Write("taken.jpg", "T");
    {
      TempOutput tmp(dir / "taken.jpg");
      ASSERT_TRUE(tmp.ok());
      // Commit(false) refuses an existing name and returns EEXIST. taken.jpg keeps its content
      // "T", and no temporary file is left beside it.
      EXPECT_EQ(tmp.Commit(false), EEXIST);
    }
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"taken.jpg"});
    EXPECT_EQ(ReadFile(dir / "taken.jpg"), "T");
    internal::SetNamedTempForTesting(false);
  }
}

// Whether the child holds an unnamed file open in folder, that is: it is
// in the middle of writing the copy.
bool WritingInto(pid_t child, const std::string& folder) {
  const std::string fds = "/proc/" + std::to_string(child) + "/fd";
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(fds, ec)) {
    std::error_code lec;
    const std::string target = std::filesystem::read_symlink(e.path(), lec).string();
    if (!lec && target.rfind(folder + "/", 0) == 0 && target.find("(deleted)") != std::string::npos) return true;
  }
  return false;
}

// The source is 96 blocks of 1 MiB. A forked child copies it over "old" again and again, until it
// is killed at a moment when it holds an unnamed output file open. The test makes up to 20
// attempts, and each polls up to 200000 times.
TEST(KilledCopy, LeavesTheOldFileAndNoLitter) {
  TempDir dir;
  const std::string src = dir / "big.bmp";
  {
    std::ofstream out(src, std::ios::binary);
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 96; ++i) out << block;
  }
  const std::string out = dir.MakeDir("out");
  const std::string dst = out + "/big.bmp";
  { std::ofstream(dst) << "old"; }
  bool caught = false;
  for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves this loop, so it never returns into the test framework. Only
      // SIGKILL ends it.
      for (;;) CopyFile(src, dst, false);  // until killed
    }
    for (int polls = 0; polls < 200000 && !caught; ++polls) caught = WritingInto(child, out);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Names(out), std::set<std::string>{"big.bmp"});
    const auto size = std::filesystem::file_size(dst);
    // Whenever the kill lands, the destination must be either the old 3 bytes or the whole copy,
    // 96 << 20 = 100663296 bytes. It may never be partial.
    EXPECT_TRUE(size == 3 || size == 96u << 20) << size;
  }
  // If no attempt catches the copy half-way, the kill was never tested during a write, and this
  // check fails.
  EXPECT_TRUE(caught) << "the copy was never seen half-way";
}

}  // namespace
