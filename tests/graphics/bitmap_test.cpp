/*
 * Tests the Bitmap raster class: how pixels are stored and converted to colour values, resizing,
 * fills, clipped copies, the area-averaging shrink and smooth enlarge of StretchDraw, the
 * streaming RowShrinker that must match StretchDraw pixel for pixel, CopyRect, and line drawing.
 * Two helpers, Extent and CountColor, scan a bitmap through PixelColor. Tests then compare drawn
 * regions as a bounding rectangle plus a pixel count, which together prove a region is solid and
 * in the right place. Each test builds its own bitmaps and relies on new pixels being white.
 */
#include "graphics/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace graphics {

// Declared in namespace graphics so googletest finds it by argument-dependent lookup and prints a
// failing Rect as (left, top, right, bottom) instead of raw bytes.
void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

// Colour values are 0xBBGGRR, with red in the low byte, as the first test shows; kSilver and
// kWhite have equal channels, so byte order does not matter for them.
constexpr Color kWhite = 0xFFFFFF, kSilver = 0xC0C0C0, kRed = 0x0000FF, kBlack = 0x000000;

// Bounding box of the pixels of colour c, or {0,0,0,0} when none.
Rect Extent(const Bitmap& b, Color c) {
  // Left and top start at the far edges and right and bottom start at 0, so the first match sets
  // all four through min and max; right and bottom are exclusive, hence the +1. For example, a
  // single pixel at (2, 3) gives {2, 3, 3, 4}.
  Rect r{b.Width(), b.Height(), 0, 0};
  bool any = false;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.PixelColor(x, y) == c) {
        any = true;
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
      }
  // With no match r would still be the inverted {W, H, 0, 0}, so it is replaced by all zeros,
  // which is what the empty-fill cases expect.
  return any ? r : Rect{0, 0, 0, 0};
}

// Counts exact matches only; the tests compare the count with the area of the expected rectangle
// so that a region with holes fails even when its extent is right.
int CountColor(const Bitmap& b, Color c) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) n += b.PixelColor(x, y) == c;
  return n;
}

TEST(BitmapTest, NewPixelsAreWhiteAndStoredAsRgb32) {
  Bitmap b;
  EXPECT_TRUE(b.Empty());
  b.SetSize(3, 2);
  EXPECT_FALSE(b.Empty());
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(b.Scanline(y)[x], 0xFFFFFFFFu);
  b.SetPixelColor(1, 1, 0x0000FF);  // red as a colour value
  // The stored word is 0xFFRRGGBB, the reverse byte order of the 0xBBGGRR colour value, so red
  // 0x0000FF is stored as 0xFFFF0000.
  EXPECT_EQ(b.Scanline(1)[1], 0xFFFF0000u);  // 0xFFRRGGBB in memory
  EXPECT_EQ(b.PixelColor(1, 1), 0x0000FFu);
  // Writing the word directly and reading it back swaps red and blue and drops the top byte:
  // 0xFF123456 reads as 0x563412.
  b.Scanline(0)[2] = 0xFF123456u;
  EXPECT_EQ(b.PixelColor(2, 0), 0x563412u);
  // Rows are contiguous with no padding: row 1 starts Width() (3) words after row 0.
  EXPECT_EQ(b.Bits(), b.Scanline(0));
  EXPECT_EQ(b.Scanline(1), b.Bits() + 3);
}

TEST(BitmapTest, ResizeKeepsOverlapAndWhitensTheRest) {
  Bitmap b(2, 2);
  b.FillRect({0, 0, 2, 2}, kRed);
  // Growing 2x2 to 3x3 keeps the four red pixels at the top left; the 9 - 4 = 5 new pixels are
  // white.
  b.SetSize(3, 3);
  EXPECT_EQ(Extent(b, kRed), (Rect{0, 0, 2, 2}));
  EXPECT_EQ(CountColor(b, kWhite), 5);
  // Shrinking keeps only the overlap, here pixel (0, 0).
  b.SetSize(1, 1);
  EXPECT_EQ(b.PixelColor(0, 0), kRed);
  b.SetSize(0, 0);
  EXPECT_TRUE(b.Empty());
}

