/*
 * Tests how the Exif orientation tag is read, first from a bare APP1 payload with
 * ExifSegmentOrientation and then from a whole JPEG stream with JpegOrientation. It also tests how
 * ApplyOrientation turns bitmaps and how the JPEG loaders hand back the upright picture. The
 * testsupport fixtures build the Exif payloads, tagged JPEGs and four-quadrant pictures;
 * QuadrantLayout reports which colour sits where. Across the file, any damaged, missing, cut-short
 * or misplaced Exif block reads as orientation 1, so the picture stays as stored. Scaled decodes
 * report the full upright size and choose their reduction from the upright sides.
 */
#include "graphics/exif_orientation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/jpeg_codec.h"
#include "support/exif_fixture.h"
#include "support/temp_dir.h"

namespace graphics {
namespace {

using testsupport::ByteOrder;
using testsupport::ExifDamage;
using testsupport::ExifPayload;
using testsupport::InsertApp1;
using testsupport::QuadrantLayout;
using testsupport::StoredQuadrants;
using testsupport::TaggedJpeg;

// Every reader case runs once with a little-endian ("II") TIFF header and once with a big-endian
// ("MM") one.
constexpr ByteOrder kOrders[] = {ByteOrder::Intel, ByteOrder::Motorola};

// An untagged quality-95 encode of the quadrant picture stored as orientation 1; the tests expect
// it to read as 1 and use it as the base for InsertApp1.
std::vector<uint8_t> Plain(int w, int h) { return EncodeJpeg(StoredQuadrants(w, h, 1), 95); }

TEST(ExifOrientationTest, ReadsEveryOrientationInBothByteOrders) {
  for (ByteOrder order : kOrders) {
    for (int o = 1; o <= 8; ++o) {
      SCOPED_TRACE(testing::Message() << "orientation " << o
                                      << (order == ByteOrder::Intel ? " II" : " MM"));
      const std::vector<uint8_t> payload = ExifPayload(o, order);
      EXPECT_EQ(ExifSegmentOrientation(payload.data(), payload.size()), o);
      const std::vector<uint8_t> jpeg = TaggedJpeg(16, 16, o, order);
      EXPECT_EQ(JpegOrientation(jpeg.data(), jpeg.size()), o);
      // Behind the encoder's JFIF segment, as most editors keep it.
      const std::vector<uint8_t> plain = Plain(16, 16);
      // The segment length is big-endian at bytes 4-5 and counts itself but not the marker, so
      // APP0 ends at 4 + length; a length of 16 gives offset 20.
      const size_t afterApp0 = 4 + (size_t{plain[4]} << 8 | plain[5]);
      // Checked after the offset is computed but before it is used: the first segment must be APP0
      // (FF E0) for afterApp0 to mean anything.
      ASSERT_EQ(plain[3], 0xE0);
      const std::vector<uint8_t> late = InsertApp1(plain, payload, afterApp0);
      EXPECT_EQ(JpegOrientation(late.data(), late.size()), o);
    }
  }
}

TEST(ExifOrientationTest, DamagedOrMissingBlocksAreUpright) {
  const ExifDamage damages[] = {ExifDamage::Truncated, ExifDamage::IfdOutside, ExifDamage::HugeEntryCount,
                                ExifDamage::NotShort, ExifDamage::ValueOutOfRange};
  for (ByteOrder order : kOrders) {
    for (ExifDamage d : damages) {
      SCOPED_TRACE(static_cast<int>(d));
      // Orientation 6 is used so that a reader which ignored the damage would return 6, not the
      // default 1.
      const std::vector<uint8_t> payload = ExifPayload(6, order, d);
      EXPECT_EQ(ExifSegmentOrientation(payload.data(), payload.size()), 1);
      const std::vector<uint8_t> jpeg = TaggedJpeg(16, 16, 6, order, d);
      EXPECT_EQ(JpegOrientation(jpeg.data(), jpeg.size()), 1);
    }
  }
  const std::vector<uint8_t> plain = Plain(16, 16);
  const std::vector<uint8_t> good = ExifPayload(6, ByteOrder::Intel);
  EXPECT_EQ(JpegOrientation(plain.data(), plain.size()), 1);
  // A null pointer with zero length must give 1 rather than be dereferenced.
  EXPECT_EQ(JpegOrientation(nullptr, 0), 1);
  EXPECT_EQ(ExifSegmentOrientation(nullptr, 0), 1);

  // An XMP block first does not hide the Exif one behind it.
  const std::string xmpId = "http://ns.adobe.com/xap/1.0/";
  std::vector<uint8_t> xmp(xmpId.begin(), xmpId.end());
  xmp.push_back(0);
  // The reader must skip an APP1 whose id is not the Exif one and go on to later segments, not
  // stop at the first APP1.
  const std::vector<uint8_t> both = InsertApp1(InsertApp1(plain, good), xmp);
  EXPECT_EQ(JpegOrientation(both.data(), both.size()), 6);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> noSoi = TaggedJpeg(16, 16, 6);
  // The second byte turns the start-of-image marker FF D8 into FF D9.
  noSoi[1] = 0xD9;
  std::vector<uint8_t> longSegment = InsertApp1(plain, good);
  // Byte 4 is the high byte of the first segment's length; 0xFF makes that length at least 65280.
  longSegment[4] = 0xFF;  // the APP1 length runs past the file
  std::vector<uint8_t> badMagic = good;
  // The payload opens with the 6-byte Exif id, so the TIFF header starts at offset 6; in this
  // little-endian payload byte 8 is the low byte of the magic number 42.
  badMagic[6 + 2] = 43;
  std::vector<uint8_t> unknownOrder = good;
  // Bytes 6-7 hold the byte-order mark, and "XX" matches neither order.
  unknownOrder[6] = unknownOrder[7] = 'X';
  std::vector<uint8_t> lowIfd = good;
  // Offset 10 is the low byte of the little-endian IFD0 offset; a value of 4 points inside the
  // 8-byte TIFF header.
  lowIfd[6 + 4] = 4;  // IFD0 inside the header
  std::vector<uint8_t> afterScan = plain;
  {
    // An Exif block behind the scan header is not the picture's.
    size_t sos = 2;
    while (!(afterScan[sos] == 0xFF && afterScan[sos + 1] == 0xDA)) ++sos;
    // The insert point is sos + 2 + the SOS header's length, which is where entropy-coded data
    // begins. plain and afterScan are byte-for-byte equal before this line, so the sos found in
    // one indexes the other.
    afterScan = InsertApp1(plain, good, sos + 2 + (size_t{plain[sos + 2]} << 8 | plain[sos + 3]));
  }
  const Case cases[] = {{"no SOI", noSoi},
                        {"segment past the end", longSegment},
                        {"bad TIFF magic", InsertApp1(plain, badMagic)},
                        {"unknown byte order", InsertApp1(plain, unknownOrder)},
                        {"IFD0 inside the header", InsertApp1(plain, lowIfd)},
                        {"only the Exif id", InsertApp1(plain, {'E', 'x', 'i', 'f', 0, 0})},
                        {"Exif after the scan", afterScan}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(JpegOrientation(c.bytes.data(), c.bytes.size()), 1);
  }
}

TEST(ExifOrientationTest, EveryCutOfTheFileStaysInsideIt) {
  // The Exif id, the TIFF header, IFD0's count and its three entries.
  constexpr size_t kNeeded = 6 + 8 + 2 + 3 * 12;
  for (ByteOrder order : kOrders) {
    const std::vector<uint8_t> jpeg = TaggedJpeg(16, 16, 8, order);
    // APP1 is the first segment after SOI here, so it ends at 4 + its big-endian length.
    const size_t app1End = 4 + (size_t{jpeg[4]} << 8 | jpeg[5]);
    // n runs from an empty file to four bytes past the APP1 end, so every cut inside the segment
    // is tried.
    for (size_t n = 0; n <= app1End + 4; ++n) {
      // Copies of exactly the bytes given, so that a read past them is caught.
      const std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(n));
      // The whole-file reader may report 8 only once the full APP1 segment fits in the cut; any
      // shorter cut must give 1. An empty cut is passed as null to cover that case too.
      EXPECT_EQ(JpegOrientation(cut.empty() ? nullptr : cut.data(), cut.size()), n >= app1End ? 8 : 1) << n;
      // The payload starts at offset 6, after the marker and the length. Cuts that leave less than
      // that, or that reach past the segment, have no payload to test.
      if (n < 6 || n > app1End) continue;
      const std::vector<uint8_t> segment(jpeg.begin() + 6, jpeg.begin() + static_cast<std::ptrdiff_t>(n));
      // With kNeeded = 6 + 8 + 2 + 36 = 52, the test expects 1 until every declared IFD0 entry
      // fits, even when the orientation entry itself would already fit.
      EXPECT_EQ(ExifSegmentOrientation(segment.empty() ? nullptr : segment.data(), segment.size()),
                segment.size() >= kNeeded ? 8 : 1)
          << n;
    }
  }
}

// Each pixel holds y * 1000 + x, which is unique for widths under 1000, so any pixel put in the
// wrong place changes the comparison.
Bitmap Numbered(int w, int h) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.Scanline(y)[x] = static_cast<uint32_t>(y * 1000 + x);
  return b;
}

