/*
 * Tests the BMP reader and writer and the row-by-row BmpPicture path. BuildBmp and PackRows build
 * BMP bytes in memory from a BmpRecipe, so every header size, depth, compression and kind of
 * damage can be produced on the spot, while the expected pixels are computed separately from the
 * same palette and channel-level functions. Decode tests compare LoadBmpFile or LoadBmpMemory
 * output pixel by pixel; error tests require PictureError and a target bitmap left as it was. The
 * BmpRowsTest group checks that a BmpPicture, loaded from a file or from memory, gives through
 * ForEachRow, StretchDrawBmp and SaveBmpAsJpeg exactly what decoding the whole picture and then
 * calling StretchDraw or EncodeJpeg gives.
 */
#include "graphics/bmp_codec.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

#include "graphics/bmp_to_jpeg.h"
#include "graphics/dib.h"
#include "graphics/jpeg_codec.h"
#include "support/temp_dir.h"

namespace graphics {
namespace {

using testsupport::TempDir;

// Little-endian, low byte first, as BMP header fields are stored; Put32 follows the same rule.
void Put16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
// Grows the string by four bytes and writes the value there, used for masks that follow a 40-byte
// header.
void Append32(std::string& s, uint32_t v) {
  s.resize(s.size() + 4);
  Put32(s, s.size() - 4, v);
}

struct Rgb {
  uint8_t r, g, b;
};

// What goes into one test BMP file.
struct BmpRecipe {
  // 12 selects the short core header with 16-bit fields; 40 and larger use 32-bit fields.
  uint32_t headerSize = 40;
  int32_t width = 0;
  int32_t height = 0;  // negative: top-down
  int bpp = 24;
  // BMP compression code: these tests use 0 for plain rows, 1 for RLE8, 2 for RLE4 and 3 for bit
  // fields.
  uint32_t compression = 0;
  // Declared palette length; 0 means a full table for the depth.
  uint32_t clrUsed = 0;
  std::vector<Rgb> palette;
  // Written only when not empty.
  std::vector<uint32_t> masks;  // R, G, B
  std::string pixels;           // rows as stored
  // Written as the pixel offset in the file header; any value of 0 or more is used as it stands,
  // even when wrong.
  int64_t offBits = -1;         // -1: right after the colour table
};

std::string BuildBmp(const BmpRecipe& s) {
  std::string info(s.headerSize, '\0');
  Put32(info, 0, s.headerSize);
  // The 12-byte form: width, height, planes and bit count as 16-bit fields at offsets 4, 6, 8 and
  // 10.
  if (s.headerSize == 12) {
    Put16(info, 4, static_cast<uint32_t>(s.width));
    Put16(info, 6, static_cast<uint32_t>(s.height));
    Put16(info, 8, 1);
    Put16(info, 10, s.bpp);
  } else {
    // Larger headers: width at 4, height at 8, planes at 12, bit count at 14, compression at 16,
    // image size at 20 and palette length at 32.
    Put32(info, 4, static_cast<uint32_t>(s.width));
    Put32(info, 8, static_cast<uint32_t>(s.height));
    Put16(info, 12, 1);
    Put16(info, 14, s.bpp);
    Put32(info, 16, s.compression);
    Put32(info, 20, static_cast<uint32_t>(s.pixels.size()));
    Put32(info, 32, s.clrUsed);
    if (!s.masks.empty()) {
      // Headers of 52 bytes or more hold the three masks at offset 40; a 40-byte header gets them
      // appended after it, before the palette.
      if (s.headerSize >= 52) {
        for (size_t i = 0; i < 3; ++i) Put32(info, 40 + 4 * i, s.masks[i]);
      } else {
        for (uint32_t m : s.masks) Append32(info, m);
      }
    }
  }
  for (const Rgb& c : s.palette) {
    info.push_back(static_cast<char>(c.b));
    info.push_back(static_cast<char>(c.g));
    info.push_back(static_cast<char>(c.r));
    // Palette entries are stored blue, green, red, plus a zero fourth byte except in the 12-byte
    // form, which uses 3-byte entries.
    if (s.headerSize != 12) info.push_back('\0');
  }
  std::string file(14, '\0');
  file[0] = 'B';
  file[1] = 'M';
  // With offBits at -1 the rows start right after the palette: 14 bytes of file header plus the
  // info block.
  const uint32_t off = s.offBits >= 0 ? static_cast<uint32_t>(s.offBits) : static_cast<uint32_t>(14 + info.size());
  // The file size goes at offset 2 and the pixel offset at 10, so these are the offsets Patched
  // rewrites below.
  Put32(file, 2, static_cast<uint32_t>(14 + info.size() + s.pixels.size()));
  Put32(file, 10, off);
  return file + info + s.pixels;
}

// Packs per-pixel values (index or raw value, top row first) into rows of
// bpp bits padded to 4 bytes, bottom-up unless topDown.
std::string PackRows(const std::vector<std::vector<uint32_t>>& px, int bpp, bool topDown = false) {
  const size_t w = px[0].size();
  // Row bits rounded up to a multiple of 32 bits: 5 pixels at 24 bits is 120 bits, so a 16-byte
  // stride; at 1 bit, 4 bytes.
  const size_t stride = ((w * bpp + 31) / 32) * 4;
  std::string out;
  for (size_t k = 0; k < px.size(); ++k) {
    // Bottom-up files store the last picture row first.
    const auto& row = px[topDown ? k : px.size() - 1 - k];
    std::string r(stride, '\0');
    for (size_t x = 0; x < w; ++x) {
      const uint32_t v = row[x];
      switch (bpp) {
        // At 1 bit the leftmost pixel is the top bit of its byte; at 4 bits an even x takes the
        // high nibble.
        case 1: r[x / 8] = static_cast<char>(r[x / 8] | (v & 1) << (7 - x % 8)); break;
        case 4: r[x / 2] = static_cast<char>(r[x / 2] | (v & 15) << (x % 2 ? 0 : 4)); break;
        case 8: r[x] = static_cast<char>(v); break;
        case 16: Put16(r, 2 * x, v); break;
        case 24:
          r[3 * x] = static_cast<char>(v);
          r[3 * x + 1] = static_cast<char>(v >> 8);
          r[3 * x + 2] = static_cast<char>(v >> 16);
          break;
        case 32: Put32(r, 4 * x, v); break;
      }
    }
    out += r;
  }
  return out;
}

// Reference pictures are 5 x 3, an odd width, so 24-bit rows need padding (15 bytes to 16).
constexpr int kW = 5, kH = 3;

std::vector<Rgb> Palette(int n) {
  std::vector<Rgb> p;
  // Red is i * 37 + 5 wrapped to a byte, and because 37 is odd it differs for each of the 256
  // indices, so a wrong index shows as a wrong colour.
  for (int i = 0; i < n; ++i) p.push_back({static_cast<uint8_t>(i * 37 + 5), static_cast<uint8_t>(255 - i * 11), static_cast<uint8_t>(i * 3)});
  return p;
}

// Indices of the reference picture, top row first.
std::vector<std::vector<uint32_t>> Indices(int n) {
  std::vector<std::vector<uint32_t>> v(kH, std::vector<uint32_t>(kW));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) v[y][x] = static_cast<uint32_t>((x + 2 * y) % n);
  return v;
}

// Builds the 0xBBGGRR colour value of a palette entry.
Color ToColor(Rgb c) { return c.r | (c.g << 8) | (c.b << 16); }

std::vector<std::vector<Color>> IndexedColors(int n, const std::vector<Rgb>& pal) {
  auto idx = Indices(n);
  std::vector<std::vector<Color>> out(kH, std::vector<Color>(kW));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) out[y][x] = idx[y][x] < pal.size() ? ToColor(pal[idx[y][x]]) : 0;
  return out;
}