TEST(BitmapTest, FormatTagIsKept) {
  Bitmap b;
  // The format defaults to Device, and a format set before SetSize survives the resize.
  EXPECT_EQ(b.Format(), PixelFormat::Device);
  b.SetFormat(PixelFormat::Bpp15);
  b.SetSize(4, 4);
  EXPECT_EQ(b.Format(), PixelFormat::Bpp15);
}

TEST(BitmapTest, BadAndHugeSizesThrowAndLeaveTheBitmapAlone) {
  Bitmap b(2, 2);
  b.FillRect({0, 0, 1, 1}, kRed);
  // Covers negative sides and areas too large for the bitmap: 70000 x 70000 is 4.9e9 pixels and
  // 2147483647 squared overflows 64-bit-safe checks only if multiplied in int. Each case must
  // throw PictureError and leave the old 2x2 contents in place.
  const struct { int w, h; } cases[] = {{-1, 5}, {5, -1}, {100000, 100000}, {2147483647, 2147483647}, {70000, 70000}};
  for (const auto& c : cases) {
    EXPECT_THROW(b.SetSize(c.w, c.h), PictureError) << c.w << "x" << c.h;
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.PixelColor(0, 0), kRed);
  }
}

TEST(BitmapTest, TallCatalogCanvasIsAllocated) {
  Bitmap b;
  // 35 million pixels must still be accepted, unlike the sizes refused above.
  ASSERT_NO_THROW(b.SetSize(1000, 35000));
  // Only the last ten rows are filled: the bottom-right pixel turns red while row 34989 stays
  // white, so the fill stopped exactly at its top edge.
  b.FillRect({0, 34990, 1000, 35000}, kRed);
  EXPECT_EQ(b.PixelColor(999, 34999), kRed);
  EXPECT_EQ(b.PixelColor(0, 34989), kWhite);
}

// FillRect clips to the bitmap and treats right and bottom as exclusive; a zero-width or inverted
// rectangle fills nothing and so has the all-zero extent.
TEST(BitmapTest, FillRectIsExactAndClipped) {
  struct Case {
    Rect r;
    Rect expected;
  } cases[] = {
      {{5, 15, 104, 94}, {5, 15, 104, 94}},
      {{-10, -10, 3, 2}, {0, 0, 3, 2}},
      {{100, 100, 200, 200}, {100, 100, 110, 110}},
      {{7, 7, 7, 9}, {0, 0, 0, 0}},  // zero width
      {{9, 9, 3, 3}, {0, 0, 0, 0}},  // inverted
  };
  for (const Case& c : cases) {
    Bitmap b(110, 110);
    b.FillRect(c.r, kSilver);
    EXPECT_EQ(Extent(b, kSilver), c.expected);
    const Rect e = c.expected;
    // Count equals area, so the clipped fill is solid: {100, 100, 200, 200} on a 110 x 110 bitmap
    // becomes 10 x 10 = 100 silver pixels.
    EXPECT_EQ(CountColor(b, kSilver), (e.right - e.left) * (e.bottom - e.top));
  }
}

TEST(BitmapTest, DrawCopiesWithClipping) {
  Bitmap src(3, 2);
  src.FillRect({0, 0, 3, 2}, kRed);
  src.SetPixelColor(2, 1, kBlack);
  Bitmap dst(4, 4);
  // A 3x2 source placed at (2, 3) on 4x4 fits only columns 2..3 of row 3, so the red extent is {2,
  // 3, 4, 4}; the black source pixel (2, 1) would land at (4, 4), off the canvas.
  dst.Draw(2, 3, src);
  EXPECT_EQ(Extent(dst, kRed), (Rect{2, 3, 4, 4}));
  dst.Draw(-2, -1, src);  // only src (2,1) lands, on (0,0)
  EXPECT_EQ(dst.PixelColor(0, 0), kBlack);
  // Pixel (1, 0) would take source (3, 1), which does not exist, so it keeps its white.
  EXPECT_EQ(dst.PixelColor(1, 0), kWhite);
  Bitmap empty;
  // Drawing an empty bitmap changes nothing.
  dst.Draw(0, 0, empty);
  EXPECT_EQ(dst.PixelColor(0, 0), kBlack);
}

