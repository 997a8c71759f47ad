/*
 * Tests the main window's file list against real temporary folders: the size and line formatters,
 * the extension-filter parser, and Browse, which fills ImageFileList and ImageFileCount, the list
 * box, the count edit and the enabled state of menu items. Tests read those shared globals right
 * after each Browse, since every build replaces them. The repaint check (FolderChanged, FormPaint)
 * must find nothing changed right after a build. It must rebuild after files are added, removed or
 * resized from outside.
 */
#include "browser/file_list.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/tovra1.h"
#include "support/windows_fixture.h"

using testsupport::TempDir;

namespace {

// Reads only the first ImageFileCount slots of the shared table, in list order.
std::vector<std::string> ListedNames() {
  std::vector<std::string> names;
  for (int i = 0; i < ImageFileCount; ++i) names.push_back(ImageFileList[static_cast<size_t>(i)].FileName);
  return names;
}

// FormatByteCount leaves its text in the global ByteCountText; in these cases only the two
// ten-digit sizes gain the " Byte" suffix.
TEST(FormatByteCount, SizeTexts) {
  const struct {
    uint32_t size;
    const char* text;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {7000, "7,000"},
      {1000000, "1,000,000"},
      {16777217, "16,777,217"},
      {1000001, "1,000,001"},
      {1234567890, "1,234,567,890 Byte"},
      {4294967295u, "4,294,967,295 Byte"},
  };
  for (const auto& c : cases) {
    FormatByteCount(c.size);
    EXPECT_EQ(ByteCountText, c.text) << c.size;
  }
}

TEST(ListLine, PadsNamesToTwentyFiveColumns) {
  // abcdef.jpg is 10 columns, so 15 spaces pad it to 25 before the space and size; a 30-column
  // name gets only the separating space.
  EXPECT_EQ(ListLine("abcdef.jpg", "12"), "abcdef.jpg" + std::string(15, ' ') + " 12");
  const std::string thirty(30, 'n');
  EXPECT_EQ(ListLine(thirty, "1,000"), thirty + " 1,000");
  // A wide character takes two columns, as a double-byte one took two bytes.
  EXPECT_EQ(ListLine("写真.jpg", "5"), "写真.jpg" + std::string(17, ' ') + " 5");
  // A long name is kept whole.
  const std::string longName(300, 'x');
  EXPECT_EQ(ListLine(longName, "0"), longName + " 0");
}

// Entries are lower-cased, given a leading dot and keep their spaces; the return is the last
// index, not the count, and empty text still gives the one entry ".".
TEST(ParseExtensionFilter, EntriesAndLastIndex) {
  EXPECT_EQ(ParseExtensionFilter("BMP,jpg,png"), 2);
  EXPECT_EQ(ExtensionFilter[0], ".bmp");
  EXPECT_EQ(ExtensionFilter[1], ".jpg");
  EXPECT_EQ(ExtensionFilter[2], ".png");
  EXPECT_EQ(ParseExtensionFilter("bmp, jpg"), 1);
  EXPECT_EQ(ExtensionFilter[1], ". jpg");
  EXPECT_EQ(ParseExtensionFilter(""), 0);
  EXPECT_EQ(ExtensionFilter[0], ".");
  // Entries past the table's capacity are ignored, never written.
  std::string many;
  for (int i = 0; i < 30; ++i) many += "e" + std::to_string(i) + ",";
  // Thirty entries, e0 to e29; since they fill from slot 0, .e19 in the last slot means twenty
  // slots, with e20 onward dropped.
  EXPECT_EQ(ParseExtensionFilter(many), kFilterCapacity - 1);
  EXPECT_EQ(ExtensionFilter[kFilterCapacity - 1], ".e19");
}

class FileListTest : public testsupport::WindowsTest {};

TEST_F(FileListTest, FiltersAndSortsByUnsignedBytes) {
  for (const char* n : {"b.JPG", "a.bmp", "C.jpg", "x.txt", "noext"}) dir.Write(n, "data");
  dir.MakeDir("folder.jpg");
  const struct {
    const char* filter;
    std::vector<std::string> names;
  } cases[] = {
      {"bmp,jpg", {"C.jpg", "a.bmp", "b.JPG"}},
      {"all", {"C.jpg", "a.bmp", "b.JPG", "noext", "x.txt"}},
      {"ALL,jpg", {"C.jpg", "a.bmp", "b.JPG", "noext", "x.txt"}},
      {"", {"C.jpg", "a.bmp", "b.JPG", "x.txt"}},
      {"bmp, jpg", {"a.bmp"}},
      {"png", {}},
  };
  // Sorting is by unsigned bytes, so C.jpg (0x43) precedes a.bmp (0x61), and folder.jpg is never
  // listed. An entry matches anywhere in the name, so the empty filter (".") lists every name with
  // a dot but not noext, and ". jpg" from "bmp, jpg" matches nothing.
  for (const auto& c : cases) {
    Browse(dir.path(), c.filter);
    EXPECT_EQ(ListedNames(), c.names) << "filter '" << c.filter << "'";
    EXPECT_EQ(Form1->ListBox1->Count(), static_cast<int>(c.names.size()));
    EXPECT_EQ(Form1->LabeledEdit1->Text(), std::to_string(c.names.size()));
    // Copy1 and Info are enabled exactly when the list has rows.
    EXPECT_EQ(Form1->Copy1->isEnabled(), !c.names.empty()) << c.filter;
    EXPECT_EQ(Form1->Info->isEnabled(), !c.names.empty()) << c.filter;
  }
}

TEST_F(FileListTest, ListLinesCarryNameAndSize) {
  dir.Write("a.jpg", std::string(1234, 'x'));
  Browse(dir.path(), "jpg");
  ASSERT_EQ(ImageFileCount, 1);
  EXPECT_EQ(ImageFileList[0].FileSize, 1234u);
  // a.jpg is 5 columns, so 20 spaces reach 25, and 1234 shows as 1,234.
  EXPECT_EQ(Form1->ListBox1->Line(0), "a.jpg" + std::string(20, ' ') + " 1,234");
}

TEST_F(FileListTest, NameMatchingTwoEntriesIsListedTwice) {
  dir.Write("x.bmp.jpg", "1");
  dir.Write("y.bmp", "1");
  dir.Write("a.jpg", "1");
  Browse(dir.path(), "bmp,jpg");
  // x.bmp.jpg matches both .bmp and .jpg and gets a row for each, so three files give four rows.
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"a.jpg", "x.bmp.jpg", "x.bmp.jpg", "y.bmp"}));
  EXPECT_EQ(Form1->LabeledEdit1->Text(), "4");
  // An unchanged folder is not rebuilt by the repaint check.
  EXPECT_FALSE(FolderChanged());
}