// Channel levels for direct-colour pictures: (r, g, b) per pixel as levels
// of a channel with `levels` steps.
uint32_t Level(int x, int y, int ch, uint32_t max) { return (static_cast<uint32_t>(x * 7 + y * 13 + ch * 5) * 3) % (max + 1); }

// Expected 8-bit value of a level, rounded: a 5-bit level 16 gives 16 * 255 / 31 = 131.6, so 132.
uint8_t Scale(uint32_t v, uint32_t max) { return static_cast<uint8_t>(std::lround(v * 255.0 / max)); }

struct DirectLayout {
  int bpp;
  uint32_t masks[3];
};

std::vector<std::vector<uint32_t>> DirectValues(const DirectLayout& l) {
  std::vector<std::vector<uint32_t>> v(kH, std::vector<uint32_t>(kW));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint32_t word = 0;
      for (int c = 0; c < 3; ++c) {
        const uint32_t m = l.masks[c];
        // countr_zero gives the mask's lowest set bit and m >> shift the channel maximum; 0x07E0
        // gives shift 5 and maximum 63.
        const int shift = std::countr_zero(m);
        word |= Level(x, y, c, m >> shift) << shift;
      }
      v[y][x] = word;
    }
  return v;
}

std::vector<std::vector<Color>> DirectColors(const DirectLayout& l) {
  std::vector<std::vector<Color>> out(kH, std::vector<Color>(kW));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t ch[3];
      for (int c = 0; c < 3; ++c) {
        const uint32_t max = l.masks[c] >> std::countr_zero(l.masks[c]);
        ch[c] = Scale(Level(x, y, c, max), max);
      }
      // The first mask's channel goes in the low byte of the colour value, the third in the top
      // one.
      out[y][x] = ch[0] | (ch[1] << 8) | (ch[2] << 16);
    }
  return out;
}

// A decode case: the file recipe, the PixelFormat the decoder must report and the pixels it must
// produce, each built fresh on call.
struct Variant {
  const char* name;
  std::function<BmpRecipe()> make;
  PixelFormat format;
  std::function<std::vector<std::vector<Color>>()> expected;
};

// paletteSize entries are written and clrUsed declared, while indexRange limits which indices the
// pixels use, so the three can disagree.
BmpRecipe Indexed(uint32_t header, int bpp, int paletteSize, uint32_t clrUsed, int indexRange) {
  BmpRecipe s;
  s.headerSize = header;
  s.width = kW;
  s.height = kH;
  s.bpp = bpp;
  s.clrUsed = clrUsed;
  s.palette = Palette(paletteSize);
  s.pixels = PackRows(Indices(indexRange), bpp);
  return s;
}

BmpRecipe Direct(uint32_t header, const DirectLayout& l, uint32_t compression, bool topDown = false) {
  BmpRecipe s;
  s.headerSize = header;
  s.width = kW;
  s.height = topDown ? -kH : kH;
  s.bpp = l.bpp;
  s.compression = compression;
  // Masks are written only for compression 3; with compression 0 the layout serves only to build
  // the pixel values.
  if (compression == 3) s.masks.assign(l.masks, l.masks + 3);
  s.pixels = PackRows(DirectValues(l), l.bpp, topDown);
  return s;
}

// k555 with compression 0 is the default 16-bit layout; kOdd32 keeps its channels in the upper
// three bytes and k10bit uses 10-bit channels scaled from a maximum of 1023.
const DirectLayout k555{16, {0x7C00, 0x03E0, 0x001F}};
const DirectLayout k565{16, {0xF800, 0x07E0, 0x001F}};
const DirectLayout k888{24, {0xFF0000, 0xFF00, 0xFF}};
const DirectLayout k8888{32, {0xFF0000, 0xFF00, 0xFF}};
const DirectLayout kOdd32{32, {0xFF000000, 0x00FF0000, 0x0000FF00}};
const DirectLayout k10bit{32, {0x3FF00000, 0x000FFC00, 0x000003FF}};

