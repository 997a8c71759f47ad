// The picture information dialog and the byte-size text.
#include <gtest/gtest.h>

#include <fstream>

#include "app/tovra1.h"
#include "formats/loading_fixtures.h"
#include "formats/picture_info.h"
#include "forms/form6.h"
#include "graphics/jpeg_codec.h"
#include "platform/paths.h"
#include "support/dialog_script.h"
#include "support/exif_fixture.h"
#include "support/special_files.h"
#include "support/temp_dir.h"
#include "ui/components.h"

namespace {

// FormatFileSize returns nothing and writes its text into the global ByteCountText. The table runs
// from zero to the largest uint32_t and crosses each thousands boundary. Zero groups inside the
// number keep their leading zeros: 1000999 must come out as "1,000,999 Byte", not "1,0,999".
TEST(FormatFileSize, GroupsOfThreeDigitsAndTheUnit) {
  const struct {
    uint32_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 Byte"},
      {7, "7 Byte"},
      {999, "999 Byte"},
      {1000, "1,000 Byte"},
      {1001, "1,001 Byte"},
      {2000, "2,000 Byte"},
      {12345, "12,345 Byte"},
      {999999, "999,999 Byte"},
      {1000000, "1,000,000 Byte"},
      {1000999, "1,000,999 Byte"},
      {1234567, "1,234,567 Byte"},
      {123456789, "123,456,789 Byte"},
      {999999999, "999,999,999 Byte"},
      {1000000000, "1,000,000,000 Byte"},
      {2147483648u, "2,147,483,648 Byte"},
      {4294967295u, "4,294,967,295 Byte"},
  };
  for (const auto& c : cases) {
    // Seeding the global with "stale" makes a case fail when FormatFileSize leaves the text
    // untouched, instead of passing on the previous case's value.
    ByteCountText = "stale";
    FormatFileSize(c.bytes);
    // Streaming the byte count names the failing entry, since the loop alone gives no clue which
    // case broke.
    EXPECT_EQ(ByteCountText, c.text) << c.bytes;
  }
}

// Label texts are QString; the result of ui::U is compared below with std::string paths and UTF-8
// literals.
std::string Text(const QLabel* l) { return ui::U(l->text()); }

// Each test gets a format table holding only .BMP and .JPG, a fresh TForm6 and an executable path
// under TOVRA_BIN_DIR. TearDown undoes these in reverse order, so later tests see the globals as
// they were.
class InfoDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // FormatTable is global, so it is copied before it is cleared; otherwise TearDown would have
    // nothing to restore.
    savedTable_ = FormatTable;
    for (auto& slot : FormatTable) slot = {};
    // Only these two slots are filled, with an empty second field. PluginFormatsAreDescribedToo
    // later adds slots whose second field names a plug-in file.
    FormatTable[0] = {".BMP", ""};
    FormatTable[1] = {".JPG", ""};
    platform::SetExecutablePathForTesting(std::string(TOVRA_BIN_DIR) + "/tovra");
    form = new TForm6();
  }
  void TearDown() override {
    // The form is deleted before the path and table are put back, so its destructor still runs
    // with the test's globals in place.
    delete form;
    platform::SetExecutablePathForTesting("");
    FormatTable = savedTable_;
  }
  // Shows the dialog on a file as the main window does, closing it by OK.
  void ShowOn(const std::string& path) {
    // The dialog takes its file from the global CurrentFilePath, not from an argument, so the path
    // must be set before ShowModal.
    CurrentFilePath = path;
    // Each call queues exactly one answer: on the next modal showing, the script presses OK
    // through Button1Click, and ShowModal must then return mrOk.
    script.modalAnswers.push_back([](ui::TForm& f) { static_cast<TForm6&>(f).Button1Click(); });
    EXPECT_EQ(form->ShowModal(), ui::mrOk);
  }
  // Builds the expected size text independently of the dialog. Opening with std::ios::ate puts the
  // read position at the end, so tellg gives the file length. That length goes through
  // FormatFileSize, and the text is read back from ByteCountText, which this call overwrites.
  std::string SizeText(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    FormatFileSize(static_cast<uint32_t>(in.tellg()));
    return ByteCountText;
  }

  testsupport::TempDir dir;
  testsupport::DialogScript script;
  TForm6* form = nullptr;

 private:
  // Kept private: the saved table exists only so TearDown can restore it.
  std::array<FormatSlot, kFormatCapacity> savedTable_;
};