TEST_F(FileListTest, HiddenFilesOnlyWithTheSwitch) {
  dir.Write(".secret.jpg", "1");
  dir.Write("open.jpg", "1");
  Browse(dir.path(), "jpg");
  // A leading dot marks a hidden name, left out while CheckBox1 is unchecked.
  EXPECT_EQ(ListedNames(), std::vector<std::string>{"open.jpg"});
  Form1->CheckBox1->click();  // the handler rebuilds the list
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{".secret.jpg", "open.jpg"}));
}

TEST_F(FileListTest, EmptyFolderAfterAFullOne) {
  for (int i = 0; i < 12; ++i) dir.Write("p" + std::to_string(i) + ".jpg", "x");
  Browse(dir.path(), "jpg");
  EXPECT_EQ(ImageFileCount, 12);
  const std::string empty = dir.MakeDir("empty");
  Browse(empty, "jpg");
  // The empty folder must reset the rows, the count edit and Del1 left over from the twelve files.
  EXPECT_EQ(ImageFileCount, 0);
  EXPECT_EQ(Form1->ListBox1->Count(), 0);
  EXPECT_EQ(Form1->LabeledEdit1->Text(), "0");
  EXPECT_FALSE(Form1->Del1->isEnabled());
}

TEST_F(FileListTest, MakeFullPathAtRootAndBelow) {
  ASSERT_TRUE(Form1->DirectoryListBox1->SetDirectory("/"));
  // With the directory at the root, one slash separates it from the name; Browse then moves
  // DirectoryListBox1 to dir.
  EXPECT_EQ(MakeFullPath("a.jpg"), "/a.jpg");
  Browse(dir.path(), "jpg");
  EXPECT_EQ(MakeFullPath("a.jpg"), dir.path() + "/a.jpg");
}