bool SamePixels(const Bitmap& a, const Bitmap& b) {
  // Pictures that differ in size are unequal before any pixel is compared.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Scanline(y)[x] != b.Scanline(y)[x]) return false;
  return true;
}

// The bitmap is taken by value, so the caller's picture is left as it was; the orientations are
// applied left to right.
Bitmap Turned(Bitmap b, std::initializer_list<int> orientations) {
  for (int o : orientations) ApplyOrientation(b, o);
  return b;
}

TEST(ExifOrientationTest, TurnsStoredQuadrantsUpright) {
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE(o);
    // StoredQuadrants(w, h, o) is compared against its orientation-1 form once o is applied. The
    // format is set to Bpp24 so the test can check that the turn keeps it.
    Bitmap b = StoredQuadrants(96, 40, o);
    b.SetFormat(PixelFormat::Bpp24);
    ApplyOrientation(b, o);
    EXPECT_TRUE(SamePixels(b, StoredQuadrants(96, 40, 1)));
    EXPECT_EQ(b.Format(), PixelFormat::Bpp24);
  }
  Bitmap b = StoredQuadrants(8, 6, 6);
  // Values outside 1..8 must leave the pixels exactly as they were.
  for (int unknown : {0, 9, -1, 255}) {
    ApplyOrientation(b, unknown);
    EXPECT_TRUE(SamePixels(b, StoredQuadrants(8, 6, 6)));
  }
  Bitmap empty;
  // An empty bitmap must come through a quarter turn still empty.
  ApplyOrientation(empty, 6);
  EXPECT_TRUE(empty.Empty());
}