std::vector<Variant> Variants() {
  // Covers 12-byte and larger headers, short and declared palettes, indices past the palette,
  // masks inside or after the header and top-down rows; 16-bit 555 pictures must report Bpp15 and
  // 565 pictures Bpp16.
  return {
      {"1bit", [] { return Indexed(40, 1, 2, 0, 2); }, PixelFormat::Bpp1, [] { return IndexedColors(2, Palette(2)); }},
      {"1bit_os2", [] { return Indexed(12, 1, 2, 0, 2); }, PixelFormat::Bpp1, [] { return IndexedColors(2, Palette(2)); }},
      {"4bit", [] { return Indexed(40, 4, 16, 0, 16); }, PixelFormat::Bpp4, [] { return IndexedColors(16, Palette(16)); }},
      {"4bit_short_palette", [] { return Indexed(40, 4, 6, 6, 6); }, PixelFormat::Bpp4, [] { return IndexedColors(6, Palette(6)); }},
      {"8bit", [] { return Indexed(40, 8, 256, 0, 7); }, PixelFormat::Bpp8, [] { return IndexedColors(7, Palette(256)); }},
      {"8bit_os2", [] { return Indexed(12, 8, 256, 0, 7); }, PixelFormat::Bpp8, [] { return IndexedColors(7, Palette(256)); }},
      {"8bit_clrused", [] { return Indexed(40, 8, 9, 9, 9); }, PixelFormat::Bpp8, [] { return IndexedColors(9, Palette(9)); }},
      {"8bit_index_past_palette", [] { return Indexed(40, 8, 4, 4, 7); }, PixelFormat::Bpp8, [] { return IndexedColors(7, Palette(4)); }},
      {"8bit_v5_header", [] { return Indexed(124, 8, 16, 16, 16); }, PixelFormat::Bpp8, [] { return IndexedColors(16, Palette(16)); }},
      {"16bit_555", [] { return Direct(40, k555, 0); }, PixelFormat::Bpp15, [] { return DirectColors(k555); }},
      {"16bit_555_fields", [] { return Direct(40, k555, 3); }, PixelFormat::Bpp15, [] { return DirectColors(k555); }},
      {"16bit_565_fields", [] { return Direct(40, k565, 3); }, PixelFormat::Bpp16, [] { return DirectColors(k565); }},
      {"16bit_565_v2_header", [] { return Direct(52, k565, 3); }, PixelFormat::Bpp16, [] { return DirectColors(k565); }},
      {"16bit_565_v3_header", [] { return Direct(56, k565, 3); }, PixelFormat::Bpp16, [] { return DirectColors(k565); }},
      {"24bit", [] { return Direct(40, k888, 0); }, PixelFormat::Bpp24, [] { return DirectColors(k888); }},
      {"24bit_top_down", [] { return Direct(40, k888, 0, true); }, PixelFormat::Bpp24, [] { return DirectColors(k888); }},
      {"24bit_v4_header", [] { return Direct(108, k888, 0); }, PixelFormat::Bpp24, [] { return DirectColors(k888); }},
      {"32bit", [] { return Direct(40, k8888, 0); }, PixelFormat::Bpp32, [] { return DirectColors(k8888); }},
      {"32bit_top_down", [] { return Direct(40, k8888, 0, true); }, PixelFormat::Bpp32, [] { return DirectColors(k8888); }},
      {"32bit_fields_v4", [] { return Direct(108, kOdd32, 3); }, PixelFormat::Bpp32, [] { return DirectColors(kOdd32); }},
      {"32bit_10bit_fields_v5", [] { return Direct(124, k10bit, 3); }, PixelFormat::Bpp32, [] { return DirectColors(k10bit); }},
      {"32bit_fields_after_header", [] { return Direct(40, kOdd32, 3); }, PixelFormat::Bpp32, [] { return DirectColors(kOdd32); }},
  };
}

// Takes the string by value and overwrites a little-endian field of the copy; in these files
// offset 10 is the pixel offset, 14 the header size, 18 the width, 22 the height, 28 the bit count
// and 30 the compression.
std::string Patched(std::string s, size_t at, uint32_t v, int bytes = 4) {
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
  return s;
}

void ExpectPixels(const Bitmap& b, const std::vector<std::vector<Color>>& want, const std::string& name) {
  ASSERT_EQ(b.Width(), static_cast<int>(want[0].size())) << name;
  ASSERT_EQ(b.Height(), static_cast<int>(want.size())) << name;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      EXPECT_EQ(b.PixelColor(x, y), want[y][x]) << name << " at " << x << "," << y;
}

TEST(BmpReadTest, EveryVariantDecodesToTheRightPixelsAndDepth) {
  TempDir dir;
  for (const Variant& v : Variants()) {
    const std::string path = dir.Write(std::string(v.name) + ".bmp", BuildBmp(v.make()));
    Bitmap b;
    // Each variant goes through a real file, so LoadBmpFile is covered too.
    ASSERT_NO_THROW(LoadBmpFile(path, b)) << v.name;
    EXPECT_EQ(b.Format(), v.format) << v.name;
    ExpectPixels(b, v.expected(), v.name);
  }
}

TEST(BmpReadTest, PaletteCutShortByThePixelOffset) {
  // clrUsed says 0 (full table) but the rows start after 3 entries.
  BmpRecipe s = Indexed(40, 8, 3, 0, 3);
  // Only 3 palette entries fit before the pixel offset, so the decoder must take the table length
  // from the offset and not from the full 256 that clrUsed 0 implies.
  s.offBits = 14 + 40 + 3 * 4;
  Bitmap b;
  const std::string bytes = BuildBmp(s);
  LoadBmpMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), b);
  ExpectPixels(b, IndexedColors(3, Palette(3)), "cut palette");
}

