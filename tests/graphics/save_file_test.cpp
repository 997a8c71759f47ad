// Saving a picture: all or nothing, no temporary litter, long names fit,
// a replaced file keeps its owner and mode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <set>

#include "graphics/bitmap.h"
#include "graphics/bmp_codec.h"
#include "graphics/file_io.h"
#include "graphics/jpeg_codec.h"
#include "platform/fs_internal.h"
#include "support/temp_dir.h"

namespace {

using testsupport::Names;

// Each test in this suite runs twice, through the bool parameter handed to SetNamedTempForTesting.
// TearDown puts the switch back to false so that later suites start from the same state.
class SaveFile : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { platform::internal::SetNamedTempForTesting(GetParam()); }
  void TearDown() override { platform::internal::SetNamedTempForTesting(false); }
};

// The name generator labels the false instance "UnnamedTemp" and the true one "NamedTemp", so a
// failure report shows which road broke.
INSTANTIATE_TEST_SUITE_P(Roads, SaveFile, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "NamedTemp" : "UnnamedTemp"; });

TEST_P(SaveFile, NamesUpTo255BytesAndAReplacedFileKeepsItsMode) {
  testsupport::TempDir dir;
  graphics::Bitmap picture(6, 4);
  picture.FillRect({0, 0, 6, 4}, 0x336699);
  std::set<std::string> expected;
  // Each name is length minus 4 letters plus a 4-byte extension, so the whole name is exactly
  // length bytes. For example, 255 gives 251 'b's followed by ".bmp". The save must place a final
  // name that long in both temp modes.
  for (const size_t length : {244u, 250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string bmp = std::string(length - 4, 'b') + ".bmp";
    const std::string jpg = std::string(length - 4, 'j') + ".jpg";
    graphics::SaveBmpFile(dir / bmp, picture);
    graphics::SaveJpegFile(dir / jpg, picture, 80);
    // One Bitmap is reloaded from both formats. Checking the BMP's width and the JPEG's height
    // shows that each file was written whole and can be decoded.
    graphics::Bitmap back;
    graphics::LoadBmpFile(dir / bmp, back);
    EXPECT_EQ(back.Width(), 6);
    graphics::LoadJpegFile(dir / jpg, back);
    EXPECT_EQ(back.Height(), 4);
    // The braces form an initializer list, so both the BMP and the JPEG name go into the expected
    // set.
    expected.insert({bmp, jpg});
  }
  const std::string old = dir.Write("old.bmp", "old");
  // Mode 02640 adds the setgid bit to rw-r-----. This lets the check after saving catch a
  // replacement that drops special bits.
  ASSERT_EQ(::chmod(old.c_str(), 02640), 0);
  graphics::SaveBmpFile(old, picture);
  struct stat st {};
  ASSERT_EQ(::stat(old.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 02640u);
  // The old content is the 3 bytes "old", so a larger size shows that the bitmap really replaced
  // it.
  EXPECT_GT(st.st_size, 3);
  expected.insert("old.bmp");
  // Only the saved names may remain in the folder. Any leftover temporary file would make the sets
  // differ.
  EXPECT_EQ(Names(dir.path()), expected);
}

TEST_P(SaveFile, AFailedSaveLeavesTheOldFileAndNoTemporary) {
  testsupport::TempDir dir;
  const std::string old = dir.Write("p.jpg", "old");
  graphics::Bitmap empty;
  // A default-constructed Bitmap cannot be saved. The save must throw before the existing file is
  // touched.
  EXPECT_ANY_THROW(graphics::SaveJpegFile(old, empty, 80));
  EXPECT_EQ(testsupport::ReadFile(old), "old");
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"p.jpg"});
}

// Returns a writer that holds the bytes but has not been placed yet. Handing it to a CommitQueue
// is what puts it under its name.
std::unique_ptr<graphics::AtomicFileWriter> Written(const std::string& path, const std::string& bytes) {
  auto file = std::make_unique<graphics::AtomicFileWriter>(path);
  file->Write(bytes.data(), bytes.size());
  return file;
}

TEST_P(SaveFile, CommitQueuePutsEveryFileInPlaceInOrder) {
  testsupport::TempDir dir;
  dir.Write("c.jpg", "old");
  {
    graphics::CommitQueue queue;
    queue.Add(Written(dir / "a.jpg", "first"));
    queue.Add(Written(dir / "b.jpg", "second"));
    queue.Add(Written(dir / "c.jpg", "third"));
    // The same name again: the later file wins, as when saved one by one.
    queue.Add(Written(dir / "a.jpg", "fourth"));
    // Finish runs inside the block, so every file is already in place when the queue is destroyed
    // at the closing brace.
    queue.Finish();
  }
  // c.jpg held "old" and now reads "third", which shows the queue replaces existing files too.
  EXPECT_EQ(testsupport::ReadFile(dir / "a.jpg"), "fourth");
  EXPECT_EQ(testsupport::ReadFile(dir / "b.jpg"), "second");
  EXPECT_EQ(testsupport::ReadFile(dir / "c.jpg"), "third");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
}

// b.jpg turns into a non-empty folder after its writer has begun, so placing it fails. The failure
// surfaces on the next Add, which must not place c.jpg, and it is not raised a second time by
// Finish.
TEST_P(SaveFile, CommitQueueRaisesAFailedFileAndPlacesNoLaterOne) {
  testsupport::TempDir dir;
  graphics::CommitQueue queue;
  queue.Add(Written(dir / "a.jpg", "first"));
  auto doomed = Written(dir / "b.jpg", "second");
  // A folder full of files took the name after the file was begun.
  dir.Write("b.jpg/inside", "x");
  queue.Add(std::move(doomed));
  try {
    queue.Add(Written(dir / "c.jpg", "third"));
    ADD_FAILURE() << "no error";
  } catch (const graphics::PictureError& e) {
    // The message must name the file that failed, not the one being added.
    EXPECT_NE(std::string(e.what()).find("b.jpg"), std::string::npos) << e.what();
  }
  EXPECT_NO_THROW(queue.Finish());
  EXPECT_EQ(testsupport::ReadFile(dir / "a.jpg"), "first");
  EXPECT_FALSE(testsupport::Exists(dir / "c.jpg"));
  // b.jpg shows up here as the folder made in its way, not as the saved picture.
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"a.jpg", "b.jpg"}));
  // The last file's failure comes from Finish.
  auto last = Written(dir / "d.jpg", "fourth");
  dir.Write("d.jpg/inside", "x");
  queue.Add(std::move(last));
  // With no later Add to carry it, the failure of the last queued file has to come out of Finish.
  EXPECT_THROW(queue.Finish(), graphics::PictureError);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"a.jpg", "b.jpg", "d.jpg"}));
}

}  // namespace