TEST(BitmapTest, StretchShrinkAveragesAreas) {
  Bitmap checker(2, 2);
  // Two black and two white pixels shrunk to one: each channel's mean is (0 + 0 + 255 + 255) / 4 =
  // 127.5, so 128 within one level.
  checker.SetPixelColor(0, 0, kBlack);
  checker.SetPixelColor(1, 1, kBlack);  // the other two stay white
  Bitmap dst(1, 1);
  dst.StretchDraw({0, 0, 1, 1}, checker);
  const Color c = dst.PixelColor(0, 0);
  // Shifts 0, 8 and 16 pick out the three channel bytes.
  for (int shift : {0, 8, 16}) {
    const int v = static_cast<int>((c >> shift) & 0xFF);
    EXPECT_NEAR(v, 128, 1);
  }
}

TEST(BitmapTest, StretchShrinkOfFineStripesDoesNotAlias) {
  // One-pixel stripes shrunk by 10: every output pixel is the mean, grey,
  // where point sampling would give pure black or white.
  Bitmap stripes(200, 20);
  // Black at even columns, 100 stripes; each of the 20 output columns covers ten source columns,
  // five black and five white, for a mean of 127.5.
  for (int x = 0; x < 200; x += 2) stripes.FillRect({x, 0, x + 1, 20}, kBlack);
  Bitmap dst(20, 2);
  dst.StretchDraw({0, 0, 20, 2}, stripes);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 20; ++x) EXPECT_NEAR(static_cast<int>(dst.PixelColor(x, y) & 0xFF), 128, 1);
}

TEST(BitmapTest, StretchShrinkByNonIntegerFactorKeepsMean) {
  Bitmap src(7, 1);
  const int values[7] = {0, 30, 60, 90, 120, 150, 210};
  // Multiplying by 0x010101 repeats the level in all three channel bytes, giving a grey.
  for (int x = 0; x < 7; ++x) src.SetPixelColor(x, 0, values[x] * 0x010101u);
  Bitmap dst(3, 1);
  dst.StretchDraw({0, 0, 3, 1}, src);
  // The first output covers source 0..2.333: (0 + 30 + 60/3) / 2.333.
  EXPECT_NEAR(static_cast<int>(dst.PixelColor(0, 0) & 0xFF), 21, 1);
  double sum = 0;
  for (int x = 0; x < 3; ++x) sum += dst.PixelColor(x, 0) & 0xFF;
  // Each output pixel covers 7/3 source pixels, so the mean of the three outputs must stay the
  // source mean, 660 / 7 = 94.3, within one level.
  EXPECT_NEAR(sum / 3, (0 + 30 + 60 + 90 + 120 + 150 + 210) / 7.0, 1.0);
}