TEST(BmpReadTest, BogusPixelOffsetFallsBackToRowsAfterTheTable) {
  // An offset of 0, one inside the header and one far past the end are all ignored, and the rows
  // are read right after the palette.
  for (uint32_t off : {0u, 20u, 0xFFFFFF00u}) {
    const std::string bytes = Patched(BuildBmp(Indexed(40, 8, 256, 0, 7)), 10, off);
    Bitmap b;
    LoadBmpMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), b);
    ExpectPixels(b, IndexedColors(7, Palette(256)), "offset " + std::to_string(off));
  }
}

TEST(BmpReadTest, GapBeforeThePixelsIsHonoured) {
  BmpRecipe s = Direct(40, k888, 0);
  // Ten filler bytes sit between header and rows; a valid offset must be followed, otherwise the
  // 0x77 bytes would be read as pixels.
  s.offBits = 14 + 40 + 10;
  s.pixels = std::string(10, '\x77') + s.pixels;
  const std::string bytes = BuildBmp(s);
  Bitmap b;
  LoadBmpMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), b);
  ExpectPixels(b, DirectColors(k888), "gap");
}

std::string RlePicture(int bpp, const std::string& data, int w, int h) {
  BmpRecipe s;
  s.width = w;
  s.height = h;
  s.bpp = bpp;
  // Compression 1 for 8-bit runs, 2 for 4-bit runs, with a palette of 8 or 16 entries.
  s.compression = bpp == 8 ? 1 : 2;
  s.palette = Palette(bpp == 8 ? 8 : 16);
  s.pixels = data;
  return BuildBmp(s);
}

std::vector<std::vector<Color>> FromIndices(const std::vector<std::vector<int>>& idx, int n) {
  const auto pal = Palette(n);
  std::vector<std::vector<Color>> out;
  for (const auto& row : idx) {
    std::vector<Color> r;
    for (int i : row) r.push_back(ToColor(pal[i]));
    out.push_back(r);
  }
  return out;
}

TEST(BmpReadTest, Rle8WithAbsoluteRunsDeltaAndEnd) {
  const std::string data{
      "\x03\x01"            // 1 1 1
      "\x00\x03\x02\x03\x04\x00"  // absolute 2 3 4, padded to a word
      "\x05\x07"            // a run past the row end is dropped, not wrapped
      "\x00\x00"            // end of line
      "\x00\x02\x02\x01"    // delta: right 2, up 1
      "\x02\x05"            // 5 5
      "\x00\x01"            // end of bitmap
      "\x03\x06",           // never reached
      22};
  Bitmap b;
  const std::string bytes = RlePicture(8, data, 6, 3);
  LoadBmpMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), b);
  EXPECT_EQ(b.Format(), PixelFormat::Bpp8);
  // Trace: the first stored row is the bottom one, 1 1 1 then absolute 2 3 4 at x 3..5; the run of
  // 5 is dropped and end of line moves up. The delta then moves 2 right and one row further up to
  // (2, 0), where 5 5 lands. Unwritten pixels keep index 0.
  ExpectPixels(b, FromIndices({{0, 0, 5, 5, 0, 0}, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 2, 3, 4}}, 8), "rle8");
}

TEST(BmpReadTest, Rle4WithAbsoluteRuns) {
  const std::string data{
      "\x04\x12"          // 1 2 1 2
      "\x00\x03\x34\x50"  // absolute 3 4 5: only 3 fits
      "\x00\x00"
      "\x05\x67"          // 6 7 6 7 6
      "\x00\x01",
      12};
  Bitmap b;
  const std::string bytes = RlePicture(4, data, 5, 2);
  LoadBmpMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), b);
  EXPECT_EQ(b.Format(), PixelFormat::Bpp4);
  // Bottom row: 1 2 1 2, then only the first of the absolute 3 4 5 fits at x 4; the top row gets 6
  // 7 6 7 6 from the two nibbles of 0x67 alternating.
  ExpectPixels(b, FromIndices({{6, 7, 6, 7, 6}, {1, 2, 1, 2, 3}}, 16), "rle4");
}

TEST(BmpReadTest, RleDeltaOutsideThePictureWritesNothing) {
  // A delta of 255 right and 255 up leaves the picture; later runs and a second delta must write
  // nothing out of bounds, and the load must still succeed at 3 x 2.
  const std::string data{"\x00\x02\xFF\xFF" "\x04\x03" "\x00\x02\x01\x00" "\x09\x02" "\x00\x01", 14};
  Bitmap b;
  const std::string bytes = RlePicture(8, data, 3, 2);
  LoadBmpMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), b);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Height(), 2);
}

TEST(BmpWriteTest, RoundTripKeepsEveryPixel) {
  TempDir dir;
  for (const auto& size : {std::pair{1, 1}, std::pair{5, 3}, std::pair{4, 4}, std::pair{7, 2}, std::pair{33, 17}}) {
    Bitmap src(size.first, size.second);
    for (int y = 0; y < src.Height(); ++y)
      for (int x = 0; x < src.Width(); ++x) src.SetPixelColor(x, y, static_cast<Color>((x * 41 + y * 97) * 0x10307 & 0xFFFFFF));
    const std::string path = dir / "round.bmp";
    SaveBmpFile(path, src);
    const std::string bytes = testsupport::ReadFile(path);
    // Rows are 3 bytes per pixel padded to 4: a width of 7 gives 21 bytes, so 24.
    const size_t stride = (size.first * 3 + 3) & ~size_t{3};
    // 54 is the 14-byte file header plus a 40-byte info header, with no palette.
    EXPECT_EQ(bytes.size(), 54 + stride * size.second);
    EXPECT_EQ(static_cast<uint8_t>(bytes[28]), 24);  // bits per pixel
    Bitmap back;
    LoadBmpFile(path, back);
    EXPECT_EQ(back.Format(), PixelFormat::Bpp24);
    ASSERT_EQ(back.Width(), src.Width());
    ASSERT_EQ(back.Height(), src.Height());
    for (int y = 0; y < src.Height(); ++y)
      for (int x = 0; x < src.Width(); ++x) ASSERT_EQ(back.PixelColor(x, y), src.PixelColor(x, y));
  }
}

