// Files that declare far more than they hold, pictures cut short, and
// special files named like pictures: refused or shown as far as they go,
// never paid for in memory the file cannot justify.
#include <gtest/gtest.h>

// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "graphics/bmp_codec.h"
#include "graphics/file_io.h"
#include "graphics/jpeg_codec.h"
#include "support/special_files.h"
#include "support/temp_dir.h"

namespace graphics {
namespace {

using testsupport::TempDir;

// The ceiling on extra peak memory while a hostile file is refused. A 16384 x 16384 picture at 4
// bytes per pixel would need 1 GiB.
constexpr long kMemoryGoalKb = 64 * 1024;

// BMP header fields are little-endian, so the low byte is written first.
void Put16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// A BMP with a 40-byte header, a grey palette for 8 or 4 bits, and the
// given pixel data.
std::string Bmp(int32_t w, int32_t h, int bpp, uint32_t compression, const std::string& pixels) {
  // The palette has 2^bpp entries for 8 bits or fewer (256 for 8, 16 for 4); 24 bits has none.
  const size_t colors = bpp <= 8 ? (size_t{1} << bpp) : 0;
  // The 14-byte file header plus the 40-byte info header give 54 bytes, followed by 4 bytes per
  // palette entry.
  std::string s(54 + colors * 4, '\0');
  s[0] = 'B';
  s[1] = 'M';
  // The file size goes at 2 and the pixel offset at 10. The info header then holds its size at 14,
  // width and height at 18 and 22, planes at 26, bits at 28, compression at 30 and the data size
  // at 34.
  Put32(s, 2, static_cast<uint32_t>(s.size() + pixels.size()));
  Put32(s, 10, static_cast<uint32_t>(s.size()));
  Put32(s, 14, 40);
  Put32(s, 18, static_cast<uint32_t>(w));
  Put32(s, 22, static_cast<uint32_t>(h));
  Put16(s, 26, 1);
  Put16(s, 28, static_cast<uint32_t>(bpp));
  Put32(s, 30, compression);
  Put32(s, 34, static_cast<uint32_t>(pixels.size()));
  for (size_t i = 0; i < colors; ++i) {
    // A grey ramp from i * 255 / (colors - 1): with 256 entries, entry 200 gives 0xC8C8C8 and
    // entry 100 gives 0x646464.
    const char v = static_cast<char>(i * 255 / (colors - 1));
    s[54 + 4 * i] = s[55 + 4 * i] = s[56 + 4 * i] = v;
  }
  return s + pixels;
}

// Encoded runs of one value covering `width` pixels, then an end of line.
std::string RleRow(int width, uint8_t value) {
  std::string r;
  // A run count fits in one byte, so 2048 pixels become eight runs of 255 and one of 8, each a
  // count then a value.
  for (int left = width; left > 0; left -= 255) {
    r.push_back(static_cast<char>(left > 255 ? 255 : left));
    r.push_back(static_cast<char>(value));
  }
  return r + std::string("\x00\x00", 2);
}

Bitmap LoadBmpBytes(const std::string& bytes) {
  Bitmap b;
  LoadBmpMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), b);
  return b;
}

// Returns the message of a PictureError, or "(no error)" if the load succeeds; other exceptions
// are not caught.
std::string ErrorOf(const std::function<void()>& load) {
  try {
    load();
  } catch (const PictureError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(HostileBmpTest, HugeDeclaredSizesWithFewBytesAreRefusedCheaply) {
  std::string runs;
  // 400 runs of 255 pixels paint 102000 pixels, far short of the 268 million that 16384 x 16384
  // declares; the RLE8 case adds an end-of-bitmap code.
  for (int i = 0; i < 400; ++i) runs += std::string("\xFF\x07", 2);
  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"RLE8 16384 x 16384", Bmp(16384, 16384, 8, 1, runs + std::string("\x00\x01", 2)),
       "Bitmap image is not valid (RLE data too short for the picture size)"},
      {"RLE4 16384 x 16384", Bmp(16384, 16384, 4, 2, runs), "Bitmap image is not valid (RLE data too short for the picture size)"},
      {"RLE8 of line ends only", Bmp(4096, 4096, 8, 1, std::string(3000, '\0')),
       "Bitmap image is not valid (RLE data too short for the picture size)"},
      {"RLE8 of deltas only", Bmp(16384, 16384, 8, 1, [] {
         std::string d;
         // Each escape 00 02 is a delta of 255 right and 255 down, so the data moves across the
         // picture without painting it.
         for (int i = 0; i < 70; ++i) d += std::string("\x00\x02\xFF\xFF", 4);
         return d;
       }()),
       "Bitmap image is not valid (RLE data too short for the picture size)"},
      {"24 bits 16384 x 16384", Bmp(16384, 16384, 24, 0, std::string(1000, 'x')),
       "Bitmap image is not valid (pixel rows do not fit)"},
  };
  for (const auto& c : cases) {
    // Keeping each file under 4 KB holds the gap between declared size and actual bytes very
    // large.
    ASSERT_LT(c.bytes.size(), 4096u) << c.name;
    EXPECT_EQ(ErrorOf([&] { LoadBmpBytes(c.bytes); }), c.message) << c.name;
    // Refusal must also be cheap: peak memory may not grow by the goal while the file is rejected.
    const long extra = testsupport::ExtraPeakMemoryKb([&] { ErrorOf([&] { LoadBmpBytes(c.bytes); }); });
    EXPECT_GE(extra, 0) << c.name;
    EXPECT_LT(extra, kMemoryGoalKb) << c.name;
  }
}

