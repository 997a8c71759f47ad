// Folder listing on a real folder with every kind of entry.
#include "platform/dir_search.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "platform/last_error.h"
#include "support/temp_dir.h"

namespace {

using namespace platform;
using testsupport::TempDir;

// Keys the entries by name so that expectations do not depend on listing order. A name listed
// twice fails the test; emplace keeps the first entry.
std::map<std::string, FindEntry> ByName(const std::vector<FindEntry>& entries) {
  std::map<std::string, FindEntry> m;
  for (const FindEntry& e : entries) EXPECT_TRUE(m.emplace(e.name, e).second) << "twice: " << e.name;
  return m;
}

// The folder holds plain, dot-prefixed and read-only files, two folders, and links to a file, to
// nothing and to a folder. It also holds a sparse file larger than 4 GiB.
TEST(FindFilesTest, ListsEveryEntryWithItsAttributes) {
  TempDir dir;
  dir.Write("a.jpg", "12345");
  dir.Write(".hidden.png", "123");
  ::chmod(dir.Write("ro.bmp", "1234567").c_str(), 0444);
  dir.MakeDir("sub");
  dir.MakeDir(".hiddendir");
  ASSERT_EQ(::symlink((dir / "a.jpg").c_str(), (dir / "link.jpg").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "gone.jpg").c_str(), (dir / "dead.jpg").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "sub").c_str(), (dir / "sublink").c_str()), 0);
  // 4 GiB + 123 bytes, sparse: its size reads as the low 32 bits.
  const int fd = ::open((dir / "big.bin").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // ftruncate can fail where sparse files of that size are not possible. The size check on big.bin
  // only runs when it succeeded.
  const bool sparse = ::ftruncate(fd, (off_t{1} << 32) + 123) == 0;
  ::close(fd);

  std::vector<FindEntry> out;
  ASSERT_TRUE(FindFiles(dir.path(), out));
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[0].name, ".");
  EXPECT_EQ(out[1].name, "..");
  // "." and ".." start with a dot but must still be reported as folders and not as hidden.
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(out[i].directory);
    EXPECT_FALSE(out[i].hidden);
  }

  struct Expect {
    const char* name;
    uint32_t size;
    bool directory, hidden, readOnly;
  };
  // link.jpg reports its target's size of 5 and sublink counts as a folder, so links are followed.
  // dead.jpg has no target, so it gets size 0 and is not a folder. Folders report size 0.
  const Expect expected[] = {
      {"a.jpg", 5, false, false, false},      {".hidden.png", 3, false, true, false},
      {"ro.bmp", 7, false, false, true},      {"sub", 0, true, false, false},
      {".hiddendir", 0, true, true, false},   {"link.jpg", 5, false, false, false},
      {"dead.jpg", 0, false, false, false},   {"sublink", 0, true, false, false},
  };
  auto found = ByName(out);
  // The 8 expected names, plus ".", ".." and big.bin, make 11 entries. No other entry may appear.
  EXPECT_EQ(found.size(), std::size(expected) + 3);  // ".", "..", big.bin
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.name);
    auto it = found.find(e.name);
    ASSERT_NE(it, found.end());
    EXPECT_EQ(it->second.size, e.size);
    EXPECT_EQ(it->second.directory, e.directory);
    EXPECT_EQ(it->second.hidden, e.hidden);
    EXPECT_EQ(it->second.readOnly, e.readOnly);
  }
  if (sparse) {
    // (1 << 32) + 123 keeps only its low 32 bits, which is 123.
    EXPECT_EQ(found["big.bin"].size, 123u);
  }
}