TEST_F(InfoDialog, FixedTextsAndCaption) {
  EXPECT_EQ(form->Caption(), "Info");
  EXPECT_EQ(Text(form->Label1), "File Name");
  EXPECT_EQ(Text(form->Label3), "Width*Height");
  EXPECT_EQ(Text(form->Label5), "File Size");
  EXPECT_EQ(Text(form->Label7), "Color");
  EXPECT_EQ(ui::U(form->Button1->text()), "OK");
  // Before the first showing the right column holds the designer's captions.
  EXPECT_EQ(Text(form->Label2), "Label2");
  EXPECT_EQ(Text(form->Label4), "Label4");
  EXPECT_EQ(Text(form->Label6), "Label6");
  EXPECT_EQ(Text(form->Label8), "Label8");
  // The value column is bold and uses a larger pixel size than the headings beside it.
  EXPECT_TRUE(form->Label2->font().bold());
  EXPECT_GT(form->Label2->font().pixelSize(), form->Label1->font().pixelSize());
}

// A 16-bit BMP reads "15Bit" unless it is built as RGB565, so the colour text follows the pixel
// layout, not just the bit count. Mixed-case names (.BMP, .JPG) show that extensions are matched
// regardless of case. Every JPEG reads "24Bit".
TEST_F(InfoDialog, DescribesEveryBmpDepthAndJpeg) {
  const struct {
    const char* name;
    int w, h, bits;
    bool rgb565;
    const char* color;
  } cases[] = {
      {"mono.bmp", 13, 7, 1, false, "1Bit"},
      {"sixteen.BMP", 9, 4, 4, false, "4Bit"},
      {"palette.bmp", 640, 480, 8, false, "8Bit"},
      {"five55.bmp", 5, 3, 16, false, "15Bit"},
      {"five65.bmp", 5, 3, 16, true, "16Bit"},
      {"true.bmp", 31, 2, 24, false, "24Bit"},
      {"alpha.bmp", 3, 33, 32, false, "32Bit"},
  };
  for (const auto& c : cases) {
    // dir.Write returns the full path, and Label2 must echo it exactly.
    const std::string path = dir.Write(c.name, fixtures::MakeBmp(c.w, c.h, c.bits, c.rgb565));
    ShowOn(path);
    EXPECT_EQ(Text(form->Label2), path);
    EXPECT_EQ(Text(form->Label4), std::to_string(c.w) + "*" + std::to_string(c.h)) << c.name;
    EXPECT_EQ(Text(form->Label6), SizeText(path)) << c.name;
    EXPECT_EQ(Text(form->Label8), c.color) << c.name;
  }
  for (const char* name : {"photo.jpg", "PHOTO.JPG"}) {
    graphics::Bitmap pic(1600, 1200);
    graphics::SaveJpegFile(dir / name, pic, 90);
    ShowOn(dir / name);
    EXPECT_EQ(Text(form->Label2), dir / name);
    EXPECT_EQ(Text(form->Label4), "1600*1200");
    EXPECT_EQ(Text(form->Label6), SizeText(dir / name));
    EXPECT_EQ(Text(form->Label8), "24Bit");
  }
  // None of the showings above may have raised a message box.
  EXPECT_TRUE(script.boxes.empty());
}