TEST(HostileBmpTest, RlePicturesTheirRunsCoverStillDecode) {
  // Every pixel painted: larger than the size allowed without runs.
  std::string full;
  for (int y = 0; y < 1024; ++y) full += RleRow(2048, static_cast<uint8_t>(y % 256));
  // BMP rows are stored bottom-up, so encoded row y lands on picture row 1023 - y. Row 0 (value 0)
  // is the bottom, row 1023 (value 255) is the top, and row 100 (value 0x64) is picture row 923.
  const Bitmap a = LoadBmpBytes(Bmp(2048, 1024, 8, 1, full + std::string("\x00\x01", 2)));
  ASSERT_EQ(a.Width(), 2048);
  ASSERT_EQ(a.Height(), 1024);
  EXPECT_EQ(a.PixelColor(2047, 1023), 0u);           // bottom row, value 0
  EXPECT_EQ(a.PixelColor(0, 0), 0xFFFFFFu);          // top row, value 255
  EXPECT_EQ(a.PixelColor(1000, 1023 - 100), 0x646464u);

  // One row in eight painted, the others left by early line ends: within
  // what the runs may leave open.
  std::string sparse;
  // Encoded rows 0, 8, 16 and so on are painted with 200. Row 0 is picture row 999 (0xC8C8C8),
  // while encoded row 1, picture row 998, is left open and reads 0.
  for (int y = 0; y < 1000; ++y) sparse += y % 8 == 0 ? RleRow(1500, 200) : std::string("\x00\x00", 2);
  const Bitmap b = LoadBmpBytes(Bmp(1500, 1000, 8, 1, sparse));
  ASSERT_EQ(b.Width(), 1500);
  EXPECT_EQ(b.PixelColor(700, 999), 0xC8C8C8u);
  EXPECT_EQ(b.PixelColor(700, 998), 0u);
}

// ---------------------------------------------------------------- JPEG

struct JpegRecipe {
  // The default is a 64 x 64 baseline Huffman encode with noisy pixels.
  int w = 64, h = 64;
  bool progressive = false;
  bool arithmetic = false;
  bool noisy = true;
};

// Encodes with libjpeg into a memory buffer at quality 90, adding the simple progressive scan
// script or arithmetic coding as the recipe asks.
std::string EncodeTestJpeg(const JpegRecipe& r) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = static_cast<JDIMENSION>(r.w);
  c.image_height = static_cast<JDIMENSION>(r.h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  if (r.progressive) jpeg_simple_progression(&c);
  c.arith_code = r.arithmetic ? TRUE : FALSE;
  jpeg_start_compress(&c, TRUE);
  // A fixed seed makes the bytes the same on every run; random red and green compress poorly, so
  // each pixel costs more scan bytes.
  std::mt19937 rng(3);
  std::vector<uint8_t> row(static_cast<size_t>(r.w) * 3);
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < r.w; ++x) {
      const unsigned y = c.next_scanline;
      row[3 * x] = static_cast<uint8_t>(r.noisy ? rng() : x);
      row[3 * x + 1] = static_cast<uint8_t>(r.noisy ? rng() : y);
      row[3 * x + 2] = static_cast<uint8_t>(x + y);
    }
    JSAMPROW rp = row.data();
    jpeg_write_scanlines(&c, &rp, 1);
  }
  jpeg_finish_compress(&c);
  // The bytes are copied out before the compressor is destroyed and the buffer from jpeg_mem_dest
  // is freed.
  std::string out(reinterpret_cast<char*>(mem), size);
  jpeg_destroy_compress(&c);
  std::free(mem);
  return out;
}