// Counts directory entries, so a test can see that no temporary file was left beside the output.
int CountEntries(const std::string& dir) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

TEST(BmpWriteTest, ReplacesAnExistingFileAndLeavesNoTemporary) {
  TempDir dir;
  const std::string path = dir.Write("old.bmp", "old contents");
  ::chmod(path.c_str(), 0640);
  Bitmap b(3, 3);
  SaveBmpFile(path, b);
  Bitmap back;
  LoadBmpFile(path, back);
  EXPECT_EQ(back.Width(), 3);
  EXPECT_EQ(CountEntries(dir.path()), 1);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The replaced file keeps its 0640 permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(BmpWriteTest, RefusesReadOnlyDestinationAndKeepsIt) {
  TempDir dir;
  const std::string path = dir.Write("ro.bmp", "keep me");
  ::chmod(path.c_str(), 0444);
  Bitmap b(2, 2);
  // A read-only file is refused, with its old contents intact and no extra file in the folder.
  EXPECT_THROW(SaveBmpFile(path, b), PictureError);
  EXPECT_EQ(testsupport::ReadFile(path), "keep me");
  EXPECT_EQ(CountEntries(dir.path()), 1);
}

TEST(BmpWriteTest, FailuresRaisePictureError) {
  TempDir dir;
  Bitmap b(2, 2);
  EXPECT_THROW(SaveBmpFile(dir / "missing/folder/x.bmp", b), PictureError);
  EXPECT_THROW(SaveBmpFile(dir.path(), b), PictureError);  // a folder
  Bitmap empty;
  // An empty bitmap is refused before any file appears.
  EXPECT_THROW(SaveBmpFile(dir / "empty.bmp", empty), PictureError);
  EXPECT_FALSE(testsupport::Exists(dir / "empty.bmp"));
  EXPECT_EQ(CountEntries(dir.path()), 0);
}

TEST(BmpReadTest, MissingFileIsAPictureError) {
  TempDir dir;
  Bitmap b;
  EXPECT_THROW(LoadBmpFile(dir / "nope.bmp", b), PictureError);
  // A folder given as the path is also refused.
  EXPECT_THROW(LoadBmpFile(dir.path(), b), PictureError);
}


TEST(BmpReadTest, BadFilesRaisePictureErrorAndLeaveTheBitmapAlone) {
  const std::string good24 = BuildBmp(Direct(40, k888, 0));
  const std::string good8 = BuildBmp(Indexed(40, 8, 256, 0, 7));
  BmpRecipe fields = Direct(40, k565, 3);
  fields.masks = {0, 0, 0};
  BmpRecipe rleTrunc;
  rleTrunc.width = 4;
  rleTrunc.height = 2;
  rleTrunc.bpp = 8;
  rleTrunc.compression = 1;
  rleTrunc.palette = Palette(4);
  // The absolute run announces 8 indices but only 2 bytes follow.
  rleTrunc.pixels = std::string("\x00\x08\x01\x02", 4);  // absolute run of 8, 2 bytes given
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"signature only", "BM"},
      {"not a bitmap", "GIF89a and some more bytes for the header"},
      {"truncated header", good24.substr(0, 30)},
      {"truncated rows", good24.substr(0, good24.size() - 5)},
      {"zero width", Patched(good24, 18, 0)},
      {"zero height", Patched(good24, 22, 0)},
      {"negative width", Patched(good24, 18, static_cast<uint32_t>(-5))},
      {"most negative height", Patched(good24, 22, 0x80000000u)},
      {"huge dimensions", Patched(Patched(good24, 18, 100000), 22, 100000)},
      {"too many pixels", Patched(Patched(good24, 18, 60000), 22, 60000)},
      {"bit count 7", Patched(good24, 28, 7, 2)},
      {"bit count 0", Patched(good24, 28, 0, 2)},
      {"header size 200", Patched(good24, 14, 200)},
      {"header size 0", Patched(good24, 14, 0)},
      {"unknown compression", Patched(good24, 30, 9)},
      {"RLE8 on 24 bits", Patched(good24, 30, 1)},
      {"JPEG compression", Patched(good24, 30, 4)},
      {"bit fields with no bits", BuildBmp(fields)},
      {"RLE run past the data", BuildBmp(rleTrunc)},
      {"top-down RLE", Patched(BuildBmp(rleTrunc), 22, static_cast<uint32_t>(-2))},
  };
  for (const auto& c : cases) {
    Bitmap b(2, 2);
    // The 2x2 red fill lets the test see that a refused load left the bitmap untouched.
    b.FillRect({0, 0, 2, 2}, 0x0000FF);
    try {
      LoadBmpMemory(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), b);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const PictureError& e) {
      // Every refusal must carry the same message text.
      EXPECT_NE(std::string(e.what()).find("Bitmap image is not valid"), std::string::npos) << c.name;
    }
    EXPECT_EQ(b.Width(), 2) << c.name;
    EXPECT_EQ(b.PixelColor(1, 1), 0x0000FFu) << c.name;
  }
}

