#pragma once
// Our own BMP reader and writer.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "graphics/bitmap.h"
#include "graphics/dib.h"
#include "graphics/file_io.h"

namespace graphics {

// Read a BMP file (Windows and OS/2 headers, 1 to 32 bits, RLE). Throws
// PictureError on unreadable or malformed input; out is untouched then.
// out.Format() tells the stored depth.
void LoadBmpFile(const std::string& path, Bitmap& out);
void LoadBmpMemory(const uint8_t* data, size_t size, Bitmap& out);

// A BMP file checked once and its rows handed out one at a time, for
// readers that want no full-size bitmap. A large uncompressed file is read
// a piece at a time as its rows are asked for; others are read whole.
class BmpPicture {
 public:
  BmpPicture() = default;
  ~BmpPicture();
  BmpPicture(const BmpPicture&) = delete;
  BmpPicture& operator=(const BmpPicture&) = delete;

  // Refuse what LoadBmpFile and LoadBmpMemory refuse, with their messages.
  void LoadFile(const std::string& path);
  void LoadMemory(const uint8_t* data, size_t size);  // data must outlive the picture

  int Width() const { return rows_.Width(); }
  int Height() const { return rows_.Height(); }
  const DibRows& Rows() const { return rows_; }
  // Every row once as stored (see DibRows::Convert) with its picture row:
  // the top row first when topFirst, else in the file's order. Throws
  // PictureError when the file can no longer be read.
  void ForEachRow(bool topFirst, const std::function<void(int y, const uint8_t* stored)>& take) const;
  void Decode(Bitmap& out) const;  // as LoadBmpFile

 private:
  void Open(const std::string& path);
  void ReadWhole(const std::string& path);
  void ReadRows(int first, int count, uint8_t* to) const;

  std::string path_;
  int fd_ = -1;        // open while rows are read from the file
  size_t bitsAt_ = 0;  // where they start in it
  FileBytes file_;
  DibRows rows_;
};

// Pixel for pixel what dst.StretchDraw(r, picture decoded) draws; a
// shrink reads each row once, in file order, without the decoded bitmap.
void StretchDrawBmp(Bitmap& dst, Rect r, const BmpPicture& picture);

// 24-bit uncompressed, bottom-up. Replaces the file through a temporary
// file and a rename; a read-only destination is refused. Throws PictureError.
void SaveBmpFile(const std::string& path, const Bitmap& bmp);

}  // namespace graphics
