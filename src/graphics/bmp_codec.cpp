#include "graphics/bmp_codec.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "graphics/dib.h"
#include "graphics/file_io.h"
#include "graphics/picture_error.h"

namespace graphics {

namespace {

constexpr size_t kFileHeader = 14;
// Larger files are refused before they are read.
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 31;

uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

[[noreturn]] void Invalid(const std::string& why) {
  throw PictureError("Bitmap image is not valid (" + why + ")");
}

}  // namespace

namespace {

// The rows of the BMP file of size bytes whose first avail bytes are at
// data (all of them, or at least kHeadBytes), checked; throws PictureError.
// With layoutOnly the rows are left in the file and their start returned.
constexpr size_t kHeadBytes = 2048;  // file header, info header, masks and colour table fit

size_t OpenRows(const uint8_t* data, size_t avail, size_t size, DibRows& rows, bool layoutOnly) {
  if (!data || size < kFileHeader + 4) Invalid("file too short");
  if (data[0] != 'B' || data[1] != 'M') Invalid("no BM signature");
  const uint8_t* info = data + kFileHeader;
  const size_t rest = avail - kFileHeader;
  const size_t infoBytes = DibInfoBytes(info, rest);
  std::string why;
  if (infoBytes == 0) {
    DibRows scratch;
    scratch.Open(info, rest, nullptr, 0, &why);
    Invalid(why.empty() ? "bad header" : why);
  }
  const uint32_t headerSize = U32(info);
  size_t maskBytes = 0;
  if (headerSize == 40) {
    const uint32_t compression = U32(info + 16);
    maskBytes = compression == 3 ? 12 : compression == 6 ? 16 : 0;
  }
  // The pixel offset decides where the rows start; a colour table may be
  // shorter than declared when the rows begin before its end.
  const uint64_t off = U32(data + 10);
  size_t bitsAt;
  size_t infoLen;
  if (off >= kFileHeader + headerSize + maskBytes && off <= size) {
    bitsAt = static_cast<size_t>(off);
    infoLen = bitsAt - kFileHeader;
  } else {
    // A bogus offset: assume the rows follow the colour table.
    bitsAt = kFileHeader + infoBytes;
    infoLen = infoBytes;
    if (bitsAt > size) Invalid("pixel offset out of range");
  }
  const auto open = [&](const uint8_t* block, size_t length) {
    const bool ok = layoutOnly ? rows.OpenLayout(block, length, size - bitsAt, &why)
                               : rows.Open(block, length, data + bitsAt, size - bitsAt, &why);
    if (!ok) Invalid(why);
  };
  if (infoLen < infoBytes) {
    // Short palette: give the decoder a table padded with black (it copies
    // the table, so the padded block may go afterwards).
    std::vector<uint8_t> padded(info, info + infoLen);
    padded.resize(infoBytes, 0);
    open(padded.data(), padded.size());
  } else {
    // Nothing past the colour table is read from the block.
    open(info, std::min(infoLen, rest));
  }
  return bitsAt;
}

// Below this the rows are read with the file.
constexpr uint64_t kPieceByPieceFrom = 256 * 1024;
// Bytes of rows read at a time: they stay in the cache while used.
constexpr size_t kPieceBytes = 128 * 1024;

std::string ReadError(const std::string& path, int err) {
  return "Cannot read file \"" + path + "\": " + (err ? std::strerror(err) : "the file got shorter");
}

// Reads length bytes at offset; false when the file ends first.
bool ReadAt(int fd, uint64_t offset, uint8_t* to, size_t length, int& err) {
  err = 0;
  while (length > 0) {
    const ssize_t n = ::pread(fd, to, length, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : 0;
      return false;
    }
    to += n;
    offset += static_cast<uint64_t>(n);
    length -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void LoadBmpMemory(const uint8_t* data, size_t size, Bitmap& out) {
  BmpPicture picture;
  picture.LoadMemory(data, size);
  picture.Decode(out);
}

void LoadBmpFile(const std::string& path, Bitmap& out) {
  BmpPicture picture;
  picture.LoadFile(path);
  picture.Decode(out);
}

BmpPicture::~BmpPicture() {
  if (fd_ >= 0) ::close(fd_);
}

void BmpPicture::LoadFile(const std::string& path) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  rows_ = DibRows();
  file_ = FileBytes();
  path_ = path;
  Open(path);
}

namespace {

// Whether the header asks for RLE, read as the DIB decoder reads it (a
// short header leaves the later fields 0).
bool StoredAsRle(const uint8_t* head) {
  const uint32_t headerSize = U32(head + kFileHeader);
  if (headerSize < 16 || headerSize > 124) return false;
  uint8_t fields[20] = {};
  std::memcpy(fields, head + kFileHeader, std::min<size_t>(headerSize, sizeof fields));
  const uint32_t compression = U32(fields + 16);
  return compression == 1 || compression == 2;
}

}  // namespace

void BmpPicture::ReadWhole(const std::string& path) {
  FileBytes file = ReadFileBytes(path, kMaxFileBytes);
  DibRows rows;
  OpenRows(file.data(), file.size, file.size, rows, false);
  file_ = std::move(file);
  rows_ = std::move(rows);
}

void BmpPicture::Open(const std::string& path) {
  std::string why;
  const int fd = OpenPictureFile(path, &why);
  if (fd < 0) throw PictureError(why);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) < kPieceByPieceFrom ||
      static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
    // Small, or refused for its size: the whole-file reader says why.
    ::close(fd);
    ReadWhole(path);
    return;
  }
  const size_t size = static_cast<size_t>(st.st_size);
  uint8_t head[kHeadBytes];
  int err = 0;
  if (!ReadAt(fd, 0, head, sizeof head, err)) {
    ::close(fd);
    throw PictureError(ReadError(path, err));
  }
  if (StoredAsRle(head)) {
    // The runs are decoded from the whole file.
    ::close(fd);
    ReadWhole(path);
    return;
  }
  DibRows rows;
  try {
    bitsAt_ = OpenRows(head, sizeof head, size, rows, true);
  } catch (...) {
    ::close(fd);
    throw;
  }
  fd_ = fd;
  rows_ = std::move(rows);
}

void BmpPicture::LoadMemory(const uint8_t* data, size_t size) {
  DibRows rows;
  OpenRows(data, size, size, rows, false);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  file_ = FileBytes();
  rows_ = std::move(rows);
}

void BmpPicture::ReadRows(int first, int count, uint8_t* to) const {
  const size_t stride = rows_.Stride();
  int err = 0;
  if (!ReadAt(fd_, bitsAt_ + stride * static_cast<size_t>(first), to, stride * static_cast<size_t>(count), err)) {
    throw PictureError(ReadError(path_, err));
  }
}

void BmpPicture::ForEachRow(bool topFirst, const std::function<void(int, const uint8_t*)>& take) const {
  const int h = rows_.Height();
  // Stored rows in the order asked for.
  const bool backwards = topFirst && rows_.PictureRow(0) != 0;
  if (fd_ < 0) {
    for (int k = 0; k < h; ++k) {
      const int i = backwards ? h - 1 - k : k;
      take(rows_.PictureRow(i), rows_.StoredBytes(i));
    }
    return;
  }
  const size_t stride = rows_.Stride();
  const int piece = static_cast<int>(std::clamp<size_t>(kPieceBytes / stride, 1, static_cast<size_t>(h)));
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[stride * static_cast<size_t>(piece)]);
  for (int done = 0; done < h; done += piece) {
    const int count = std::min(piece, h - done);
    const int first = backwards ? h - done - count : done;
    ReadRows(first, count, buffer.get());
    for (int k = 0; k < count; ++k) {
      const int j = backwards ? count - 1 - k : k;
      take(rows_.PictureRow(first + j), buffer.get() + stride * static_cast<size_t>(j));
    }
  }
}