TEST_F(FileListTest, RepaintCheckNoticesOutsideChanges) {
  dir.Write("a.jpg", "1");
  dir.Write("b.jpg", "22");
  Browse(dir.path(), "jpg");
  ASSERT_EQ(ImageFileCount, 2);

  // A file added from outside changes the count: the repaint rebuilds.
  dir.Write("c.jpg", "333");
  Form1->FormPaint();
  EXPECT_EQ(ImageFileCount, 3);

  // A viewed file whose size changed: rebuilt, and that line selected again.
  ViewedIndices[0] = 1;
  ViewedCount = 1;
  Form1->ListBox1->clearSelection();
  dir.Write("b.jpg", "a longer content");
  Form1->FormPaint();
  EXPECT_EQ(ImageFileList[1].FileSize, 16u);
  EXPECT_TRUE(Form1->ListBox1->Selected(1));
  EXPECT_EQ(Form1->ListBox1->SelCount(), 1);
  EXPECT_EQ(ViewedCount, 0);

  // A file deleted from outside: rebuilt, nothing selected.
  std::filesystem::remove(dir / "a.jpg");
  Form1->FormPaint();
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"b.jpg", "c.jpg"}));
  EXPECT_EQ(Form1->ListBox1->SelCount(), 0);
}

TEST_F(FileListTest, MoreMatchesThanTheListHolds) {
  // Written from img1004 down, yet the list keeps img0000 to img0999, the first 1000 in name
  // order, and the edit shows 1000+.
  for (int i = 0; i < 1005; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "img%04d.jpg", 1004 - i);
    dir.Write(name, "x");
  }
  Browse(dir.path(), "jpg");
  EXPECT_EQ(ImageFileCount, 1000);
  EXPECT_EQ(ImageFileList[0].FileName, "img0000.jpg");
  EXPECT_EQ(ImageFileList[999].FileName, "img0999.jpg");
  EXPECT_EQ(Form1->LabeledEdit1->Text(), "1000+");
  // Compared like with like, so the repaint does not rebuild every time.
  EXPECT_FALSE(FolderChanged());
}

// Right after a build the repaint check counts what the list holds, for
// every kind of entry and both hidden-file settings; one more matching
// file is noticed.
TEST_F(FileListTest, RepaintCheckCountsLikeTheBuild) {
  dir.Write("a.jpg", "1");
  dir.Write("B.JPG", "22");
  dir.Write(".hidden.jpg", "1");
  dir.Write("x.bmp.jpg", "1");
  dir.MakeDir("folder.jpg");
  dir.MakeDir(".hiddenfolder.jpg");
  ASSERT_EQ(::symlink((dir / "a.jpg").c_str(), (dir / "link.jpg").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "folder.jpg").c_str(), (dir / "folderlink.jpg").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "gone.jpg").c_str(), (dir / "dead.jpg").c_str()), 0);
  const struct {
    const char* filter;
    bool hidden;
    int listed;
  } cases[] = {{"jpg", false, 5},  {"jpg", true, 6},       {"bmp,jpg", false, 6},
               {"all", false, 5},  {"all", true, 6},       {"", true, 6},
               {"png", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + (c.hidden ? " with hidden" : ""));
    // click both toggles and rebuilds, so it is sent only when the switch differs from the case.
    if (Form1->CheckBox1->isChecked() != c.hidden) Form1->CheckBox1->click();
    Browse(dir.path(), c.filter);
    EXPECT_EQ(ImageFileCount, c.listed);
    EXPECT_FALSE(FolderChanged());
    EXPECT_EQ(FolderMatchCount, c.listed);
    // new.jpg.bmp contains both .jpg and .bmp, so every filter but png must now see a change; it
    // is removed before the next case.
    dir.Write("new.jpg.bmp", "1");
    EXPECT_EQ(FolderChanged(), std::string(c.filter) != "png");
    std::filesystem::remove(dir / "new.jpg.bmp");
  }
}

}  // namespace