TEST(BmpReadTest, DamagedCopiesNeverCrash) {
  // Random damage to valid files of several kinds must end in an error or
  // in a picture of sane size, never in a crash or an over-read (run under
  // AddressSanitizer to see the latter).
  const std::string seeds[] = {
      BuildBmp(Direct(40, k888, 0)), BuildBmp(Indexed(40, 8, 256, 0, 7)), BuildBmp(Indexed(12, 4, 16, 0, 16)),
      BuildBmp(Direct(124, k10bit, 3)), RlePicture(8, std::string("\x03\x01\x00\x03\x02\x03\x04\x00\x00\x00\x02\x05\x00\x01", 14), 6, 3),
      RlePicture(4, std::string("\x04\x12\x00\x03\x34\x50\x00\x00\x05\x67\x00\x01", 12), 5, 2)};
  std::mt19937 rng(1234);
  int decoded = 0, refused = 0;
  for (const std::string& seed : seeds) {
    for (int i = 0; i < 400; ++i) {
      std::string s = seed;
      const int flips = 1 + static_cast<int>(rng() % 4);
      // One to four random byte overwrites per copy, and one copy in five also cut to a random
      // length.
      for (int k = 0; k < flips; ++k) s[rng() % s.size()] = static_cast<char>(rng());
      if (rng() % 5 == 0) s.resize(rng() % s.size());
      Bitmap b;
      try {
        LoadBmpMemory(reinterpret_cast<const uint8_t*>(s.data()), s.size(), b);
        ASSERT_GT(b.Width(), 0);
        // A picture that decodes must have a positive width and stay within kMaxPicturePixels.
        ASSERT_LE(int64_t{b.Width()} * b.Height(), kMaxPicturePixels);
        ++decoded;
      } catch (const PictureError&) {
        ++refused;
      }
    }
  }
  // Both outcomes must occur, so the damage neither always breaks the files nor never does.
  EXPECT_GT(decoded, 0);
  EXPECT_GT(refused, 0);
}

TEST(BmpReadTest, RandomBytesAreRefused) {
  std::mt19937 rng(99);
  for (int i = 0; i < 200; ++i) {
    std::string s(rng() % 300, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    // Half the inputs start with the BM signature, so the header parser is reached and not just
    // the signature check.
    if (s.size() >= 2 && i % 2 == 0) s[0] = 'B', s[1] = 'M';
    Bitmap b;
    try {
      LoadBmpMemory(reinterpret_cast<const uint8_t*>(s.data()), s.size(), b);
      EXPECT_GT(b.Width(), 0);
    } catch (const PictureError&) {
    }
  }
  Bitmap b;
  // A null buffer of length zero must throw and not crash.
  EXPECT_THROW(LoadBmpMemory(nullptr, 0, b), PictureError);
}

// --- Rows handed out one at a time -----------------------------------------

// RLE8 or RLE4 runs of random indices for a w x h picture: encoded runs and
// absolute runs, each row closed by an end of line.
std::string RandomRle(int bpp, int w, int h, std::mt19937& rng) {
  std::string out;
  const uint32_t mask = bpp == 8 ? 0xFF : 0x0F;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w;) {
      // Run length 1..40, capped at what is left of the row.
      int n = std::min(w - x, 1 + static_cast<int>(rng() % 40));
      // Absolute mode needs at least 3 pixels, since a count of 0, 1 or 2 after the zero escape
      // means end of line, end of bitmap or delta.
      if (n >= 3 && rng() % 2) {
        out += '\0';
        out += static_cast<char>(n);
        // RLE4 packs two indices per byte; an absolute run of odd byte length is padded to an even
        // one.
        const int bytes = bpp == 8 ? n : (n + 1) / 2;
        for (int i = 0; i < bytes; ++i) out += static_cast<char>(rng());
        if (bytes % 2) out += '\0';
      } else {
        out += static_cast<char>(n);
        // An RLE4 run byte holds two indices that alternate, so any byte value is valid there.
        out += static_cast<char>(bpp == 8 ? rng() & mask : rng());
      }
      x += n;
    }
    // Each row ends with an end of line and the whole stream with an end of bitmap.
    out += std::string("\0\0", 2);
  }
  return out + std::string("\0\1", 2);
}

struct RowKind {
  const char* name;
  int bpp;
  uint32_t compression;
  bool topDown;
  uint32_t header;
  std::vector<uint32_t> masks;
};

std::string RandomBmp(const RowKind& k, int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  BmpRecipe s;
  s.headerSize = k.header;
  s.width = w;
  s.height = k.topDown ? -h : h;
  s.bpp = k.bpp;
  s.compression = k.compression;
  s.masks = k.masks;
  if (k.bpp <= 8) {
    // Depths of 8 bits or less get a full palette of 1 << bpp random colours.
    for (int i = 0; i < (1 << k.bpp); ++i) {
      s.palette.push_back({static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())});
    }
  }
  if (k.compression == 1 || k.compression == 2) {
    s.pixels = RandomRle(k.bpp, w, h, rng);
  } else {
    // Smooth enough that shrinking averages something, noisy in every bit.
    std::vector<std::vector<uint32_t>> px(static_cast<size_t>(h), std::vector<uint32_t>(static_cast<size_t>(w)));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[y][x] = static_cast<uint32_t>(x * 3 + y * 5) * 0x01030507u ^ (rng() & 0x1F1F1F1F);
    s.pixels = PackRows(px, k.bpp, k.topDown);
  }
  return BuildBmp(s);
}