TEST(ExifOrientationTest, TurnsKeepEveryPixelInItsPlace) {
  // Sizes on, off and across the tile edges, and single rows and columns.
  const int sizes[][2] = {{1, 1}, {1, 7}, {9, 1}, {32, 32}, {33, 65}, {70, 31}, {129, 64}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1]);
    const Bitmap p = Numbered(s[0], s[1]);
    // Mirrors and the half turn undo themselves; the quarter turns undo
    // each other.
    for (int o : {2, 3, 4, 5, 7}) EXPECT_TRUE(SamePixels(Turned(p, {o, o}), p)) << o;
    EXPECT_TRUE(SamePixels(Turned(p, {6, 8}), p));
    EXPECT_TRUE(SamePixels(Turned(p, {6, 6}), Turned(p, {3})));
    EXPECT_TRUE(SamePixels(Turned(p, {8, 8}), Turned(p, {3})));
    EXPECT_TRUE(SamePixels(Turned(p, {6, 6, 6, 6}), p));
    // Mirrored, then turned: the transverse and transpose cases.
    EXPECT_TRUE(SamePixels(Turned(p, {2, 6}), Turned(p, {7})));
    EXPECT_TRUE(SamePixels(Turned(p, {2, 8}), Turned(p, {5})));
    EXPECT_TRUE(SamePixels(Turned(p, {2, 3}), Turned(p, {4})));
    // A quarter turn clockwise puts the top left pixel top right and the
    // second pixel of the top row below it.
    const Bitmap cw = Turned(p, {6});
    ASSERT_EQ(cw.Width(), s[1]);
    ASSERT_EQ(cw.Height(), s[0]);
    EXPECT_EQ(cw.Scanline(0)[s[1] - 1], p.Scanline(0)[0]);
    // The neighbour checks are skipped when the source has a single column or a single row.
    if (s[0] > 1) {
      EXPECT_EQ(cw.Scanline(1)[s[1] - 1], p.Scanline(0)[1]);
    }
    if (s[1] > 1) {
      EXPECT_EQ(cw.Scanline(0)[s[1] - 2], p.Scanline(1)[0]);
    }
  }
}