// For every orientation tag and either byte order, an intact block makes the dialog report the
// upright size 64*32. When the block is truncated, points its directory outside the data or claims
// a huge entry count, the tag is ignored and the stored size 32*64 is reported for orientations 6
// and 8.
TEST_F(InfoDialog, TaggedPhotosAreDescribedUpright) {
  using testsupport::ByteOrder;
  using testsupport::ExifDamage;
  const struct {
    int orientation;
    ByteOrder order;
    ExifDamage damage;
    const char* size;
  } cases[] = {
      {1, ByteOrder::Intel, ExifDamage::None, "64*32"},
      {2, ByteOrder::Motorola, ExifDamage::None, "64*32"},
      {3, ByteOrder::Intel, ExifDamage::None, "64*32"},
      {4, ByteOrder::Motorola, ExifDamage::None, "64*32"},
      {5, ByteOrder::Intel, ExifDamage::None, "64*32"},
      {6, ByteOrder::Motorola, ExifDamage::None, "64*32"},
      {6, ByteOrder::Intel, ExifDamage::None, "64*32"},
      {7, ByteOrder::Motorola, ExifDamage::None, "64*32"},
      {8, ByteOrder::Intel, ExifDamage::None, "64*32"},
      {8, ByteOrder::Motorola, ExifDamage::None, "64*32"},
      // Stored turned, but the block cannot be trusted: described as stored.
      {6, ByteOrder::Intel, ExifDamage::Truncated, "32*64"},
      {8, ByteOrder::Motorola, ExifDamage::IfdOutside, "32*64"},
      {6, ByteOrder::Motorola, ExifDamage::HugeEntryCount, "32*64"},
  };
  for (const auto& c : cases) {
    // The trace labels failures with the orientation and the damage kind's numeric value.
    SCOPED_TRACE(testing::Message() << c.orientation << " damage " << static_cast<int>(c.damage));
    const std::vector<uint8_t> bytes = testsupport::TaggedJpeg(64, 32, c.orientation, c.order, c.damage);
    // Every case rewrites the same file name, so each showing must read the new contents.
    const std::string path = dir.Write("PHOTO.JPG", testsupport::AsString(bytes));
    ShowOn(path);
    EXPECT_EQ(Text(form->Label2), path);
    EXPECT_EQ(Text(form->Label4), c.size);
    EXPECT_EQ(Text(form->Label6), SizeText(path));
    EXPECT_EQ(Text(form->Label8), "24Bit");
  }
  EXPECT_TRUE(script.boxes.empty());
}

TEST_F(InfoDialog, PluginFormatsAreDescribedToo) {
  // Slots 2 and 3 name plug-in files here, so PNG and GIF are described through them and not by
  // the built-in readers.
  FormatTable[2] = {".PNG", "InPng.spi"};
  FormatTable[3] = {".GIF", "InGif.spi"};
  const std::string png = dir.Write("pic.png", fixtures::MakePng(21, 12));
  ShowOn(png);
  EXPECT_EQ(Text(form->Label4), "21*12");
  EXPECT_EQ(Text(form->Label8), "24Bit");
  const std::string gif = dir.Write("anim.gif", fixtures::MakeGif(6, 10));
  ShowOn(gif);
  EXPECT_EQ(Text(form->Label4), "6*10");
  // The depth is that of the rows the plug-in delivers (24 bits, after its
  // transparency is flattened), not the file's colour map.
  EXPECT_EQ(Text(form->Label8), "24Bit");
  EXPECT_EQ(Text(form->Label6), SizeText(gif));
  EXPECT_TRUE(script.boxes.empty());
}