// Every output pixel of a shrink in both directions is the area-weighted
// mean of what it covers, per channel, for bright pictures and awkward
// factors alike (the integer sums must neither overflow nor drift).
TEST(BitmapTest, StretchShrinkIsTheAreaMeanInEveryChannel) {
  const struct {
    int sw, sh, dw, dh;
  } cases[] = {{37, 23, 10, 7}, {1600, 12, 99, 1}, {5, 400, 5, 3}, {255, 255, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " to " + std::to_string(c.dw) +
                 "x" + std::to_string(c.dh));
    Bitmap src(c.sw, c.sh);
    // A fixed seed makes the picture the same on every run.
    uint32_t seed = 12345;
    auto channel = [&](int x, int y, int ch) {
      return static_cast<double>((src.PixelColor(x, y) >> (8 * ch)) & 0xFF);
    };
    for (int y = 0; y < c.sh; ++y) {
      for (int x = 0; x < c.sw; ++x) {
        seed = seed * 1103515245u + 12345u;
        // Every channel is 0xE0 plus up to 0x1F of noise, so 224..255, which makes the sums large;
        // odd columns force the low (red) byte to 0xFF.
        src.SetPixelColor(x, y, 0xE0E0E0u | ((seed >> 8) & 0x1F1F1Fu) | (x % 2 ? 0x00001Fu : 0));
      }
    }
    Bitmap dst(c.dw, c.dh);
    dst.StretchDraw({0, 0, c.dw, c.dh}, src);
    // fx and fy are source pixels per output pixel, the width and height of the source area one
    // output pixel covers.
    const double fx = static_cast<double>(c.sw) / c.dw, fy = static_cast<double>(c.sh) / c.dh;
    int off = 0;
    for (int oy = 0; oy < c.dh; ++oy) {
      for (int ox = 0; ox < c.dw; ++ox) {
        for (int ch = 0; ch < 3; ++ch) {
          double sum = 0;
          // Reference: output pixel ox covers the source interval [ox * fx, (ox + 1) * fx); each
          // source pixel touching it is weighted by its overlap wx * wy, and dividing by the area
          // fx * fy gives the mean. For 37 to 10, fx is 3.7 and output 1 covers 3.7..7.4: pixel 3
          // weighs 0.3, pixels 4..6 weigh 1 and pixel 7 weighs 0.4.
          for (int y = static_cast<int>(oy * fy); y < c.sh && y < (oy + 1) * fy; ++y) {
            const double wy = std::min<double>(y + 1, (oy + 1) * fy) - std::max<double>(y, oy * fy);
            for (int x = static_cast<int>(ox * fx); x < c.sw && x < (ox + 1) * fx; ++x) {
              const double wx = std::min<double>(x + 1, (ox + 1) * fx) - std::max<double>(x, ox * fx);
              sum += wx * wy * channel(x, y, ch);
            }
          }
          const double mean = sum / (fx * fy);
          const double got = static_cast<double>((dst.PixelColor(ox, oy) >> (8 * ch)) & 0xFF);
          // Channels more than one level off are counted over the whole picture, so a single one
          // fails the case.
          if (std::abs(got - mean) > 1.0) ++off;
        }
      }
    }
    EXPECT_EQ(off, 0);
  }
}

TEST(BitmapTest, StretchEnlargeIsSmoothAndKeepsCorners) {
  Bitmap src(2, 1);
  src.SetPixelColor(0, 0, kBlack);
  src.SetPixelColor(1, 0, kWhite);
  Bitmap dst(8, 1);
  // Black to white over 8 pixels must rise steadily, keep pure black and white at the two ends and
  // give a true blend in the middle, which a nearest-pixel copy would not.
  dst.StretchDraw({0, 0, 8, 1}, src);
  int prev = -1;
  for (int x = 0; x < 8; ++x) {
    const int v = static_cast<int>(dst.PixelColor(x, 0) & 0xFF);
    EXPECT_GE(v, prev) << x;
    prev = v;
  }
  EXPECT_EQ(dst.PixelColor(0, 0), kBlack);
  EXPECT_EQ(dst.PixelColor(7, 0), kWhite);
  EXPECT_GT(dst.PixelColor(4, 0) & 0xFF, 0u);
  EXPECT_LT(dst.PixelColor(4, 0) & 0xFF, 255u);
}

