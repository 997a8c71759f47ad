#pragma once
// JPEG files as cameras write them: the pixels stored turned, an Exif APP1
// block saying how to turn them back. The upright picture has four plain
// quadrants, red, green, blue and yellow from top left to bottom right, so
// every one of the eight orientations gives a different stored layout.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/jpeg_codec.h"

namespace testsupport {

enum class ByteOrder { Intel, Motorola };

// What goes wrong in the Exif block.
enum class ExifDamage {
  None,
  Truncated,        // the block ends inside the orientation entry
  IfdOutside,       // IFD0's offset points past the block
  HugeEntryCount,   // IFD0 claims 65535 entries
  NotShort,         // the orientation entry is a LONG
  ValueOutOfRange,  // orientation 9
};

// Upright quadrant colours, 0x00BBGGRR, and their letters.
inline constexpr graphics::Color kQuadrantColor[4] = {0x2020E0, 0x20C020, 0xE02020, 0x20E0E0};
inline constexpr char kQuadrantLetter[4] = {'R', 'G', 'B', 'Y'};

// For orientation o, the upright quadrant (0 TL, 1 TR, 2 BL, 3 BR) found in
// the stored picture's TL, TR, BL and BR, worked out from the tag's words
// ("row 0 is the visual right-hand side, column 0 the visual top" for 6).
inline constexpr int kStoredQuadrants[9][4] = {
    {0, 1, 2, 3},  // unused
    {0, 1, 2, 3},  // 1 row 0 top, column 0 left
    {1, 0, 3, 2},  // 2 row 0 top, column 0 right
    {3, 2, 1, 0},  // 3 row 0 bottom, column 0 right
    {2, 3, 0, 1},  // 4 row 0 bottom, column 0 left
    {0, 2, 1, 3},  // 5 row 0 left, column 0 top
    {1, 3, 0, 2},  // 6 row 0 right, column 0 top
    {3, 1, 2, 0},  // 7 row 0 right, column 0 bottom
    {2, 0, 3, 1},  // 8 row 0 left, column 0 bottom
};

inline bool TurnsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// The stored pixels of an upright w x h picture under this orientation.
inline graphics::Bitmap StoredQuadrants(int uprightW, int uprightH, int orientation) {
  const bool turn = TurnsSides(orientation);
  const int w = turn ? uprightH : uprightW, h = turn ? uprightW : uprightH;
  graphics::Bitmap b(w, h);
  const int* q = kStoredQuadrants[orientation >= 1 && orientation <= 8 ? orientation : 1];
  b.FillRect({0, 0, w / 2, h / 2}, kQuadrantColor[q[0]]);
  b.FillRect({w / 2, 0, w, h / 2}, kQuadrantColor[q[1]]);
  b.FillRect({0, h / 2, w / 2, h}, kQuadrantColor[q[2]]);
  b.FillRect({w / 2, h / 2, w, h}, kQuadrantColor[q[3]]);
  return b;
}

// Letters of the quadrant colours at the centres of the four quadrants of
// r (TL, TR, BL, BR), '?' where no colour is near: "RGBY" is upright.
inline std::string QuadrantLayout(const graphics::Bitmap& b, graphics::Rect r) {
  std::string out;
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int xs[2] = {r.left + w / 4, r.left + 3 * w / 4};
  const int ys[2] = {r.top + h / 4, r.top + 3 * h / 4};
  for (int y : ys) {
    for (int x : xs) {
      const graphics::Color c = b.PixelColor(x, y);
      char letter = '?';
      for (int i = 0; i < 4; ++i) {
        int worst = 0;
        for (int s : {0, 8, 16}) {
          const int d = static_cast<int>((c >> s) & 0xFF) - static_cast<int>((kQuadrantColor[i] >> s) & 0xFF);
          worst = std::max(worst, d < 0 ? -d : d);
        }
        if (worst < 48) letter = kQuadrantLetter[i];
      }
      out += letter;
    }
  }
  return out;
}
inline std::string QuadrantLayout(const graphics::Bitmap& b) {
  return QuadrantLayout(b, {0, 0, b.Width(), b.Height()});
}

// The payload of an Exif APP1: IFD0 with a Make string, the orientation
// and an X resolution, each at an offset from the header as cameras write.
inline std::vector<uint8_t> ExifPayload(int orientation, ByteOrder order,
                                        ExifDamage damage = ExifDamage::None) {
  const bool big = order == ByteOrder::Motorola;
  // The Exif id, then the TIFF block, whose offsets count from its header.
  std::vector<uint8_t> t = {'E', 'x', 'i', 'f', 0, 0};
  auto u16 = [&](uint32_t v) {
    if (big) {
      t.push_back(static_cast<uint8_t>(v >> 8));
      t.push_back(static_cast<uint8_t>(v));
    } else {
      t.push_back(static_cast<uint8_t>(v));
      t.push_back(static_cast<uint8_t>(v >> 8));
    }
  };
  auto u32 = [&](uint32_t v) {
    if (big) {
      u16(v >> 16);
      u16(v & 0xFFFF);
    } else {
      u16(v & 0xFFFF);
      u16(v >> 16);
    }
  };
  t.push_back(big ? 'M' : 'I');
  t.push_back(big ? 'M' : 'I');
  u16(42);
  u32(damage == ExifDamage::IfdOutside ? 0x7FFFFFF0u : 8u);
  u16(damage == ExifDamage::HugeEntryCount ? 0xFFFFu : 3u);
  const uint32_t dataAt = 8 + 2 + 3 * 12 + 4;
  // 0x010F Make, ASCII, 6 bytes at dataAt.
  u16(0x010F), u16(2), u32(6), u32(dataAt);
  // 0x0112 Orientation, SHORT, 1, the value in the first two bytes.
  const uint32_t value = damage == ExifDamage::ValueOutOfRange ? 9u : static_cast<uint32_t>(orientation);
  if (damage == ExifDamage::NotShort) {
    u16(0x0112), u16(4), u32(1), u32(value);
  } else {
    u16(0x0112), u16(3), u32(1), u16(value), u16(0);
  }
  // 0x011A XResolution, RATIONAL 72/1 after the string.
  u16(0x011A), u16(5), u32(1), u32(dataAt + 6);
  u32(0);  // no next IFD
  for (char c : std::string("Tovra", 6)) t.push_back(static_cast<uint8_t>(c));
  u32(72), u32(1);
  if (damage == ExifDamage::Truncated) t.resize(6 + 8 + 2 + 12 + 9);
  return t;
}

// The JPEG with an APP1 segment holding payload inserted after `after`
// bytes (2: right after SOI).
inline std::vector<uint8_t> InsertApp1(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& payload,
                                       size_t after = 2) {
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(after));
  const size_t length = payload.size() + 2;
  out.push_back(0xFF);
  out.push_back(0xE1);
  out.push_back(static_cast<uint8_t>(length >> 8));
  out.push_back(static_cast<uint8_t>(length));
  out.insert(out.end(), payload.begin(), payload.end());
  out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(after), jpeg.end());
  return out;
}

// A photo whose upright picture is the w x h quadrants, stored turned as
// the orientation says, at quality 95.
inline std::vector<uint8_t> TaggedJpeg(int uprightW, int uprightH, int orientation,
                                       ByteOrder order = ByteOrder::Intel,
                                       ExifDamage damage = ExifDamage::None) {
  const std::vector<uint8_t> plain =
      graphics::EncodeJpeg(StoredQuadrants(uprightW, uprightH, orientation), 95);
  return InsertApp1(plain, ExifPayload(orientation, order, damage));
}

inline std::string AsString(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace testsupport
