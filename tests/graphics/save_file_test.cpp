// Saving a picture: all or nothing, no temporary litter, long names fit,
// a replaced file keeps its owner and mode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "graphics/bitmap.h"
#include "graphics/bmp_codec.h"
#include "graphics/jpeg_codec.h"
#include "platform/fs_internal.h"
#include "support/temp_dir.h"

namespace {

using testsupport::Names;

class SaveFile : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { platform::internal::SetNamedTempForTesting(GetParam()); }
  void TearDown() override { platform::internal::SetNamedTempForTesting(false); }
};

INSTANTIATE_TEST_SUITE_P(Roads, SaveFile, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "NamedTemp" : "UnnamedTemp"; });

TEST_P(SaveFile, NamesUpTo255BytesAndAReplacedFileKeepsItsMode) {
  testsupport::TempDir dir;
  graphics::Bitmap picture(6, 4);
  picture.FillRect({0, 0, 6, 4}, 0x336699);
  std::set<std::string> expected;
  for (const size_t length : {244u, 250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string bmp = std::string(length - 4, 'b') + ".bmp";
    const std::string jpg = std::string(length - 4, 'j') + ".jpg";
    graphics::SaveBmpFile(dir / bmp, picture);
    graphics::SaveJpegFile(dir / jpg, picture, 80);
    graphics::Bitmap back;
    graphics::LoadBmpFile(dir / bmp, back);
    EXPECT_EQ(back.Width(), 6);
    graphics::LoadJpegFile(dir / jpg, back);
    EXPECT_EQ(back.Height(), 4);
    expected.insert({bmp, jpg});
  }
  const std::string old = dir.Write("old.bmp", "old");
  ASSERT_EQ(::chmod(old.c_str(), 02640), 0);
  graphics::SaveBmpFile(old, picture);
  struct stat st {};
  ASSERT_EQ(::stat(old.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 02640u);
  EXPECT_GT(st.st_size, 3);
  expected.insert("old.bmp");
  EXPECT_EQ(Names(dir.path()), expected);
}

TEST_P(SaveFile, AFailedSaveLeavesTheOldFileAndNoTemporary) {
  testsupport::TempDir dir;
  const std::string old = dir.Write("p.jpg", "old");
  graphics::Bitmap empty;
  EXPECT_ANY_THROW(graphics::SaveJpegFile(old, empty, 80));
  EXPECT_EQ(testsupport::ReadFile(old), "old");
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"p.jpg"});
}

}  // namespace