TEST(BitmapTest, StretchFillsExactlyTheRectangle) {
  // The catalog draws a 50 x 40 picture into (5, 15, 104, 94) of a cell.
  Bitmap pic(50, 40);
  pic.FillRect({0, 0, 50, 40}, kRed);
  struct Case {
    int cell;
    Rect r;
    Rect expected;
  } cases[] = {
      {110, {5, 15, 104, 94}, {5, 15, 104, 94}},
      {110, {5, 17, 104, 91}, {5, 17, 104, 91}},
      {170, {5, 40, 174, 134}, {5, 40, 170, 134}},  // runs off the cell
      {110, {-20, -20, 10, 10}, {0, 0, 10, 10}},
      {110, {10, 10, 10, 50}, {0, 0, 0, 0}},
  };
  // The rectangle is clipped to the cell, right and bottom exclusive: the 170 case ends at the
  // cell edge 170 instead of 174, and the zero-width case draws nothing.
  for (const Case& c : cases) {
    Bitmap cell(c.cell, c.cell);
    cell.FillRect({0, 0, c.cell, c.cell}, kSilver);
    cell.StretchDraw(c.r, pic);
    EXPECT_EQ(Extent(cell, kRed), c.expected);
    const Rect e = c.expected;
    // Count equals area, so the picture covers its rectangle with no silver gaps and no red
    // outside.
    EXPECT_EQ(CountColor(cell, kRed), (e.right - e.left) * (e.bottom - e.top));
  }
}

TEST(BitmapTest, StretchClippedPartMatchesUnclippedDraw) {
  Bitmap src(37, 23);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x) src.SetPixelColor(x, y, static_cast<Color>((x * 7) | ((y * 11) << 8) | (((x + y) * 3) << 16)));
  Bitmap whole(100, 60);
  whole.StretchDraw({0, 0, 100, 60}, src);
  Bitmap part(40, 30);
  // The rectangle is 100 x 60 like the whole draw, shifted by (-30, -20), so part(x, y) must equal
  // whole(x + 30, y + 20): clipping must not move the sample positions.
  part.StretchDraw({-30, -20, 70, 40}, src);  // shows whole(30..70, 20..50)
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(part.PixelColor(x, y), whole.PixelColor(x + 30, y + 20)) << x << "," << y;
}

TEST(BitmapTest, StretchIdentityCopies) {
  Bitmap src(5, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) src.SetPixelColor(x, y, static_cast<Color>(x * 40 + y * 0x2000 + 0x110000));
  Bitmap dst(5, 4);
  // At scale 1 every pixel must come through unchanged, with no filtering drift.
  dst.StretchDraw({0, 0, 5, 4}, src);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(dst.PixelColor(x, y), src.PixelColor(x, y));
}

TEST(BitmapTest, StretchOfEmptySourceDrawsNothing) {
  Bitmap dst(4, 4);
  Bitmap empty;
  // An empty source draws nothing, so all 16 pixels stay white.
  dst.StretchDraw({0, 0, 4, 4}, empty);
  EXPECT_EQ(CountColor(dst, kWhite), 16);
}

// A picture with smooth fields, hard edges and noise in every channel.
Bitmap NoisyPicture(int w, int h, uint32_t seed) {
  // Writes stored words directly through RgbPixel: red is a horizontal ramp plus noise wrapped to
  // a byte, green is a checkerboard of 7 x 5 blocks at 30 or 200 giving hard edges, blue is a
  // vertical ramp xored with the noise.
  Bitmap b(w, h);
  // The seed is mixed in first so that the pictures of different cases draw different noise.
  uint32_t s = seed * 2654435761u + 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      s = s * 1103515245u + 12345u;
      const unsigned noise = (s >> 16) & 0x3F;
      const unsigned r = (x * 255 / w + noise) & 0xFF, g = ((x / 7 + y / 5) % 2 ? 200 : 30) + (noise & 7);
      b.Scanline(y)[x] = RgbPixel(r, g, (y * 255 / h) ^ noise);
    }
  return b;
}

