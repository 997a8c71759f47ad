#include "graphics/exif_orientation.h"

#include <algorithm>
#include <cstring>

namespace graphics {

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};

bool StartsWithExifId(const uint8_t* p, size_t size) {
  return p && size >= sizeof kExifId && std::memcmp(p, kExifId, sizeof kExifId) == 0;
}
constexpr uint16_t kTypeShort = 3;

// A TIFF block in one byte order; every read is checked against its end.
class TiffReader {
 public:
  TiffReader(const uint8_t* data, size_t size, bool bigEndian)
      : data_(data), size_(size), big_(bigEndian) {}

  bool U16(size_t at, uint16_t& v) const {
    if (at > size_ || size_ - at < 2) return false;
    const uint8_t* p = data_ + at;
    v = big_ ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
    return true;
  }
  bool U32(size_t at, uint32_t& v) const {
    uint16_t a = 0, b = 0;
    if (!U16(at, a) || !U16(at + 2, b)) return false;
    v = big_ ? (uint32_t{a} << 16 | b) : (uint32_t{b} << 16 | a);
    return true;
  }
  size_t Size() const { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  bool big_;
};

int TiffOrientation(const uint8_t* tiff, size_t size) {
  if (size < 8) return kUpright;
  bool big;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    big = false;
  } else if (tiff[0] == 'M' && tiff[1] == 'M') {
    big = true;
  } else {
    return kUpright;
  }
  const TiffReader r(tiff, size, big);
  uint16_t magic = 0, count = 0;
  uint32_t ifd = 0;
  if (!r.U16(2, magic) || magic != 42 || !r.U32(4, ifd) || ifd < 8) return kUpright;
  if (!r.U16(ifd, count)) return kUpright;
  // An entry count that runs past the block is a lie: trust nothing of it.
  const size_t entries = size_t{ifd} + 2;
  if (size_t{count} * 12 > r.Size() - entries) return kUpright;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = entries + i * 12;
    uint16_t tag = 0, type = 0, value = 0;
    uint32_t n = 0;
    if (!r.U16(at, tag) || !r.U16(at + 2, type) || !r.U32(at + 4, n)) return kUpright;
    if (tag != kOrientationTag) continue;
    if (type != kTypeShort || n != 1 || !r.U16(at + 8, value)) return kUpright;
    return value >= 1 && value <= 8 ? value : kUpright;
  }
  return kUpright;
}

// dst(x, y) = src(sx, sy) with sx running along dst's rows and sy along
// its columns; flipX and flipY run them backwards. Square tiles keep both
// the rows read and the rows written in the cache.
void QuarterTurn(const Bitmap& src, Bitmap& dst, bool flipX, bool flipY) {
  constexpr int kTile = 32;
  const int w = src.Width(), h = src.Height();
  uint32_t* out = dst.Bits();
  const size_t outW = static_cast<size_t>(h);
  for (int ty = 0; ty < h; ty += kTile) {
    const int yEnd = std::min(ty + kTile, h);
    for (int tx = 0; tx < w; tx += kTile) {
      const int xEnd = std::min(tx + kTile, w);
      for (int sy = ty; sy < yEnd; ++sy) {
        const uint32_t* s = src.Scanline(sy);
        const size_t dx = static_cast<size_t>(flipY ? h - 1 - sy : sy);
        for (int sx = tx; sx < xEnd; ++sx) {
          const size_t dy = static_cast<size_t>(flipX ? w - 1 - sx : sx);
          out[dy * outW + dx] = s[sx];
        }
      }
    }
  }
}

}  // namespace

int ExifSegmentOrientation(const uint8_t* payload, size_t size) {
  if (!StartsWithExifId(payload, size)) return kUpright;
  return TiffOrientation(payload + sizeof kExifId, size - sizeof kExifId);
}

int JpegOrientation(const uint8_t* data, size_t size) {
  if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return kUpright;
  size_t at = 2;
  while (at + 4 <= size) {
    if (data[at] != 0xFF) return kUpright;
    const uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return kUpright;
    const size_t length = size_t{data[at + 2]} << 8 | data[at + 3];
    if (length < 2 || length > size - at - 2) return kUpright;
    // Other APP1 users (XMP) may come first; only the Exif one counts.
    const uint8_t* payload = data + at + 4;
    if (marker == 0xE1 && StartsWithExifId(payload, length - 2)) {
      return ExifSegmentOrientation(payload, length - 2);
    }
    at += 2 + length;
  }
  return kUpright;
}

void ApplyOrientation(Bitmap& bmp, int orientation) {
  if (bmp.Empty()) return;
  const int w = bmp.Width(), h = bmp.Height();
  uint32_t* p = bmp.Bits();
  switch (orientation) {
    case 2:  // mirrored left to right
      for (int y = 0; y < h; ++y) std::reverse(bmp.Scanline(y), bmp.Scanline(y) + w);
      return;
    case 3:  // half a turn reverses the pixels as one run
      std::reverse(p, p + static_cast<size_t>(w) * h);
      return;
    case 4:  // mirrored top to bottom
      for (int y = 0; y < h / 2; ++y) {
        std::swap_ranges(bmp.Scanline(y), bmp.Scanline(y) + w, bmp.Scanline(h - 1 - y));
      }
      return;
    case 5:
    case 6:
    case 7:
    case 8: {
      Bitmap turned(h, w);
      QuarterTurn(bmp, turned, orientation == 7 || orientation == 8,
                  orientation == 6 || orientation == 7);
      turned.SetFormat(bmp.Format());
      bmp.Swap(turned);
      return;
    }
    default:
      return;
  }
}

}  // namespace graphics