// Returns the offset of the first FF marker pair at or after from, or npos; i + 1 < size keeps the
// second byte inside the string.
size_t FindMarker(const std::string& s, uint8_t marker, size_t from = 0) {
  for (size_t i = from; i + 1 < s.size(); ++i)
    if (static_cast<uint8_t>(s[i]) == 0xFF && static_cast<uint8_t>(s[i + 1]) == marker) return i;
  return std::string::npos;
}

// The frame header's height and width set to w x h.
std::string WithFrameSize(std::string s, int w, int h) {
  size_t sof = std::string::npos;
  // SOF0, SOF1 and SOF2 cover the Huffman encodes; SOF9 and SOF10 cover the arithmetic ones,
  // sequential and progressive.
  for (uint8_t m : {0xC0, 0xC1, 0xC2, 0xC9, 0xCA}) {
    sof = FindMarker(s, m);
    if (sof != std::string::npos) break;
  }
  EXPECT_NE(sof, std::string::npos);
  // After the marker (2 bytes), length (2) and precision (1), the frame header holds height and
  // width big-endian at +5..+8.
  s[sof + 5] = static_cast<char>(h >> 8);
  s[sof + 6] = static_cast<char>(h);
  s[sof + 7] = static_cast<char>(w >> 8);
  s[sof + 8] = static_cast<char>(w);
  return s;
}

Bitmap DecodeJpeg(const std::string& bytes) {
  Bitmap b;
  LoadJpegMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), b);
  return b;
}

TEST(HostileJpegTest, HugeDeclaredSizesWithFewBytesAreRefusedCheaply) {
  TempDir dir;
  const struct {
    const char* name;
    JpegRecipe recipe;
  } cases[] = {
      {"baseline", {}},
      {"progressive", {64, 64, true, false, true}},
      {"arithmetic", {64, 64, false, true, true}},
      {"progressive arithmetic", {64, 64, true, true, true}},
  };
  for (const auto& c : cases) {
    // The frame claims 16384 x 16384 while the scan holds only 64 x 64 worth of data.
    const std::string bytes = WithFrameSize(EncodeTestJpeg(c.recipe), 16384, 16384);
    ASSERT_LT(bytes.size(), 20000u) << c.name;
    const std::string path = dir.Write("huge.jpg", bytes);
    const std::string expected = "JPEG error: the file is too short for a picture of 16384 x 16384";
    // b starts as 3 x 3 and must still be 3 x 3 after both refusals, so a failed load leaves the
    // target untouched.
    Bitmap b(3, 3);
    EXPECT_EQ(ErrorOf([&] { LoadJpegFile(path, b); }), expected) << c.name;
    // The scaled loader with null size outputs must refuse with the same message.
    EXPECT_EQ(ErrorOf([&] { LoadJpegFileScaled(path, 100, 100, b, nullptr, nullptr); }), expected) << c.name;
    EXPECT_EQ(b.Width(), 3) << c.name;
    const long extra = testsupport::ExtraPeakMemoryKb([&] {
      Bitmap scratch;
      ErrorOf([&] { LoadJpegFile(path, scratch); });
    });
    EXPECT_GE(extra, 0) << c.name;
    EXPECT_LT(extra, kMemoryGoalKb) << c.name;
  }
}

TEST(HostileJpegTest, BytesAfterTheEndOfThePictureDescribeNothing) {
  // 2048 x 2048 needs 12 KB of scan at the least; the file has 7 KB of it
  // and then 10 KB of filler after its end marker.
  const std::string bytes = WithFrameSize(EncodeTestJpeg({}), 2048, 2048) + std::string(10000, 'x');
  // 7 KB of scan plus 10 KB of filler would exceed 12 KB, so the check must count only bytes up to
  // the end marker, not the file size.
  EXPECT_EQ(ErrorOf([&] { DecodeJpeg(bytes); }), "JPEG error: the file is too short for a picture of 2048 x 2048");
}