TEST(BitmapTest, RowShrinkerDrawsWhatStretchDrawDraws) {
  // The streaming shrink must match the whole-picture one pixel for pixel,
  // whatever order the rows come in, also for odd factors, clipped
  // rectangles and shrinks so strong that the rounded weights go uneven.
  struct Case {
    int w, h;
    Rect r;
  } cases[] = {
      {1600, 1200, {5, 17, 104, 91}},  {1200, 1600, {17, 5, 91, 104}}, {333, 257, {5, 16, 104, 93}},
      {101, 99, {5, 5, 104, 102}},     {100, 75, {5, 17, 104, 91}},    {4000, 11, {0, 0, 11, 1}},
      {3001, 7, {-40, 2, 90, 8}},      {250, 1999, {30, 5, 41, 104}},  {99, 98, {0, 0, 99, 98}},
      {640, 480, {-30, -20, 200, 160}},
      // Mild shrinks, as a reduced JPEG decode into its cell: at most four
      // samples per output sample.
      {200, 150, {-32, -10, 138, 118}}, {200, 150, {0, 11, 106, 91}},   {7, 106, {0, 0, 5, 106}}};
  for (const Case& c : cases) {
    const Bitmap src = NoisyPicture(c.w, c.h, static_cast<uint32_t>(c.w + c.h));
    Bitmap expected(106, 106);
    expected.FillRect({0, 0, 106, 106}, kSilver);
    // Copied from expected before either draw, so both start as the same silver cell.
    Bitmap actual = expected;
    expected.StretchDraw(c.r, src);
    // RowShrinker writes into actual the same rectangle StretchDraw fills, fed one source row at a
    // time; c.w and c.h are the source size.
    RowShrinker shrink(actual, c.r, c.w, c.h);
    // Every case shrinks or keeps the size in each direction, and for those Applies must hold; the
    // 7 x 106 case keeps its height.
    ASSERT_TRUE(shrink.Applies()) << c.w << "x" << c.h;
    // Bottom row first, as a bottom-up file stores them.
    for (int y = c.h - 1; y >= 0; --y) {
      // Wants lets the shrinker skip rows it does not need, so only those rows are fed, last row
      // first.
      if (shrink.Wants(y)) shrink.AddRow(y, src.Scanline(y));
    }
    // Pixels are compared only after Finish, once all wanted rows are in.
    shrink.Finish();
    for (int y = 0; y < 106; ++y)
      for (int x = 0; x < 106; ++x)
        ASSERT_EQ(actual.PixelColor(x, y), expected.PixelColor(x, y)) << c.w << "x" << c.h << " at " << x << "," << y;
  }
}

TEST(BitmapTest, RowShrinkerTakesBlueGreenRedBytesAlike) {
  const Bitmap src = NoisyPicture(517, 389, 7);
  Bitmap expected(106, 106), actual(106, 106);
  expected.StretchDraw({5, 17, 104, 91}, src);
  RowShrinker shrink(actual, {5, 17, 104, 91}, 517, 389);
  // Three bytes per pixel, blue, green, red, taken from the low three bytes of each stored
  // 0xFFRRGGBB word, so both row forms must give the same picture.
  std::vector<uint8_t> bgr(517 * 3);
  for (int y = 0; y < 389; ++y) {
    for (int x = 0; x < 517; ++x) {
      const uint32_t p = src.Scanline(y)[x];
      bgr[3 * x] = static_cast<uint8_t>(p);
      bgr[3 * x + 1] = static_cast<uint8_t>(p >> 8);
      bgr[3 * x + 2] = static_cast<uint8_t>(p >> 16);
    }
    shrink.AddBgrRow(y, bgr.data());
  }
  shrink.Finish();
  for (int y = 0; y < 106; ++y)
    for (int x = 0; x < 106; ++x) ASSERT_EQ(actual.PixelColor(x, y), expected.PixelColor(x, y)) << x << "," << y;
}