TEST(ExifOrientationTest, DecodersGiveTheUprightPicture) {
  testsupport::TempDir dir;
  for (ByteOrder order : kOrders) {
    for (int o = 1; o <= 8; ++o) {
      SCOPED_TRACE(testing::Message() << "orientation " << o
                                      << (order == ByteOrder::Intel ? " II" : " MM"));
      // TaggedJpeg's size is the upright one: each orientation must decode to 64 x 32 with the
      // same quadrant layout and format.
      const std::vector<uint8_t> jpeg = TaggedJpeg(64, 32, o, order);
      Bitmap b;
      LoadJpegMemory(jpeg.data(), jpeg.size(), b);
      EXPECT_EQ(b.Width(), 64);
      EXPECT_EQ(b.Height(), 32);
      EXPECT_EQ(QuadrantLayout(b), "RGBY");
      EXPECT_EQ(b.Format(), PixelFormat::Bpp24);

      const std::string path = dir.Write("p.jpg", testsupport::AsString(jpeg));
      Bitmap f;
      LoadJpegFile(path, f);
      // The file loader must agree with the memory loader pixel for pixel.
      EXPECT_TRUE(SamePixels(f, b));
      JpegImage image;
      image.LoadFromFile(path);
      EXPECT_EQ(image.Width(), 64);
      EXPECT_EQ(image.Height(), 32);

      Bitmap s;
      int fw = 0, fh = 0;
      // fw and fh report the full upright size, while the decoded picture is the quarter-scale 16
      // x 8.
      LoadJpegFileScaled(path, 16, 8, s, &fw, &fh);
      EXPECT_EQ(fw, 64);
      EXPECT_EQ(fh, 32);
      EXPECT_EQ(s.Width(), 16);
      EXPECT_EQ(s.Height(), 8);
      EXPECT_EQ(QuadrantLayout(s), "RGBY");
    }
  }
}

TEST(ExifOrientationTest, ReducedDecodeChoosesItsScaleOnTheUprightBox) {
  // Stored 320 x 160, upright 160 x 320. A box of 20 x 40 on the upright
  // picture is met at 1/8; measured on the stored sides it would need 1/4.
  testsupport::TempDir dir;
  const std::string path = dir.Write("tall.jpg", testsupport::AsString(TaggedJpeg(160, 320, 6)));
  const struct {
    int boxW, boxH, w, h;
  } cases[] = {{20, 40, 20, 40}, {21, 40, 40, 80}, {20, 41, 40, 80}, {160, 1, 160, 320}, {1, 160, 80, 160}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.boxW << "x" << c.boxH);
    Bitmap s;
    int fw = 0, fh = 0;
    LoadJpegFileScaled(path, c.boxW, c.boxH, s, &fw, &fh);
    EXPECT_EQ(fw, 160);
    EXPECT_EQ(fh, 320);
    EXPECT_EQ(s.Width(), c.w);
    EXPECT_EQ(s.Height(), c.h);
    EXPECT_EQ(QuadrantLayout(s), "RGBY");
  }
}

TEST(ExifOrientationTest, UntaggedOrUprightOrDamagedFilesDecodeAsStored) {
  const std::vector<uint8_t> plain = Plain(64, 32);
  Bitmap untagged, upright;
  LoadJpegMemory(plain.data(), plain.size(), untagged);
  // A block that says orientation 1 must decode exactly like an untagged file.
  const std::vector<uint8_t> one = InsertApp1(plain, ExifPayload(1, ByteOrder::Motorola));
  LoadJpegMemory(one.data(), one.size(), upright);
  EXPECT_TRUE(SamePixels(untagged, upright));

  const ExifDamage damages[] = {ExifDamage::Truncated, ExifDamage::IfdOutside, ExifDamage::HugeEntryCount,
                                ExifDamage::NotShort, ExifDamage::ValueOutOfRange};
  for (ExifDamage d : damages) {
    SCOPED_TRACE(static_cast<int>(d));
    // The pixels are stored turned for orientation 6 but the block lies.
    const std::vector<uint8_t> jpeg = TaggedJpeg(64, 32, 6, ByteOrder::Motorola, d);
    Bitmap b;
    LoadJpegMemory(jpeg.data(), jpeg.size(), b);
    // Because the lying block reads as 1, the decoder returns the stored 32 x 64 picture with its
    // stored layout "GYRB".
    EXPECT_EQ(b.Width(), 32);
    EXPECT_EQ(b.Height(), 64);
    EXPECT_EQ(QuadrantLayout(b), "GYRB");
  }
}

}  // namespace
}  // namespace graphics
