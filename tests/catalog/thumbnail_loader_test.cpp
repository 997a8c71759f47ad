// Loading pictures for thumbnail cells: the header peek and the reduced
// JPEG decode.
#include "catalog/thumbnail_loader.h"

#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <utility>
#include <vector>

#include "app/tovra1.h"
#include "catalog/geometry.h"
#include "graphics/bmp_codec.h"
#include "graphics/jpeg_codec.h"
#include "graphics/plugin_loader.h"
#include "support/exif_fixture.h"
#include "support/special_files.h"
#include "support/temp_dir.h"

namespace {

// Fixture giving each test its own temporary directory, `dir`, where pictures are written and read
// back; the static helpers call the catalog's loader the way a build would, one job at a time on
// the calling thread.
class ThumbnailLoaderTest : public ::testing::Test {
 protected:
  // Runs before each test and fills only the first two format slots, BMP and JPG, so loading by
  // extension finds a loader for these two; OtherFormatsAndFailures relies on ".jpeg" not being
  // one of them.
  void SetUp() override {
    FormatTable[0] = {".BMP", ""};
    FormatTable[1] = {".JPG", ""};
  }
  // The cell the catalog's loader makes of a file in both size modes' terms.
  static catalog::ThumbnailResult Cell(const std::string& path, int slot, float box, int cellSize,
                                       const std::string& plugin = "") {
    // Fills just the fields the loader reads for a cell; `slot` picks the format entry and
    // `plugin` stays empty except for plug-in pictures.
    catalog::ThumbnailJob job;
    job.path = path;
    job.slot = slot;
    job.plugin = plugin;
    job.box = box;
    job.cellSize = cellSize;
    return catalog::MakeThumbnail(job);
  }
  // The cell must be the one the decoded picture paints, pixel for pixel.
  static void ExpectPaintedFrom(const catalog::ThumbnailResult& r, const graphics::Bitmap& decoded, int cellSize,
                                float box) {
    // The reference cell is painted from the whole decoded picture at its full sides, so a loader
    // that shrinks rows while reading must land on exactly the same pixels.
    graphics::Bitmap expected;
    catalog::PaintCell(expected, cellSize, decoded, decoded.Width(), decoded.Height(), box);
    // Asserting the sides first keeps the pixel loop from reading scanlines that do not exist, and
    // the first differing pixel stops the test with its size, box and position.
    ASSERT_EQ(r.cell.Width(), cellSize);
    ASSERT_EQ(r.cell.Height(), cellSize);
    for (int y = 0; y < cellSize; ++y)
      for (int x = 0; x < cellSize; ++x)
        ASSERT_EQ(r.cell.Scanline(y)[x], expected.Scanline(y)[x])
            << decoded.Width() << "x" << decoded.Height() << " box " << box << " at " << x << "," << y;
  }
  // A solid w × h picture saved at quality 90; the tests read only its sides and header, not its
  // colours.
  std::string Jpeg(const std::string& name, int w, int h) {
    graphics::Bitmap b(w, h);
    b.FillRect({0, 0, w, h}, 0x204080);
    graphics::SaveJpegFile(dir / name, b, 90);
    return dir / name;
  }
  testsupport::TempDir dir;
};

TEST_F(ThumbnailLoaderTest, PeekReadsTheFrameSize) {
  const std::string plain = Jpeg("a.jpg", 640, 480);
  int w = 0, h = 0;
  ASSERT_TRUE(catalog::PeekJpegSize(plain, w, h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);

  // A large application segment (as cameras write) before the frame.
  const std::string bytes = testsupport::ReadFile(plain);
  // An APP1 marker followed by a big-endian length that counts its own two bytes: 60000 is 0xEA
  // then 0x60, and 59998 payload bytes follow.
  std::string app1 = "\xFF\xE1";
  const int len = 60000;
  app1 += static_cast<char>(len >> 8);
  app1 += static_cast<char>(len & 0xFF);
  // The payload is all 0xFF, bytes that look like marker starts, so only a peek that skips whole
  // segments by their length reaches the frame.
  app1 += std::string(len - 2, '\xFF');
  // Splices the segment right after the two start-of-image bytes, ahead of every segment the
  // encoder wrote.
  const std::string withApp = dir.Write("exif.jpg", bytes.substr(0, 2) + app1 + bytes.substr(2));
  ASSERT_TRUE(catalog::PeekJpegSize(withApp, w, h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

TEST_F(ThumbnailLoaderTest, PeekRefusesDamagedHeaders) {
  const std::string good = testsupport::ReadFile(Jpeg("g.jpg", 16, 16));
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"soi only", std::string("\xFF\xD8", 2)},
      {"not jpeg", "GIF89a......"},
      {"short length", std::string("\xFF\xD8\xFF\xE0\x00\x01", 6)},
      {"length past end", std::string("\xFF\xD8\xFF\xE0\x7F\xFF", 6)},
      {"frame cut", std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x01", 8)},
      {"zero size frame", std::string("\xFF\xD8\xFF\xC0\x00\x0B\x08\x00\x00\x00\x00\x03", 12)},
      {"scan before frame", std::string("\xFF\xD8\xFF\xDA\x00\x08", 6)},
      {"cut in half", good.substr(0, 20)},
  };
  // Each case gets its own file named after it; any damage must give false instead of a size or an
  // exception.
  for (const auto& c : cases) {
    int w = -1, h = -1;
    EXPECT_FALSE(catalog::PeekJpegSize(dir.Write(std::string("bad") + c.name, c.bytes), w, h))
        << c.name;
  }
  int w = 0, h = 0;
  // A file that does not exist is also just false for the peek, while loading one throws (see
  // OtherFormatsAndFailures).
  EXPECT_FALSE(catalog::PeekJpegSize(dir / "missing.jpg", w, h));
}

TEST_F(ThumbnailLoaderTest, SpecialFilesAreNeitherPeekedIntoNorLoaded) {
  for (const auto& [what, path] : testsupport::MakeSpecialFiles(dir.path(), ".jpg")) {
    // Only the FIFO case hands its own path to the unblocker; the others get a name that is never
    // created.
    testsupport::FifoUnblocker unblock(what == "FIFO" ? path : dir / "none");
    int w = 0, h = 0;
    EXPECT_FALSE(catalog::PeekJpegSize(path, w, h)) << what;
    graphics::Bitmap picture;
    int fullW = 0, fullH = 0;
    // The peek refuses these files quietly, but loading one raises the picture error, so a catalog
    // build marks the cell as failed.
    EXPECT_THROW(catalog::LoadThumbnailPicture(path, 100.0f, picture, fullW, fullH), graphics::PictureError) << what;
  }
}

TEST_F(ThumbnailLoaderTest, JpegDecodedAtTheSmallestCoveringScale) {
  const struct {
    int w, h;
    float box;
    int outW, outH;
  } cases[] = {
      {1600, 1200, 100.0f, 200, 150},  // 1/8 covers 100 x 75
      {1600, 1200, 170.0f, 200, 150},  // 1/8 covers 170 x 127
      {800, 600, 170.0f, 200, 150},    // 2/8: 1/8 (100 x 75) is too small
      {1200, 1600, 170.0f, 150, 200},
      {90, 60, 100.0f, 90, 60},        // enlarged: full size
  };
  // fw and fh must report the file's full sides whatever scale was decoded; only the picture's
  // sides show which eighth was picked.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " box " + std::to_string(c.box));
    const std::string path = Jpeg("p.jpg", c.w, c.h);
    graphics::Bitmap picture;
    int fw = 0, fh = 0;
    catalog::LoadThumbnailPicture(path, c.box, picture, fw, fh);
    EXPECT_EQ(fw, c.w);
    EXPECT_EQ(fh, c.h);
    EXPECT_EQ(picture.Width(), c.outW);
    EXPECT_EQ(picture.Height(), c.outH);
  }
}

TEST_F(ThumbnailLoaderTest, TaggedPhotosComeUprightAtTheUprightScale) {
  using testsupport::ByteOrder;
  for (ByteOrder order : {ByteOrder::Intel, ByteOrder::Motorola}) {
    // All eight orientation tags, in both byte orders, must give the same upright sides and the
    // same quadrant layout.
    for (int o = 1; o <= 8; ++o) {
      SCOPED_TRACE(testing::Message() << "orientation " << o << (order == ByteOrder::Intel ? " II" : " MM"));
      // Upright 1200 x 1600 in a 170 box: 127 x 170, covered at 1/8 as
      // 150 x 200. Measured on the stored sides it would take 2/8.
      const std::string path =
          dir.Write("p.jpg", testsupport::AsString(testsupport::TaggedJpeg(1200, 1600, o, order)));
      int w = 0, h = 0;
      // The peek reports the upright sides, not the stored ones, because the scale is chosen on
      // the upright picture.
      ASSERT_TRUE(catalog::PeekJpegSize(path, w, h));
      EXPECT_EQ(w, 1200);
      EXPECT_EQ(h, 1600);
      graphics::Bitmap picture;
      int fw = 0, fh = 0;
      catalog::LoadThumbnailPicture(path, 170.0f, picture, fw, fh);
      EXPECT_EQ(fw, 1200);
      EXPECT_EQ(fh, 1600);
      EXPECT_EQ(picture.Width(), 150);
      EXPECT_EQ(picture.Height(), 200);
      // The same layout string for every tag shows that the decoded picture has been turned to one
      // upright arrangement.
      EXPECT_EQ(testsupport::QuadrantLayout(picture), "RGBY");
    }
  }
}

TEST_F(ThumbnailLoaderTest, PeekFindsExifBlocksAnywhereBeforeTheScanAndDistrustsLyingOnes) {
  using testsupport::ByteOrder;
  using testsupport::ExifDamage;
  using testsupport::TaggedJpeg;
  const std::vector<uint8_t> plain = graphics::EncodeJpeg(testsupport::StoredQuadrants(64, 32, 1), 90);
  // Walks from just past the start-of-image bytes to the baseline frame marker; afterFrame is the
  // marker's offset plus the two marker bytes plus the segment length, for example 20 + 2 + 17 =
  // 39.
  size_t sof = 2;
  while (!(plain[sof] == 0xFF && plain[sof + 1] == 0xC0)) ++sof;
  const size_t afterFrame = sof + 2 + (size_t{plain[sof + 2]} << 8 | plain[sof + 3]);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    // Expected sides: a valid orientation block placed after the frame still swaps them to 32 ×
    // 64, while each damaged tag-6 block is ignored and leaves the stored 64 × 32.
    int w, h;
  } cases[] = {
      {"behind the frame",
       testsupport::InsertApp1(plain, testsupport::ExifPayload(8, ByteOrder::Motorola), afterFrame), 32, 64},
      {"truncated", TaggedJpeg(32, 64, 6, ByteOrder::Intel, ExifDamage::Truncated), 64, 32},
      {"IFD outside", TaggedJpeg(32, 64, 6, ByteOrder::Motorola, ExifDamage::IfdOutside), 64, 32},
      {"huge count", TaggedJpeg(32, 64, 6, ByteOrder::Intel, ExifDamage::HugeEntryCount), 64, 32},
      {"out of range", TaggedJpeg(32, 64, 6, ByteOrder::Intel, ExifDamage::ValueOutOfRange), 64, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.Write("p.jpg", testsupport::AsString(c.bytes));
    int w = 0, h = 0;
    // The peek must keep scanning past the frame up to the scan, and must bound every offset and
    // count it reads from the block instead of trusting it.
    ASSERT_TRUE(catalog::PeekJpegSize(path, w, h));
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    // The decoder agrees with the peek.
    graphics::Bitmap b;
    graphics::LoadJpegFile(path, b);
    EXPECT_EQ(b.Width(), c.w);
    EXPECT_EQ(b.Height(), c.h);
  }
}

TEST_F(ThumbnailLoaderTest, OtherFormatsAndFailures) {
  graphics::Bitmap b(30, 20);
  graphics::SaveBmpFile(dir / "a.bmp", b);
  graphics::Bitmap picture;
  int fw = 0, fh = 0;
  // A 30 × 20 picture fits inside the 100 box, so it comes back at full size.
  catalog::LoadThumbnailPicture(dir / "a.bmp", 100.0f, picture, fw, fh);
  EXPECT_EQ(fw, 30);
  EXPECT_EQ(fh, 20);
  EXPECT_EQ(picture.Width(), 30);

  // No loader for the extension: nothing loaded, no error.
  graphics::Bitmap none;
  catalog::LoadThumbnailPicture(dir.Write("a.jpeg", "x"), 100.0f, none, fw, fh);
  EXPECT_TRUE(none.Empty());
  // fw still held 30 from the BMP load, so seeing 0 shows that a file without a loader also clears
  // the reported sides.
  EXPECT_EQ(fw, 0);

  // A damaged JPEG raises the picture error.
  const std::string bad = dir.Write("bad.jpg", std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x01", 8));
  graphics::Bitmap p2;
  // Unlike the peek, a load throws for a damaged header and for a missing file alike.
  EXPECT_THROW(catalog::LoadThumbnailPicture(bad, 100.0f, p2, fw, fh), graphics::PictureError);
  EXPECT_THROW(catalog::LoadThumbnailPicture(dir / "gone.jpg", 100.0f, p2, fw, fh),
               graphics::PictureError);
}

TEST_F(ThumbnailLoaderTest, PluginCellsAreThePaintedDecodedPicture) {
  // A plug-in's picture is shrunk into its cell from the rows it delivered;
  // the cell must be the one the decoded picture paints, opaque or with
  // alpha, shrunk or enlarged.
  const std::string plugin = std::string(TOVRA_BIN_DIR) + "/InPng.spi";
  const struct {
    int w, h;
    bool alpha;
  } pictures[] = {{401, 299, false}, {400, 300, true}, {50, 40, false}, {3, 1, true}};
  for (const auto& c : pictures) {
    QImage image(c.w, c.h, c.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        image.setPixel(x, y, qRgba(x * 7 + y, (x ^ y) * 3, y * 5 + (x & 15), c.alpha ? (x * 3 + y) & 0xFF : 255));
    const std::string path = dir / ("p" + std::to_string(c.w) + (c.alpha ? "a" : "") + ".png");
    ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    graphics::Bitmap decoded;
    // Decoding straight through the plug-in gives the reference picture the cell is compared with.
    ASSERT_EQ(graphics::DecodeWithPlugin(plugin, path, decoded), graphics::PluginStatus::Decoded);
    // Box 100 with cell 106 and box 170 with cell 170 cover the two size modes; the odd sides and
    // the 3 × 1 picture cover shrinking and enlarging.
    for (const auto& [box, cellSize] : {std::pair{100.0f, 106}, std::pair{170.0f, 170}}) {
      const catalog::ThumbnailResult r = Cell(path, 2, box, cellSize, plugin);
      ASSERT_FALSE(r.failed);
      EXPECT_EQ(r.pluginStatus, graphics::PluginStatus::Decoded);
      EXPECT_EQ(r.fullWidth, c.w);
      EXPECT_EQ(r.fullHeight, c.h);
      ExpectPaintedFrom(r, decoded, cellSize, box);
    }
  }
  // A file the plug-in does not take leaves an empty silver cell.
  const catalog::ThumbnailResult r = Cell(dir.Write("not.png", "not a picture"), 2, 100.0f, 106, plugin);
  EXPECT_FALSE(r.failed);
  EXPECT_NE(r.pluginStatus, graphics::PluginStatus::Decoded);
  EXPECT_EQ(r.fullWidth, 0);
  ExpectPaintedFrom(r, graphics::Bitmap(), 106, 100.0f);
}

TEST_F(ThumbnailLoaderTest, BmpCellsAreThePaintedDecodedPicture) {
  // BMP cells are shrunk from the file's rows; they must be the cells the
  // decoded picture paints, in both size modes, shrunk or enlarged.
  const struct {
    int w, h;
  } sizes[] = {{1031, 397}, {400, 300}, {50, 40}, {30, 600}, {3, 1}};
  for (const auto& size : sizes) {
    graphics::Bitmap b(size.w, size.h);
    for (int y = 0; y < size.h; ++y)
      for (int x = 0; x < size.w; ++x) b.Scanline(y)[x] = graphics::RgbPixel(x * 7 + y, (x ^ y) * 3, y * 5 + (x & 15));
    const std::string path = dir / ("p" + std::to_string(size.w) + ".bmp");
    graphics::SaveBmpFile(path, b);
    graphics::Bitmap decoded;
    graphics::LoadBmpFile(path, decoded);
    for (const auto& [box, cellSize] : {std::pair{100.0f, 106}, std::pair{170.0f, 170}}) {
      const catalog::ThumbnailResult r = Cell(path, 0, box, cellSize);
      ASSERT_FALSE(r.failed);
      EXPECT_EQ(r.fullWidth, size.w);
      EXPECT_EQ(r.fullHeight, size.h);
      // The result also carries the file's byte size, checked against the bytes actually written.
      EXPECT_EQ(r.size, static_cast<uint32_t>(testsupport::ReadFile(path).size()));
      ExpectPaintedFrom(r, decoded, cellSize, box);
    }
  }
  // Damaged, missing and special files fail the cell.
  std::vector<std::string> bad = {dir.Write("bad.bmp", "BM not really"), dir / "gone.bmp"};
  // MakeSpecialFiles gives each special file a ".bmp" name so that it reaches the BMP loader.
  for (const auto& [what, path] : testsupport::MakeSpecialFiles(dir.path(), ".bmp")) bad.push_back(path);
  for (const std::string& path : bad) {
    // The FIFO is the special file named f.bmp; it alone gets an unblocker on its own path, and
    // every path in the list must yield a failed cell.
    testsupport::FifoUnblocker unblock(path == dir / "f.bmp" ? path : dir / "none");
    EXPECT_TRUE(Cell(path, 0, 100.0f, 106).failed) << path;
  }
}

}  // namespace
