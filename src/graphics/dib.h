#pragma once
// Device-independent bitmaps: a BITMAPINFO block (header and colour table)
// and a separate block of pixel rows, as plug-ins deliver them and as a BMP
// file stores them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/bitmap.h"

namespace graphics {

// Sides and pixel count above which a picture is refused before any
// allocation.
inline constexpr int kMaxPictureSide = 65536;
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 28;

// Converts the DIB into out. Rows are bottom-up unless the height is
// negative and padded to 4 bytes; 1, 4, 8, 16, 24 and 32 bits per pixel,
// uncompressed, bit fields, RLE8 and RLE4. Headers of 12 (OS/2) and 16 to
// 124 bytes (Windows) are read. Returns false, leaving out untouched, when
// the header is not sane or its sizes do not fit the two blocks.
bool DibToBitmap(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize,
                 Bitmap& out);

// The same, with the reason of a refusal in *why.
bool DecodeDib(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize,
               Bitmap& out, std::string* why);

// A checked DIB handing out its rows one at a time, so that a reader can
// scale or encode them without a full-size bitmap in between.
class DibRows {
 public:
  DibRows() = default;
  // Rows may point into the object itself, so it moves but is not copied.
  DibRows(const DibRows&) = delete;
  DibRows& operator=(const DibRows&) = delete;
  DibRows(DibRows&&) = default;
  DibRows& operator=(DibRows&&) = default;

  // The checks of DecodeDib (RLE runs are decoded here); false with the
  // reason in *why. The bits must outlive this object; the info block is
  // copied.
  bool Open(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize,
            std::string* why);
  // The same checks for uncompressed rows that the caller reads itself
  // (bitsSize of them follow the info block); refuses RLE.
  bool OpenLayout(const uint8_t* info, size_t infoSize, size_t bitsSize, std::string* why);

  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelFormat Format() const { return format_; }
  bool Compressed() const { return rle_; }
  // Bytes of one stored row (uncompressed rows).
  size_t Stride() const { return stride_; }
  // The picture row (0 at the top) that the i-th row of the file is.
  int PictureRow(int stored) const { return topDown_ ? stored : height_ - 1 - stored; }
  int StoredRow(int y) const { return PictureRow(y); }
  // Stored rows are blue, green and red bytes per pixel.
  bool Bgr() const { return !rle_ && bitCount_ == 24; }
  // Stored row i as Open was given it (RLE: one palette index a pixel).
  const uint8_t* StoredBytes(int i) const;
  // A stored row (from StoredBytes, or read by the caller after
  // OpenLayout) as Width() pixels 0xFFRRGGBB.
  void Convert(const uint8_t* stored, uint32_t* out) const;
  // Every row into out (left untouched on failure, the reason in *why);
  // only after Open.
  bool Decode(Bitmap& out, std::string* why) const;

 private:
  bool Layout(const uint8_t* info, size_t infoSize, size_t bitsSize, bool allowRle, std::string* why);

  int width_ = 0, height_ = 0;
  bool topDown_ = false;
  bool rle_ = false;
  int bitCount_ = 0;
  PixelFormat format_ = PixelFormat::Device;
  const uint8_t* bits_ = nullptr;
  size_t stride_ = 0;
  uint32_t masks_[3] = {0, 0, 0};
  bool plain32_ = false;
  uint32_t palette_[256] = {};
  std::vector<uint8_t> rleIndices_;  // one byte a pixel, bottom row first
};

// Pixel for pixel what dst.StretchDraw(r, rows decoded) draws; a shrink
// takes each row once, in stored order, without the decoded bitmap.
void StretchDrawDib(Bitmap& dst, Rect r, const DibRows& rows);
// One stored row of rows (picture row y) into a shrink; scratch holds a
// row of Width() pixels.
void AddDibRow(RowShrinker& shrink, const DibRows& rows, int y, const uint8_t* stored, uint32_t* scratch);

// Bytes the info block of this header needs (header, bit masks stored after
// a 40-byte header, colour table), or 0 when the header is not sane.
// Reads at most the first 40 bytes and never more than infoSize.
size_t DibInfoBytes(const uint8_t* info, size_t infoSize);

}  // namespace graphics