TEST(BitmapTest, RowShrinkerLeavesEnlargingAndEmptyDrawsToStretchDraw) {
  Bitmap dst(106, 106);
  // Applies is false when either direction would enlarge, when the rectangle is empty or when it
  // lies wholly off the canvas.
  EXPECT_FALSE(RowShrinker(dst, {5, 15, 104, 94}, 50, 40).Applies());    // enlarges both ways
  EXPECT_FALSE(RowShrinker(dst, {5, 15, 104, 94}, 400, 40).Applies());   // enlarges one way
  EXPECT_FALSE(RowShrinker(dst, {10, 10, 10, 50}, 400, 300).Applies());  // empty rectangle
  EXPECT_FALSE(RowShrinker(dst, {200, 200, 300, 300}, 400, 300).Applies());  // off the canvas
  EXPECT_TRUE(RowShrinker(dst, {5, 17, 104, 91}, 400, 300).Applies());
}

TEST(BitmapTest, CopyRectSameSizeAndScaled) {
  Bitmap src(10, 10);
  src.FillRect({2, 2, 5, 5}, kRed);
  Bitmap dst(10, 10);
  // Same size copy: source red 2..4 lands at 0..2, an extent of {0, 0, 3, 3}.
  dst.CopyRect({0, 0, 4, 4}, src, {2, 2, 6, 6});
  EXPECT_EQ(Extent(dst, kRed), (Rect{0, 0, 3, 3}));
  Bitmap big(20, 20);
  // A doubling enlarge: source red 2..4 maps to 4..9, with pure red only at 5..8 and blends on the
  // border at 4.
  big.CopyRect({0, 0, 20, 20}, src, {0, 0, 10, 10});
  // Enlarged smoothly: a pure red core, blended edges, white beyond.
  EXPECT_EQ(Extent(big, kRed), (Rect{5, 5, 9, 9}));
  EXPECT_NE(big.PixelColor(4, 4), kRed);
  EXPECT_NE(big.PixelColor(4, 4), kWhite);
  EXPECT_EQ(big.PixelColor(2, 2), kWhite);
  EXPECT_EQ(big.PixelColor(11, 11), kWhite);
  // A source rectangle reaching off the source copies only what exists.
  Bitmap edge(4, 4);
  edge.FillRect({0, 0, 4, 4}, kSilver);
  // The source rectangle 8..12 reaches past the 10 x 10 source; only the white 8..9 part exists
  // and lands on (0..1, 0..1), so 16 - 4 = 12 pixels stay silver.
  edge.CopyRect({0, 0, 4, 4}, src, {8, 8, 12, 12});
  EXPECT_EQ(Extent(edge, kWhite), (Rect{0, 0, 2, 2}));
  EXPECT_EQ(CountColor(edge, kSilver), 12);
}

TEST(BitmapTest, LinesLeaveOutTheEndPoint) {
  Bitmap b(20, 20);
  // The end point is left out: (5, 3) to (10, 3) covers x 5..9.
  b.DrawLine(5, 3, 10, 3, kRed);
  EXPECT_EQ(Extent(b, kRed), (Rect{5, 3, 10, 4}));
  b.FillRect({0, 0, 20, 20}, kWhite);
  // Drawn the other way, the line runs from 10 down to 6 and again skips its end point at 5.
  b.DrawLine(10, 3, 5, 3, kRed);
  EXPECT_EQ(Extent(b, kRed), (Rect{6, 3, 11, 4}));
  b.FillRect({0, 0, 20, 20}, kWhite);
  // Width 3 widens the vertical line to x 3..5, while y still stops before 8.
  b.DrawLine(4, 2, 4, 8, kRed, 3);
  EXPECT_EQ(Extent(b, kRed), (Rect{3, 2, 6, 8}));
  b.FillRect({0, 0, 20, 20}, kWhite);
  // The diagonal from (0, 0) to (5, 5) sets five pixels and leaves (5, 5) white.
  b.DrawLine(0, 0, 5, 5, kRed);
  EXPECT_EQ(CountColor(b, kRed), 5);
  EXPECT_EQ(b.PixelColor(5, 5), kWhite);
  EXPECT_EQ(b.PixelColor(4, 4), kRed);
}

}  // namespace
}  // namespace graphics