// Kinds stored as plain rows in every depth and orientation, plus the two RLE kinds; the first two
// are reused by several tests below.
const RowKind kRowKinds[] = {
    {"24bit", 24, 0, false, 40, {}},
    {"24bit_top_down", 24, 0, true, 40, {}},
    {"24bit_os2", 24, 0, false, 12, {}},
    {"32bit", 32, 0, false, 40, {}},
    {"32bit_top_down", 32, 0, true, 40, {}},
    {"32bit_fields", 32, 3, false, 40, {0xFF000000, 0x00FF0000, 0x0000FF00}},
    {"16bit_555", 16, 0, false, 40, {}},
    {"16bit_565", 16, 3, false, 40, {0xF800, 0x07E0, 0x001F}},
    {"8bit", 8, 0, false, 40, {}},
    {"8bit_top_down", 8, 0, true, 40, {}},
    {"4bit", 4, 0, false, 40, {}},
    {"1bit", 1, 0, false, 40, {}},
    {"rle8", 8, 1, false, 40, {}},
    {"rle4", 4, 2, false, 40, {}},
};

// Large pictures (also RLE ones of a few hundred KiB) are read from the
// file a piece at a time or whole, small ones whole; odd widths pad their
// rows; the last two are enlarged (one way or both).
const struct {
  int w, h;
} kRowSizes[] = {{1031, 797}, {203, 151}, {57, 41}, {101, 13}};

// A 1031 x 397 picture checked from its file, which then loses all but
// the given share of its bytes; returns the file's path.
std::string LoadThenCut(TempDir& dir, const std::string& name, uint32_t seed, size_t keepDivisor,
                        BmpPicture& picture, std::string* bytes = nullptr) {
  // Always the first kind, 24-bit bottom-up; LoadFile checks the whole file before the truncate
  // cuts it to size / keepDivisor, so later reads find a shorter file.
  const std::string data = RandomBmp(kRowKinds[0], 1031, 397, seed);
  const std::string path = dir.Write(name, data);
  picture.LoadFile(path);
  EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(data.size() / keepDivisor)), 0);
  if (bytes) *bytes = data;
  return path;
}

// Compares raw stored words, so the top byte must match as well as the colour.
void ExpectSameBitmap(const Bitmap& actual, const Bitmap& expected, const std::string& what) {
  ASSERT_EQ(actual.Width(), expected.Width()) << what;
  ASSERT_EQ(actual.Height(), expected.Height()) << what;
  for (int y = 0; y < actual.Height(); ++y)
    for (int x = 0; x < actual.Width(); ++x)
      ASSERT_EQ(actual.Scanline(y)[x], expected.Scanline(y)[x]) << what << " at " << x << "," << y;
}

// One random BMP of a row kind and size, written to a file, decoded whole,
// and checked as a row picture both from the file and from memory.
struct RowCase {
  // path's initialiser uses bytes, which works because bytes is declared before it.
  std::string what, bytes, path;
  Bitmap decoded;
  BmpPicture file, memory;
  RowCase(TempDir& dir, const RowKind& k, int w, int h, uint32_t seed, const std::string& name)
      : what(std::string(k.name) + " " + std::to_string(w) + "x" + std::to_string(h)),
        bytes(RandomBmp(k, w, h, seed)),
        path(dir.Write(name, bytes)) {
    // decoded is the reference: the whole picture decoded at once from the same bytes.
    LoadBmpMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), decoded);
    file.LoadFile(path);
    memory.LoadMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
};

TEST(BmpRowsTest, ThumbnailFromRowsIsTheStretchOfTheDecodedPicture) {
  TempDir dir;
  for (const RowKind& k : kRowKinds) {
    for (const auto& size : kRowSizes) {
      const RowCase c(dir, k, size.w, size.h, static_cast<uint32_t>(size.w * 31 + k.bpp), std::string(k.name) + ".bmp");
      const std::string& what = c.what;
      const Bitmap& decoded = c.decoded;
      Bitmap fromFile;
      LoadBmpFile(c.path, fromFile);
      ExpectSameBitmap(fromFile, decoded, what + " decoded");
      EXPECT_EQ(fromFile.Format(), decoded.Format()) << what;

      // A catalog cell's rectangle for a box of 100, and one running off
      // the cell on two sides.
      const double scale = 100.0 / std::max(size.w, size.h);
      const int tw = static_cast<int>(size.w * scale), th = static_cast<int>(size.h * scale);
      const Rect rects[] = {{(100 - tw) / 2 + 5, (100 - th) / 2 + 5, (100 - tw) / 2 + tw + 4, (100 - th) / 2 + th + 4},
                            {-13, 7, 150, 60}};
      for (const Rect& r : rects) {
        Bitmap expected(106, 106);
        expected.FillRect({0, 0, 106, 106}, 0xC0C0C0);
        Bitmap a = expected, b = expected;
        expected.StretchDraw(r, decoded);
        StretchDrawBmp(a, r, c.file);
        StretchDrawBmp(b, r, c.memory);
        ExpectSameBitmap(a, expected, what + " from the file");
        ExpectSameBitmap(b, expected, what + " from memory");
      }
    }
  }
}

TEST(BmpRowsTest, JpegFromRowsIsTheEncodingOfTheDecodedPicture) {
  TempDir dir;
  for (const RowKind& k : kRowKinds) {
    for (const auto& size : kRowSizes) {
      const RowCase c(dir, k, size.w, size.h, static_cast<uint32_t>(size.h * 17 + k.bpp), "in.bmp");
      const std::string& what = c.what;
      const Bitmap& decoded = c.decoded;
      for (const int quality : {30, 90}) {
        // The JPEG from rows must equal, byte for byte, the JPEG of the fully decoded picture at
        // both qualities.
        const std::vector<uint8_t> encoded = EncodeJpeg(decoded, quality);
        const std::string expected(encoded.begin(), encoded.end());
        SaveBmpAsJpeg(c.file, dir / "a.jpg", quality);
        SaveBmpAsJpeg(c.memory, dir / "b.jpg", quality);
        EXPECT_TRUE(testsupport::ReadFile(dir / "a.jpg") == expected) << what << " from the file, quality " << quality;
        EXPECT_TRUE(testsupport::ReadFile(dir / "b.jpg") == expected) << what << " from memory, quality " << quality;
      }
    }
  }
}