void BmpPicture::Decode(Bitmap& out) const {
  std::string why;
  if (fd_ < 0) {
    if (!rows_.Decode(out, &why)) Invalid(why);
    return;
  }
  Bitmap result;
  try {
    result.Allocate(Width(), Height());  // every row is written below
  } catch (const PictureError&) {
    Invalid("out of memory");
  }
  ForEachRow(false, [&](int y, const uint8_t* stored) { rows_.Convert(stored, result.Scanline(y)); });
  result.SetFormat(rows_.Format());
  out.Swap(result);
}

void StretchDrawBmp(Bitmap& dst, Rect r, const BmpPicture& picture) {
  const DibRows& rows = picture.Rows();
  RowShrinker shrink(dst, r, rows.Width(), rows.Height());
  if (!shrink.Applies()) {
    Bitmap decoded;
    picture.Decode(decoded);
    dst.StretchDraw(r, decoded);
    return;
  }
  std::vector<uint32_t, NoFillAllocator<uint32_t>> pixels(static_cast<size_t>(rows.Width()));
  picture.ForEachRow(false, [&](int y, const uint8_t* stored) { AddDibRow(shrink, rows, y, stored, pixels.data()); });
  shrink.Finish();
}

void SaveBmpFile(const std::string& path, const Bitmap& bmp) {
  const int w = bmp.Width(), h = bmp.Height();
  if (w <= 0 || h <= 0) throw PictureError("Cannot save an empty bitmap as \"" + path + "\"");
  const uint64_t stride = (static_cast<uint64_t>(w) * 3 + 3) & ~uint64_t{3};
  const uint64_t imageSize = stride * static_cast<uint64_t>(h);
  if (imageSize + 54 > 0xFFFFFFFFull) throw PictureError("Bitmap too large to save as BMP");
  std::vector<uint8_t> head(54, 0);
  head[0] = 'B';
  head[1] = 'M';
  Put32(head, 2, static_cast<uint32_t>(54 + imageSize));
  Put32(head, 10, 54);
  Put32(head, 14, 40);
  Put32(head, 18, static_cast<uint32_t>(w));
  Put32(head, 22, static_cast<uint32_t>(h));
  Put16(head, 26, 1);
  Put16(head, 28, 24);
  Put32(head, 34, static_cast<uint32_t>(imageSize));
  Put32(head, 38, 3780);  // 96 dpi
  Put32(head, 42, 3780);

  AtomicFileWriter file(path);
  file.Write(head.data(), head.size());
  std::vector<uint8_t> row(static_cast<size_t>(stride), 0);
  for (int y = h - 1; y >= 0; --y) {
    const uint32_t* s = bmp.Scanline(y);
    for (int x = 0; x < w; ++x) {
      row[3 * x] = static_cast<uint8_t>(s[x]);
      row[3 * x + 1] = static_cast<uint8_t>(s[x] >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(s[x] >> 16);
    }
    file.Write(row.data(), row.size());
  }
  file.Commit();
}

}  // namespace graphics
