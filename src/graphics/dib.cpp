/*
 * Checks a DIB's info block (header, bit masks stored after it, colour table) and turns its pixel
 * rows into 0xFFRRGGBB pixels. ParseHeader validates every supported header form and normalises it
 * into a Header, which DibInfoBytes and DibRows::Layout build on. Layout fills DibRows with sizes,
 * row order, stride, palette and channel masks. Open then points at the caller's rows, or for RLE
 * decodes them once into rleIndices_ with two passes of WalkRle. Convert turns one stored row into
 * pixels; Decode, AddDibRow and StretchDrawDib use it, so a picture can be scaled row by row
 * without a full-size bitmap.
 */
#include "graphics/dib.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace graphics {

namespace {

// Values of the header's compression field; RLE8 and RLE4 hold palette indices, and the two
// bit-field kinds take channel masks.
constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// One header normalised across the 12-byte OS/2 form and the 16- to 124-byte Windows forms.
struct Header {
  uint32_t size = 0;
  int64_t width = 0;
  int64_t height = 0;  // as stored: negative means top-down
  int bitCount = 0;
  uint32_t compression = kBiRgb;
  uint32_t clrUsed = 0;
  uint32_t masks[3] = {0, 0, 0};
  // core marks the 12-byte header, with 16-bit unsigned sides and 3-byte blue, green, red colour
  // entries.
  bool core = false;
  size_t maskBytesAfter = 0;  // masks stored after a 40-byte header
  // Where the colour table starts in the info block: after the header and any masks stored behind
  // it.
  size_t tableOffset = 0;
  size_t tableEntries = 0;  // declared
  size_t entrySize = 4;
};

// Sets the reason only when the caller asked for one and always yields false, so every refusal
// reads as return Fail(...).
bool Fail(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

bool ParseHeader(const uint8_t* info, size_t infoSize, Header& h, std::string* why) {
  if (!info || infoSize < 4) return Fail(why, "header missing");
  h.size = U32(info);
  if (h.size == 12) {
    if (infoSize < 12) return Fail(why, "header truncated");
    h.core = true;
    h.width = U16(info + 4);
    h.height = U16(info + 6);
    h.bitCount = U16(info + 10);
    h.entrySize = 3;
  } else if (h.size >= 16 && h.size <= 124) {
    // Short OS/2 2.x headers leave the later fields at their defaults.
    uint8_t hdr[124] = {};
    if (infoSize < h.size) return Fail(why, "header truncated");
    // Copying into a zeroed buffer of the largest size lets a short header read its missing fields
    // as 0: a 16-byte header gets compression 0 (uncompressed) and clrUsed 0 (full table).
    std::memcpy(hdr, info, h.size);
    // Windows sides are signed 32-bit; widening them to int64 keeps the later negation of the
    // height from overflowing.
    h.width = static_cast<int32_t>(U32(hdr + 4));
    h.height = static_cast<int32_t>(U32(hdr + 8));
    h.bitCount = U16(hdr + 14);
    h.compression = U32(hdr + 16);
    h.clrUsed = U32(hdr + 32);
    if (h.size == 64 && h.compression > kBiRle4) {
      // OS/2 2.x numbers Huffman and RLE24 as 3 and 4; neither is read.
      return Fail(why, "unsupported compression");
    }
    if (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) {
      if (h.size >= 52) {
        h.masks[0] = U32(hdr + 40);
        h.masks[1] = U32(hdr + 44);
        h.masks[2] = U32(hdr + 48);
      } else if (h.size == 40) {
        // After a 40-byte header the masks follow it in the info block: three masks, or four with
        // alpha, so 12 or 16 bytes come before the colour table.
        h.maskBytesAfter = h.compression == kBiAlphaBitfields ? 16 : 12;
        if (infoSize < 40 + h.maskBytesAfter) return Fail(why, "bit fields truncated");
        h.masks[0] = U32(info + 40);
        h.masks[1] = U32(info + 44);
        h.masks[2] = U32(info + 48);
      } else {
        return Fail(why, "bit fields without masks");
      }
    }
  } else {
    return Fail(why, "unknown header size");
  }
  switch (h.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return Fail(why, "unsupported bit count");
  }
  switch (h.compression) {
    case kBiRgb: break;
    case kBiRle8: if (h.bitCount != 8) return Fail(why, "RLE8 needs 8 bits"); break;
    case kBiRle4: if (h.bitCount != 4) return Fail(why, "RLE4 needs 4 bits"); break;
    case kBiBitfields:
    case kBiAlphaBitfields:
      if (h.bitCount != 16 && h.bitCount != 32) return Fail(why, "bit fields need 16 or 32 bits");
      // With all three masks zero, every channel would be empty.
      if ((h.masks[0] | h.masks[1] | h.masks[2]) == 0) return Fail(why, "bit fields without bits");
      break;
    default: return Fail(why, "unsupported compression");
  }
  const int64_t absH = h.height < 0 ? -h.height : h.height;
  if (h.width <= 0 || absH == 0) return Fail(why, "zero or negative size");
  // The product is only formed once both sides are at most 65536, so it stays within 2^32 and
  // cannot overflow int64.
  if (h.width > kMaxPictureSide || absH > kMaxPictureSide || h.width * absH > kMaxPicturePixels) {
    return Fail(why, "picture too large");
  }
  // RLE runs are only walked bottom-up, so a negative height with RLE is refused.
  if (h.height < 0 && (h.compression == kBiRle8 || h.compression == kBiRle4)) {
    return Fail(why, "top-down RLE");
  }
  if (h.bitCount <= 8) {
    const size_t full = size_t{1} << h.bitCount;
    // Indexed pixels always get a table: 2^bitCount entries when clrUsed is 0 or for core headers,
    // else clrUsed capped at that. For example, 8 bits with clrUsed 300 declare 256.
    h.tableEntries = (h.clrUsed == 0 || h.core) ? full : std::min<size_t>(h.clrUsed, full);
  } else {
    // A colour table after true-colour pixels is only a hint for displays.
    h.tableEntries = h.core ? 0 : std::min<size_t>(h.clrUsed, 256);
  }
  // For a 40-byte bit-field header with 16 bits, the table starts at 40 + 12 = 52.
  h.tableOffset = h.size + h.maskBytesAfter;
  return true;
}

// The bit position of the mask's lowest set bit; 0 for an empty mask.
int MaskShift(uint32_t m) { return m ? std::countr_zero(m) : 0; }

struct Channel {
  uint32_t mask;
  int shift;
  uint32_t max;
  uint8_t Get(uint32_t v) const {
    if (!mask) return 0;
    // Scales the field to 0..255 with rounding. For mask 0x7C00 (shift 10, max 31), a field of 16
    // gives (16*255 + 15) / 31 = 132 and a field of 31 gives 255.
    return static_cast<uint8_t>((static_cast<uint64_t>((v & mask) >> shift) * 255 + max / 2) / max);
  }
};

Channel MakeChannel(uint32_t mask) {
  Channel c{mask, MaskShift(mask), 0};
  c.max = mask >> c.shift;
  // An empty mask would give max 0; 1 keeps Get from dividing by zero.
  if (!c.max) c.max = 1;
  return c;
}

// Walks the RLE stream and hands every pixel a run writes inside the
// picture to put(x, y, index), y counted from the bottom row.
template <class Put>
bool WalkRle(const Header& h, const uint8_t* bits, size_t size, Put put, std::string* why) {
  // ht is positive here because ParseHeader refuses top-down RLE.
  const int64_t w = h.width, ht = h.height;
  const bool four = h.compression == kBiRle4;
  size_t p = 0;
  int64_t x = 0, y = 0;
  // Each step needs a two-byte pair; a trailing odd byte or a missing end-of-bitmap simply stops
  // the walk.
  while (p + 1 < size && y < ht) {
    const uint8_t count = bits[p], value = bits[p + 1];
    p += 2;
    if (count > 0) {
      // An encoded run repeats value count times, and RLE4 alternates its high and low nibble:
      // count 5 of 0x12 gives 1 2 1 2 1. Pixels past the width are dropped, and x stops at the
      // width.
      for (int i = 0; i < count && x < w; ++i, ++x) {
        put(x, y, four ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value);
      }
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta
      // A delta cut short ends the walk rather than failing. A delta may move x or y past the
      // picture, but the x < w and y < ht checks keep any outside pixel from reaching put.
      if (p + 1 >= size) break;
      x += bits[p];
      y += bits[p + 1];
      p += 2;
    } else {  // absolute run
      const size_t n = value;
      const size_t bytes = four ? (n + 1) / 2 : n;
      // Only an absolute run reaching past the data is an error. RLE4 packs two indices a byte, so
      // 5 indices take 3 bytes.
      if (p + bytes > size) return Fail(why, "RLE data truncated");
      for (size_t i = 0; i < n && x < w; ++i, ++x) {
        put(x, y, four ? ((i & 1) ? (bits[p + i / 2] & 0x0F) : (bits[p + i / 2] >> 4)) : bits[p + i]);
      }
      // Absolute runs are padded to an even byte count: RLE8 with 3 indices advances 4 bytes, and
      // RLE4 with 5 indices advances 3 + 1.
      p += bytes + (bytes & 1);
    }
  }
  return true;
}

// A few bytes of runs may not declare a vast picture: the area must stay
// within a small multiple of what the runs really paint (gaps left by
// deltas and early line ends are allowed that far), or be small anyway.
constexpr int64_t kRleFreePixels = int64_t{1} << 20;
constexpr int64_t kRleGapFactor = 16;

// Palette-indexed pixels decoded from RLE into one byte each, bottom row first.
bool DecodeRle(const Header& h, const uint8_t* bits, size_t size, std::vector<uint8_t>& idx,
               std::string* why) {
  const int64_t w = h.width, ht = h.height;
  int64_t painted = 0;
  // The first pass only counts painted pixels, so an implausible size is caught before any
  // allocation.
  if (!WalkRle(h, bits, size, [&](int64_t, int64_t y, uint8_t) { painted += y < ht; }, why)) {
    return false;
  }
  // For example, runs painting 100 pixels allow up to max(2^20, 1600) = 1048576 pixels; a 2000 x
  // 1000 picture then needs at least 125000 painted.
  if (w * ht > std::max(kRleFreePixels, painted * kRleGapFactor)) {
    return Fail(why, "RLE data too short for the picture size");
  }
  try {
    // Pixels that no run reaches keep index 0.
    idx.assign(static_cast<size_t>(w * ht), 0);
  } catch (const std::bad_alloc&) {
    return Fail(why, "out of memory");
  }
  // The second walk repeats the first over the same bytes, which already succeeded, so its result
  // is not checked.
  WalkRle(h, bits, size, [&](int64_t x, int64_t y, uint8_t v) {
    if (y < ht) idx[static_cast<size_t>(y * w + x)] = v;
  }, why);
  return true;
}

// Plain 16-bit pixels are 5-5-5, and bit fields with exactly those masks count the same; the
// default case only sees 32 bits.
PixelFormat FormatFor(const Header& h) {
  switch (h.bitCount) {
    case 1: return PixelFormat::Bpp1;
    case 4: return PixelFormat::Bpp4;
    case 8: return PixelFormat::Bpp8;
    case 16:
      if (h.compression == kBiRgb ||
          (h.masks[0] == 0x7C00 && h.masks[1] == 0x03E0 && h.masks[2] == 0x001F)) {
        return PixelFormat::Bpp15;
      }
      return PixelFormat::Bpp16;
    case 24: return PixelFormat::Bpp24;
    default: return PixelFormat::Bpp32;
  }
}

}  // namespace

// Parses without a reason and without requiring the table to be present. A 40-byte header with 8
// bits and clrUsed 0 needs 40 + 256*4 = 1064 bytes; a 12-byte header with 4 bits needs 12 + 16*3 =
// 60.
size_t DibInfoBytes(const uint8_t* info, size_t infoSize) {
  Header h;
  if (!ParseHeader(info, infoSize, h, nullptr)) return 0;
  return h.tableOffset + h.tableEntries * h.entrySize;
}

bool DibRows::Layout(const uint8_t* info, size_t infoSize, size_t bitsSize, bool allowRle,
                     std::string* why) {
  Header h;
  if (!ParseHeader(info, infoSize, h, why)) return false;
  // ParseHeader does not check that the declared colour table lies inside infoSize; this check
  // does.
  if (h.tableOffset + h.tableEntries * h.entrySize > infoSize) {
    return Fail(why, "colour table does not fit");
  }
  width_ = static_cast<int>(h.width);
  height_ = static_cast<int>(h.height < 0 ? -h.height : h.height);
  topDown_ = h.height < 0;
  bitCount_ = h.bitCount;
  format_ = FormatFor(h);

  for (uint32_t& c : palette_) c = 0xFF000000u;  // indices past the table are black
  for (size_t i = 0; i < h.tableEntries; ++i) {
    const uint8_t* e = info + h.tableOffset + i * h.entrySize;
    palette_[i] = RgbPixel(e[2], e[1], e[0]);
  }

  rle_ = h.compression == kBiRle8 || h.compression == kBiRle4;
  if (rle_ && !allowRle) return Fail(why, "RLE rows need their data");
  // Uncompressed rows are padded to whole 32-bit words. 3 pixels of 24 bits take (72 + 31) / 32 =
  // 3 words, which is 12 bytes; 10 pixels of 1 bit take 4 bytes.
  const uint64_t stride = ((static_cast<uint64_t>(width_) * h.bitCount + 31) / 32) * 4;
  // RLE rows are the decoded indices, one byte a pixel, so their stride is the width.
  stride_ = rle_ ? static_cast<size_t>(width_) : static_cast<size_t>(stride);
  if (!rle_ && stride * static_cast<uint64_t>(height_) > bitsSize) {
    return Fail(why, "pixel rows do not fit");
  }

  // These are the masks when none are given: 5-5-5 for 16 bits and 8-8-8 for 32. Bit fields
  // overwrite the set for their depth, and masks_ takes that set; indexed depths get the 32-bit
  // set, which Convert never reads.
  uint32_t m16[3] = {0x7C00, 0x03E0, 0x001F};
  uint32_t m32[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  if (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) {
    std::copy_n(h.masks, 3, h.bitCount == 16 ? m16 : m32);
  }
  std::copy_n(h.bitCount == 16 ? m16 : m32, 3, masks_);
  // The default 32-bit layout lets Convert read bytes directly instead of scaling through
  // channels.
  plain32_ = h.bitCount == 32 && masks_[0] == 0xFF0000 && masks_[1] == 0xFF00 && masks_[2] == 0xFF;
  return true;
}

bool DibRows::Open(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize,
                   std::string* why) {
  // The header is judged before the rows are looked at.
  Header h;
  if (!ParseHeader(info, infoSize, h, why)) return false;
  if (h.tableOffset + h.tableEntries * h.entrySize > infoSize) {
    return Fail(why, "colour table does not fit");
  }
  if (!bits) return Fail(why, "pixel rows missing");
  // Layout parses the header again and fills the members.
  if (!Layout(info, infoSize, bitsSize, true, why)) return false;
  bits_ = bits;
  if (rle_) {
    if (!DecodeRle(h, bits, bitsSize, rleIndices_, why)) return false;
    // From here bits_ points into rleIndices_, so StoredBytes serves the decoded indices, bottom
    // row first.
    bits_ = rleIndices_.data();
  }
  return true;
}

bool DibRows::OpenLayout(const uint8_t* info, size_t infoSize, size_t bitsSize, std::string* why) {
  // bits_ stays null, so the rows come from the caller and go straight to Convert.
  bits_ = nullptr;
  return Layout(info, infoSize, bitsSize, false, why);
}

const uint8_t* DibRows::StoredBytes(int i) const { return bits_ + stride_ * static_cast<size_t>(i); }

void DibRows::Convert(const uint8_t* s, uint32_t* d) const {
  const int w = width_;
  const uint32_t* palette = palette_;
  if (rle_) {
    for (int x = 0; x < w; ++x) d[x] = palette[s[x]];
    return;
  }
  switch (bitCount_) {
    case 1:
      // 1-bit pixels start at a byte's top bit: x = 10 reads byte 1, bit 5.
      for (int x = 0; x < w; ++x) d[x] = palette[(s[x >> 3] >> (7 - (x & 7))) & 1];
      break;
    case 4:
      for (int x = 0; x < w; ++x) d[x] = palette[(x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4)];
      break;
    case 8:
      for (int x = 0; x < w; ++x) d[x] = palette[s[x]];
      break;
    case 16: {
      const Channel cr = MakeChannel(masks_[0]), cg = MakeChannel(masks_[1]), cb = MakeChannel(masks_[2]);
      for (int x = 0; x < w; ++x) {
        const uint32_t v = U16(s + 2 * x);
        d[x] = RgbPixel(cr.Get(v), cg.Get(v), cb.Get(v));
      }
      break;
    }
    case 24:
      for (int x = 0; x < w; ++x) d[x] = RgbPixel(s[3 * x + 2], s[3 * x + 1], s[3 * x]);
      break;
    case 32:
      if (plain32_) {
        for (int x = 0; x < w; ++x) d[x] = RgbPixel(s[4 * x + 2], s[4 * x + 1], s[4 * x]);
      } else {
        const Channel cr = MakeChannel(masks_[0]), cg = MakeChannel(masks_[1]), cb = MakeChannel(masks_[2]);
        for (int x = 0; x < w; ++x) {
          const uint32_t v = U32(s + 4 * x);
          d[x] = RgbPixel(cr.Get(v), cg.Get(v), cb.Get(v));
        }
      }
      break;
  }
}

bool DibRows::Decode(Bitmap& out, std::string* why) const {
  Bitmap result;
  try {
    // The rows go into a local bitmap that is swapped into out only at the end, so out is
    // untouched when allocation fails.
    result.Allocate(width_, height_);  // every row is written below
  } catch (const PictureError&) {
    return Fail(why, "out of memory");
  }
  // Each stored row goes to its picture row, which flips bottom-up files.
  for (int i = 0; i < height_; ++i) Convert(StoredBytes(i), result.Scanline(PictureRow(i)));
  result.SetFormat(format_);
  out.Swap(result);
  return true;
}

void AddDibRow(RowShrinker& shrink, const DibRows& rows, int y, const uint8_t* stored, uint32_t* scratch) {
  // Rows the shrink does not take are skipped before any conversion.
  if (!shrink.Wants(y)) return;
  if (rows.Bgr()) {
    // 24-bit rows go in as stored, without conversion.
    shrink.AddBgrRow(y, stored);
  } else {
    rows.Convert(stored, scratch);
    shrink.AddRow(y, scratch);
  }
}

void StretchDrawDib(Bitmap& dst, Rect r, const DibRows& rows) {
  RowShrinker shrink(dst, r, rows.Width(), rows.Height());
  // When the shrink does not apply, the whole picture is decoded and drawn; a decode failure draws
  // nothing.
  if (!shrink.Applies()) {
    Bitmap decoded;
    if (rows.Decode(decoded, nullptr)) dst.StretchDraw(r, decoded);
    return;
  }
  std::vector<uint32_t, NoFillAllocator<uint32_t>> scratch(static_cast<size_t>(rows.Width()));
  for (int i = 0; i < rows.Height(); ++i) AddDibRow(shrink, rows, rows.PictureRow(i), rows.StoredBytes(i), scratch.data());
  shrink.Finish();
}

bool DecodeDib(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize,
               Bitmap& out, std::string* why) {
  DibRows rows;
  // Decode runs only when Open succeeded.
  return rows.Open(info, infoSize, bits, bitsSize, why) && rows.Decode(out, why);
}

bool DibToBitmap(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize,
                 Bitmap& out) {
  return DecodeDib(info, infoSize, bits, bitsSize, out, nullptr);
}

}  // namespace graphics