TEST(BmpRowsTest, JpegOfABmpIsWrittenOnlyWhenItsRowsAllCameAndTheFolderTakesIt) {
  TempDir dir;
  // The source shrinks after it was checked: no output, not even a partial one.
  BmpPicture picture;
  std::string bytes;
  // The file is cut to a third of its bytes after the check in LoadFile.
  const std::string path = LoadThenCut(dir, "in.bmp", 11, 3, picture, &bytes);
  EXPECT_THROW(SaveBmpAsJpeg(picture, dir / "out.jpg", 75), PictureError);
  EXPECT_FALSE(testsupport::Exists(dir / "out.jpg"));
  // A read-only destination is kept as it was.
  dir.Write("in.bmp", bytes);
  BmpPicture again;
  again.LoadFile(path);
  const std::string kept = dir.Write("kept.jpg", "old");
  ASSERT_EQ(::chmod(kept.c_str(), 0444), 0);
  EXPECT_THROW(SaveBmpAsJpeg(again, kept, 75), PictureError);
  EXPECT_EQ(testsupport::ReadFile(kept), "old");
}

TEST(BmpRowsTest, RowsComeTopFirstOrInTheFilesOrder) {
  TempDir dir;
  for (const RowKind& k : {kRowKinds[0], kRowKinds[1]}) {
    const std::string bytes = RandomBmp(k, 1031, 397, 5);
    const std::string path = dir.Write("rows.bmp", bytes);
    for (const bool big : {true, false}) {
      BmpPicture picture;
      if (big) {
        picture.LoadFile(path);
      } else {
        picture.LoadMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      }
      const size_t stride = (1031 * 3 + 3) & ~size_t{3};
      // With a 40-byte header and no palette the rows end the file, so they start at the file size
      // minus 397 strides of 3096 bytes.
      const size_t bitsAt = bytes.size() - stride * 397;
      for (const bool topFirst : {true, false}) {
        std::vector<int> order;
        picture.ForEachRow(topFirst, [&](int y, const uint8_t* stored) {
          // A bottom-up file stores picture row 396 first, so row y sits at file place 396 - y.
          const int i = k.topDown ? y : 396 - y;  // the row's place in the file
          EXPECT_EQ(std::memcmp(stored, bytes.data() + bitsAt + stride * static_cast<size_t>(i), stride), 0) << y;
          // Top-first must deliver y 0..396, and the other mode must deliver the rows in file
          // order, so its file places also run 0..396.
          order.push_back(topFirst ? y : i);
        });
        ASSERT_EQ(order.size(), 397u) << k.name;
        for (int n = 0; n < 397; ++n) ASSERT_EQ(order[static_cast<size_t>(n)], n) << k.name << " " << topFirst;
      }
    }
  }
}

TEST(BmpRowsTest, LargeDamagedFilesFareAsInMemory) {
  // Read a piece at a time, a damaged file gets the same refusal as the
  // whole-file reader gives it, or the same picture when it is readable.
  TempDir dir;
  const std::string good = RandomBmp(kRowKinds[0], 1031, 397, 3);
  const struct {
    const char* name;
    std::string bytes;
    bool refused;
  } cases[] = {
      {"rows cut short", good.substr(0, good.size() - 5000), true},
      {"huge dimensions", Patched(Patched(good, 18, 100000), 22, 100000), true},
      {"taller than its rows", Patched(good, 22, 2000), true},
      {"bit count 7", Patched(good, 28, 7, 2), true},
      {"unknown compression", Patched(good, 30, 9), true},
      {"RLE8 on 24 bits", Patched(good, 30, 1), true},
      {"header size 200", Patched(good, 14, 200), true},
      {"pixel offset past the end", Patched(good, 10, 0x7FFFFFFF), false},
      {"pixel offset inside the header", Patched(good, 10, 20), false},
  };
  for (const auto& c : cases) {
    const std::string path = dir.Write("bad.bmp", c.bytes);
    std::string inMemory = "no error", fromFile = "no error";
    Bitmap expected, actual;
    try {
      LoadBmpMemory(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), expected);
    } catch (const PictureError& e) {
      inMemory = e.what();
    }
    try {
      LoadBmpFile(path, actual);
    } catch (const PictureError& e) {
      fromFile = e.what();
    }
    EXPECT_EQ(inMemory != "no error", c.refused) << c.name << ": " << inMemory;
    // The file reader must give the same message as the memory reader, or succeed when it does.
    EXPECT_EQ(fromFile, inMemory) << c.name;
    // When both refuse, both bitmaps stay empty, so this comparison holds in either outcome.
    ExpectSameBitmap(actual, expected, c.name);
  }
}

TEST(BmpRowsTest, FileCutShortWhileItsRowsAreReadIsAnError) {
  TempDir dir;
  BmpPicture picture;
  // The file is cut to half its bytes after the check, so the rows run out part way.
  const std::string path = LoadThenCut(dir, "cut.bmp", 9, 2, picture);
  int rows = 0;
  try {
    picture.ForEachRow(false, [&](int, const uint8_t*) { ++rows; });
    ADD_FAILURE() << "no error";
  } catch (const PictureError& e) {
    // The error names the file and says it got shorter, and it comes before all 397 rows are
    // delivered.
    EXPECT_EQ(std::string(e.what()), "Cannot read file \"" + path + "\": the file got shorter");
  }
  EXPECT_LT(rows, 397);
  Bitmap cell(106, 106);
  // StretchDrawBmp on the same cut picture must fail the same way.
  EXPECT_THROW(StretchDrawBmp(cell, {5, 17, 104, 91}, picture), PictureError);
}

}  // namespace
}  // namespace graphics
