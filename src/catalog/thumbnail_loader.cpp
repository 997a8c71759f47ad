#include "catalog/thumbnail_loader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "catalog/geometry.h"
#include "formats/picture_loading.h"
#include "graphics/exif_orientation.h"
#include "graphics/bmp_codec.h"
#include "graphics/file_io.h"
#include "graphics/jpeg_codec.h"
#include "platform/dir_search.h"

namespace catalog {

namespace {

bool IsFrameMarker(int m) {
  return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// Reads the bytes in order; past the end every byte is EOF.
class ByteCursor {
 public:
  ByteCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int Next() { return at_ < size_ ? data_[at_++] : EOF; }
  // False when fewer than n bytes are left.
  bool Take(size_t n, const uint8_t*& bytes) {
    if (size_ - std::min(at_, size_) < n) return false;
    bytes = data_ + at_;
    at_ += n;
    return true;
  }
  void Skip(size_t n) { at_ += std::min(n, size_ - at_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

bool PeekJpegSize(const uint8_t* data, size_t size, int& width, int& height) {
  ByteCursor in(data, size);
  if (in.Next() != 0xFF || in.Next() != 0xD8) return false;
  int w = 0, h = 0;
  int orientation = 0;  // 0 until an Exif segment was read
  // The frame size is reported upright, so the walk goes on to the scan in
  // case the Exif segment follows the frame header.
  const auto result = [&] {
    if (w <= 0 || h <= 0) return false;
    const bool swap = graphics::OrientationSwapsSides(orientation);
    width = swap ? h : w;
    height = swap ? w : h;
    return true;
  };
  // Segments before the scan are few; a damaged file must not keep us
  // walking.
  for (int segments = 0; segments < 1000; ++segments) {
    int c = in.Next();
    if (c != 0xFF) return result();
    do {
      c = in.Next();
    } while (c == 0xFF);
    if (c == EOF) return result();
    if (c == 0x01 || (c >= 0xD0 && c <= 0xD8)) continue;  // no length
    if (c == 0xD9 || c == 0xDA) return result();           // end or scan
    const int hi = in.Next(), lo = in.Next();
    if (hi == EOF || lo == EOF) return result();
    const int length = (hi << 8) | lo;
    if (length < 2) return result();
    const uint8_t* b = nullptr;
    if (IsFrameMarker(c) && w == 0) {
      if (length < 7 || !in.Take(5, b)) return false;
      h = (b[1] << 8) | b[2];
      w = (b[3] << 8) | b[4];
      if (w <= 0 || h <= 0) return false;
      in.Skip(static_cast<size_t>(length - 7));
      continue;
    }
    if (c == 0xE1 && orientation == 0) {
      const size_t n = static_cast<size_t>(length - 2);
      if (!in.Take(n, b)) return result();
      static constexpr uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
      if (n >= sizeof kExifId && std::memcmp(b, kExifId, sizeof kExifId) == 0) {
        orientation = graphics::ExifSegmentOrientation(b, n);
      }
      continue;
    }
    in.Skip(static_cast<size_t>(length - 2));
  }
  return result();
}

bool PeekJpegSize(const std::string& path, int& width, int& height) {
  std::vector<uint8_t> data;
  try {
    data = graphics::ReadWholeFile(path);
  } catch (const std::exception&) {
    return false;
  }
  return PeekJpegSize(data.data(), data.size(), width, height);
}

namespace {

void LoadJpegThumbnail(const std::string& path, float box, graphics::Bitmap& picture,
                       int& fullWidth, int& fullHeight) {
  // The file is read once, for the size and for the decode.
  const graphics::FileBytes data = graphics::ReadFileBytes(path);
  // Cover the rectangle the picture will be stretched into; without a
  // readable header, cover the whole box.
  int coverW = static_cast<int>(box + 0.999f), coverH = coverW;
  int w = 0, h = 0;
  if (PeekJpegSize(data.data(), data.size, w, h)) {
    const ThumbPlacement p = PlaceThumbnail(w, h, box);
    coverW = std::max(p.w, 1);
    coverH = std::max(p.h, 1);
  }
  graphics::LoadJpegMemoryScaled(data.data(), data.size, coverW, coverH, picture, &fullWidth,
                                 &fullHeight);
}

}  // namespace

void LoadThumbnailPicture(const std::string& path, float box, graphics::Bitmap& picture,
                          int& fullWidth, int& fullHeight) {
  fullWidth = 0;
  fullHeight = 0;
  if (FormatSlotOf(path) == 1) {
    LoadJpegThumbnail(path, box, picture, fullWidth, fullHeight);
    return;
  }
  LoadPictureFile(path, picture);
  fullWidth = picture.Width();
  fullHeight = picture.Height();
}

namespace {

// A BMP is shrunk into its cell straight from the file's rows, a plug-in's
// picture from the rows it delivered.
void PaintBmpCell(graphics::Bitmap& cell, int cellSize, const graphics::BmpPicture& bmp, float box) {
  PaintCell(cell, cellSize, graphics::Bitmap(), 0, 0, box);
  graphics::StretchDrawBmp(cell, PlaceThumbnail(bmp.Width(), bmp.Height(), box).draw, bmp);
}

void PaintDibCell(graphics::Bitmap& cell, int cellSize, const graphics::DibRows& rows, float box) {
  PaintCell(cell, cellSize, graphics::Bitmap(), 0, 0, box);
  graphics::StretchDrawDib(cell, PlaceThumbnail(rows.Width(), rows.Height(), box).draw, rows);
}

}  // namespace

ThumbnailResult MakeThumbnail(const ThumbnailJob& job) {
  ThumbnailResult r;
  {
    // Only this picture is alive; it goes as soon as its cell is made.
    graphics::Bitmap picture;
    try {
      if (job.slot == 0) {
        graphics::BmpPicture bmp;
        bmp.LoadFile(job.path);
        r.fullWidth = bmp.Width();
        r.fullHeight = bmp.Height();
        PaintBmpCell(r.cell, job.cellSize, bmp, job.box);
      } else if (job.slot == 1) {
        LoadJpegThumbnail(job.path, job.box, picture, r.fullWidth, r.fullHeight);
      } else if (job.slot >= 2) {
        r.pluginStatus = graphics::DecodeWithPlugin(job.plugin, job.path, [&](const graphics::DibRows& rows) {
          r.fullWidth = rows.Width();
          r.fullHeight = rows.Height();
          PaintDibCell(r.cell, job.cellSize, rows, job.box);
          return true;
        });
      }
    } catch (const std::exception&) {
      r.failed = true;
      return r;
    }
    if (job.slot < 0) {
      r.fullWidth = picture.Width();
      r.fullHeight = picture.Height();
    }
    // A plug-in that delivered nothing leaves an empty cell.
    const bool painted = job.slot == 0 || (job.slot >= 2 && r.pluginStatus == graphics::PluginStatus::Decoded);
    if (!painted) PaintCell(r.cell, job.cellSize, picture, r.fullWidth, r.fullHeight, job.box);
  }
  platform::FindEntry e{};
  r.size = platform::FindFile(job.path, e) ? e.size : 0;
  return r;
}

}  // namespace catalog