TEST(HostileJpegTest, ACutScanShowsWhatItHoldsOrIsRefused) {
  for (bool progressive : {false, true}) {
    const std::string name = progressive ? "progressive" : "baseline";
    JpegRecipe r;
    r.w = 256;
    r.h = 256;
    r.progressive = progressive;
    const std::string whole = EncodeTestJpeg(r);
    const Bitmap full = DecodeJpeg(whole);
    const size_t sos = FindMarker(whole, 0xDA);
    ASSERT_NE(sos, std::string::npos);

    // Cut inside the first row of blocks of the first scan: nothing to show.
    JpegRecipe wide = r;
    wide.w = 2048;
    wide.h = 64;
    const std::string wideBytes = EncodeTestJpeg(wide);
    // Only 500 bytes of a 2048-wide scan are kept; the test expects libjpeg's premature-end
    // message to come through as the error.
    EXPECT_EQ(ErrorOf([&] { DecodeJpeg(wideBytes.substr(0, FindMarker(wideBytes, 0xDA) + 500)); }),
              "JPEG error: Premature end of JPEG file")
        << name;

    // Cut in the middle: the top as the whole file shows it; the bottom
    // is filled.
    const Bitmap cut = DecodeJpeg(whole.substr(0, progressive ? whole.size() * 3 / 4 : whole.size() / 2));
    ASSERT_EQ(cut.Width(), 256) << name;
    ASSERT_EQ(cut.Height(), 256) << name;
    if (!progressive) {
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) ASSERT_EQ(cut.PixelColor(x, y), full.PixelColor(x, y)) << name << " " << x << "," << y;
      for (int x = 0; x < 256; ++x) EXPECT_EQ(cut.PixelColor(x, 255), 0x808080u) << name << " " << x;
    }
    int differentFromFirst = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) differentFromFirst += cut.PixelColor(x, y) != cut.PixelColor(0, 0);
    // More than 8192 of the 65536 pixels must differ from the top-left one, so a flat fill would
    // not pass.
    EXPECT_GT(differentFromFirst, 256 * 32) << name;
  }
}

TEST(HostileJpegTest, PicturesAtTheLargestSideStillDecode) {
  for (const auto& size : {std::pair{16384, 16}, std::pair{16, 16384}}) {
    JpegRecipe r;
    r.w = size.first;
    r.h = size.second;
    // Plain gradients keep these long, thin encodes small.
    r.noisy = false;
    const Bitmap b = DecodeJpeg(EncodeTestJpeg(r));
    EXPECT_EQ(b.Width(), size.first);
    EXPECT_EQ(b.Height(), size.second);
  }
}

// ------------------------------------------------------- special files

TEST(SpecialFileTest, OnlyRegularFilesAreReadAsPictures) {
  TempDir dir;
  for (const std::string ext : {".jpg", ".bmp"}) {
    // Each entry pairs a kind ("FIFO" or a device) with a path ending in the picture extension.
    const auto specials = testsupport::MakeSpecialFiles(dir.path(), ext);
    ASSERT_GE(specials.size(), 2u);
    for (const auto& [what, path] : specials) {
      // The FIFO case gets its own path; the other kinds get a path that does not exist.
      testsupport::FifoUnblocker unblock(what == "FIFO" ? path : dir / "none");
      const std::string expected = "Cannot read file \"" + path + "\": " +
                                   (what == "FIFO" ? "is a FIFO, not a picture file" : "is a device, not a picture file");
      Bitmap b(2, 2);
      EXPECT_EQ(ErrorOf([&] { LoadJpegFile(path, b); }), expected) << what;
      EXPECT_EQ(ErrorOf([&] { LoadJpegFileScaled(path, 10, 10, b, nullptr, nullptr); }), expected) << what;
      EXPECT_EQ(ErrorOf([&] { LoadBmpFile(path, b); }), expected) << what;
      EXPECT_EQ(ErrorOf([&] { JpegImage().LoadFromFile(path); }), expected) << what;
      // After every refusal, b keeps its 2 x 2 size.
      EXPECT_EQ(b.Width(), 2) << what;
      std::string why;
      // OpenPictureFile gives -1 and fills why with the same text the loaders throw.
      EXPECT_EQ(OpenPictureFile(path, &why), -1) << what;
      EXPECT_EQ(why, expected) << what;
    }
  }
  // A folder named like a JPEG is refused as a folder, so the extension alone does not make a path
  // readable.
  const std::string folder = dir.MakeDir("pictures.jpg");
  Bitmap b;
  EXPECT_EQ(ErrorOf([&] { LoadJpegFile(folder, b); }), "Cannot read file \"" + folder + "\": is a folder");
}

}  // namespace
}  // namespace graphics