// One form instance is reused, so every showing must overwrite all four value labels. The 8-bit
// BMP shown first leaves "8Bit" behind to catch a label left unset.
TEST_F(InfoDialog, NeverShowsThePreviousPicturesValues) {
  const std::string bmp = dir.Write("first.bmp", fixtures::MakeBmp(8, 8, 8));
  ShowOn(bmp);
  ASSERT_EQ(Text(form->Label8), "8Bit");

  // Not a picture format: path and size of its own, nothing else.
  const std::string text = dir.Write("notes.txt", std::string(1234, 'n'));
  // .txt is not in FormatTable. Only the path and the size are filled: 1234 bytes formats as
  // "1,234 Byte".
  ShowOn(text);
  EXPECT_EQ(Text(form->Label2), text);
  EXPECT_EQ(Text(form->Label4), "");
  EXPECT_EQ(Text(form->Label6), "1,234 Byte");
  EXPECT_EQ(Text(form->Label8), "");
  EXPECT_TRUE(script.boxes.empty());

  // A damaged picture: the reason is shown once, the values are its own.
  ShowOn(bmp);
  // The file begins with JPEG marker bytes followed by plain text, so it is taken as a JPEG and
  // decoding fails.
  const std::string broken = dir.Write("broken.jpg", "\xFF\xD8\xFF garbage");
  ShowOn(broken);
  EXPECT_EQ(Text(form->Label2), broken);
  EXPECT_EQ(Text(form->Label4), "");
  EXPECT_EQ(Text(form->Label6), SizeText(broken));
  EXPECT_EQ(Text(form->Label8), "");
  // The failure produces exactly one box, captioned "Tovra", with a non-empty reason.
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].caption, "Tovra");
  EXPECT_FALSE(script.boxes[0].text.empty());

  // A file that has gone: no size either.
  script.boxes.clear();
  ShowOn(bmp);
  // gone.bmp is never written. With no file there is no size, so Label6 must be empty as well, and
  // one box is raised.
  ShowOn(dir / "gone.bmp");
  EXPECT_EQ(Text(form->Label2), dir / "gone.bmp");
  EXPECT_EQ(Text(form->Label6), "");
  EXPECT_EQ(Text(form->Label4), "");
  EXPECT_EQ(script.boxes.size(), 1u);
}

// DescribePicture is called directly, without the window. A FIFO or a device with a picture
// extension yields an error naming the path and the kind, and no dimensions.
TEST_F(InfoDialog, SpecialFilesAreDescribedByTheirReason) {
  for (const std::string ext : {".jpg", ".bmp"}) {
    testsupport::TempDir special;
    for (const auto& [what, path] : testsupport::MakeSpecialFiles(special.path(), ext)) {
      // For the FIFO the unblocker gets the FIFO's own path; every other kind gets a name in dir
      // that is never created.
      testsupport::FifoUnblocker unblock(what == "FIFO" ? path : dir / "none");
      const PictureDescription d = DescribePicture(path);
      EXPECT_EQ(d.error, "Cannot read file \"" + path + "\": " +
                             (what == "FIFO" ? "is a FIFO, not a picture file" : "is a device, not a picture file"))
          << what;
      EXPECT_EQ(d.dimensions, "") << what;
    }
  }
}

// DescribePicture fills the path, the dimensions, the colour text and the size text, and leaves
// error empty, for a 4*2, 4-bit BMP without showing any form.
TEST_F(InfoDialog, DescriptionWithoutTheWindow) {
  const std::string path = dir.Write("x.bmp", fixtures::MakeBmp(4, 2, 4));
  const PictureDescription d = DescribePicture(path);
  EXPECT_EQ(d.path, path);
  EXPECT_EQ(d.dimensions, "4*2");
  EXPECT_EQ(d.colorText, "4Bit");
  EXPECT_EQ(d.sizeText, SizeText(path));
  EXPECT_EQ(d.error, "");
}

// Device and Custom have no bit count, so their texts are "pfDevice" and "pfCustom"; every other
// format reads as its bits.
TEST(PixelFormatText, EveryFormatHasItsText) {
  using graphics::PixelFormat;
  const struct {
    PixelFormat f;
    const char* text;
  } cases[] = {
      {PixelFormat::Device, "pfDevice"}, {PixelFormat::Bpp1, "1Bit"},   {PixelFormat::Bpp4, "4Bit"},
      {PixelFormat::Bpp8, "8Bit"},       {PixelFormat::Bpp15, "15Bit"}, {PixelFormat::Bpp16, "16Bit"},
      {PixelFormat::Bpp24, "24Bit"},     {PixelFormat::Bpp32, "32Bit"}, {PixelFormat::Custom, "pfCustom"},
  };
  for (const auto& c : cases) EXPECT_EQ(PixelFormatText(c.f), c.text);
}

}  // namespace