TEST(FindFilesTest, AFolderThatCannotBeSearchedGivesNothing) {
  TempDir dir;
  dir.Write("file.jpg", "x");
  // A missing folder, a missing parent, a file used as a folder and an empty path must each fail,
  // with the error code listed beside it.
  const std::pair<std::string, uint32_t> cases[] = {
      {dir / "missing", kErrorPathNotFound},
      {dir / "missing/deeper", kErrorPathNotFound},
      {dir / "file.jpg", kErrorPathNotFound},
      {"", kErrorBadPathname},
  };
  for (const auto& [folder, code] : cases) {
    SCOPED_TRACE(folder);
    // out starts with 3 entries, so the emptiness check below shows that a failed search clears
    // the vector.
    std::vector<FindEntry> out(3);
    EXPECT_FALSE(FindFiles(folder, out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(GetLastError(), code);
  }
}

TEST(FindFilesTest, AnEmptyFolderHoldsOnlyTheDotEntries) {
  TempDir dir;
  std::vector<FindEntry> out;
  ASSERT_TRUE(FindFiles(dir.path(), out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].name, ".");
  EXPECT_EQ(out[1].name, "..");
}

// FindFile returns the last part of the path as the name. A dangling dot-named link reads as
// hidden, size 0 and not a folder. A missing file in an existing folder gives kErrorFileNotFound,
// and a missing parent folder gives kErrorPathNotFound.
TEST(FindFileTest, LooksUpOnePath) {
  TempDir dir;
  ::chmod(dir.Write("ro.jpg", "abc").c_str(), 0400);
  ASSERT_EQ(::symlink((dir / "gone").c_str(), (dir / ".dead").c_str()), 0);
  FindEntry e{};
  ASSERT_TRUE(FindFile(dir / "ro.jpg", e));
  EXPECT_EQ(e.name, "ro.jpg");
  EXPECT_EQ(e.size, 3u);
  EXPECT_TRUE(e.readOnly);
  EXPECT_FALSE(e.directory);
  ASSERT_TRUE(FindFile(dir / ".dead", e));
  EXPECT_EQ(e.size, 0u);
  EXPECT_TRUE(e.hidden);
  EXPECT_FALSE(e.directory);
  ASSERT_TRUE(FindFile(dir.path(), e));
  EXPECT_TRUE(e.directory);

  EXPECT_FALSE(FindFile(dir / "none.jpg", e));
  EXPECT_EQ(GetLastError(), kErrorFileNotFound);
  EXPECT_FALSE(FindFile(dir / "no/none.jpg", e));
  EXPECT_EQ(GetLastError(), kErrorPathNotFound);
}

// The light folder read used on every repaint must see the same folders and
// files as the full search, links included.
TEST(ForEachNameTest, SameNamesAndFolderFlagsAsTheFullSearch) {
  // The fifo pipe.jpg, the folder sub.jpg and the links all have image extensions. This way, a
  // reader that filters by extension or by file type would still have to agree with FindFiles.
  TempDir dir;
  dir.Write("a.jpg", "12345");
  dir.Write(".hidden.png", "123");
  dir.MakeDir("sub.jpg");
  dir.MakeDir(".hiddendir");
  ASSERT_EQ(::symlink((dir / "a.jpg").c_str(), (dir / "link.jpg").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "gone.jpg").c_str(), (dir / "dead.jpg").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "sub.jpg").c_str(), (dir / "sublink.jpg").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "pipe.jpg").c_str(), 0644), 0);

  std::vector<FindEntry> full;
  ASSERT_TRUE(FindFiles(dir.path(), full));
  std::map<std::string, bool> expected;
  for (const FindEntry& e : full) {
    if (e.name != "." && e.name != "..") expected[e.name] = e.directory;
  }
  std::map<std::string, bool> seen;
  // The error is set to 99 beforehand, so that reading kErrorSuccess afterwards shows ForEachName
  // sets it on success.
  SetLastError(99);
  ASSERT_TRUE(ForEachName(dir.path(), [&](const char* name, bool directory) {
    EXPECT_TRUE(seen.emplace(name, directory).second) << "twice: " << name;
  }));
  EXPECT_EQ(GetLastError(), kErrorSuccess);
  EXPECT_EQ(seen, expected);
  // The 8 names are a.jpg, .hidden.png, sub.jpg, .hiddendir, link.jpg, dead.jpg, sublink.jpg and
  // pipe.jpg.
  EXPECT_EQ(seen.size(), 8u);
  // Links are followed for the folder flag: sublink.jpg reads as a folder, while dead.jpg, whose
  // target is gone, does not.
  EXPECT_TRUE(seen["sublink.jpg"]);
  EXPECT_FALSE(seen["dead.jpg"]);
}

// A missing folder and a plain file both make ForEachName fail. calls must stay 0, so the callback
// never runs on failure.
TEST(ForEachNameTest, MissingFolderFails) {
  TempDir dir;
  int calls = 0;
  EXPECT_FALSE(ForEachName(dir / "none", [&](const char*, bool) { ++calls; }));
  EXPECT_EQ(GetLastError(), kErrorPathNotFound);
  EXPECT_FALSE(ForEachName(dir.Write("f.txt", "x"), [&](const char*, bool) { ++calls; }));
  EXPECT_EQ(calls, 0);
}

}  // namespace
