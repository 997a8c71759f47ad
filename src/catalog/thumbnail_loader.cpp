#include "catalog/thumbnail_loader.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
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

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

bool IsFrameMarker(int m) {
  return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

}  // namespace

bool PeekJpegSize(const std::string& path, int& width, int& height) {
  // Only a regular file is looked into: a FIFO would never answer.
  const int fd = graphics::OpenPictureFile(path, nullptr);
  if (fd < 0) return false;
  std::unique_ptr<std::FILE, FileCloser> f(::fdopen(fd, "rb"));
  if (!f) {
    ::close(fd);
    return false;
  }
  std::FILE* in = f.get();
  if (std::fgetc(in) != 0xFF || std::fgetc(in) != 0xD8) return false;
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
    int c = std::fgetc(in);
    if (c != 0xFF) return result();
    do {
      c = std::fgetc(in);
    } while (c == 0xFF);
    if (c == EOF) return result();
    if (c == 0x01 || (c >= 0xD0 && c <= 0xD8)) continue;  // no length
    if (c == 0xD9 || c == 0xDA) return result();           // end or scan
    const int hi = std::fgetc(in), lo = std::fgetc(in);
    if (hi == EOF || lo == EOF) return result();
    const int length = (hi << 8) | lo;
    if (length < 2) return result();
    if (IsFrameMarker(c) && w == 0) {
      unsigned char b[5];
      if (length < 7 || std::fread(b, 1, 5, in) != 5) return false;
      h = (b[1] << 8) | b[2];
      w = (b[3] << 8) | b[4];
      if (w <= 0 || h <= 0) return false;
      if (std::fseek(in, length - 7, SEEK_CUR) != 0) return result();
      continue;
    }
    if (c == 0xE1 && orientation == 0) {
      std::vector<uint8_t> payload(static_cast<size_t>(length - 2));
      if (std::fread(payload.data(), 1, payload.size(), in) != payload.size()) return result();
      static constexpr uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
      if (payload.size() >= sizeof kExifId && std::memcmp(payload.data(), kExifId, sizeof kExifId) == 0) {
        orientation = graphics::ExifSegmentOrientation(payload.data(), payload.size());
      }
      continue;
    }
    if (std::fseek(in, length - 2, SEEK_CUR) != 0) return result();
  }
  return result();
}

namespace {

void LoadJpegThumbnail(const std::string& path, float box, graphics::Bitmap& picture,
                       int& fullWidth, int& fullHeight) {
  // Cover the rectangle the picture will be stretched into; without a
  // readable header, cover the whole box.
  int coverW = static_cast<int>(box + 0.999f), coverH = coverW;
  int w = 0, h = 0;
  if (PeekJpegSize(path, w, h)) {
    const ThumbPlacement p = PlaceThumbnail(w, h, box);
    coverW = std::max(p.w, 1);
    coverH = std::max(p.h, 1);
  }
  graphics::LoadJpegFileScaled(path, coverW, coverH, picture, &fullWidth, &fullHeight);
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

// A BMP is shrunk into its cell straight from the file's rows.
void PaintBmpCell(graphics::Bitmap& cell, int cellSize, const graphics::BmpPicture& bmp, float box) {
  PaintCell(cell, cellSize, graphics::Bitmap(), 0, 0, box);
  graphics::StretchDrawBmp(cell, PlaceThumbnail(bmp.Width(), bmp.Height(), box).draw, bmp);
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
        r.pluginStatus = graphics::DecodeWithPlugin(job.plugin, job.path, picture);
      }
    } catch (const std::exception&) {
      r.failed = true;
      return r;
    }
    if (job.slot >= 2 || job.slot < 0) {
      r.fullWidth = picture.Width();
      r.fullHeight = picture.Height();
    }
    if (job.slot != 0) PaintCell(r.cell, job.cellSize, picture, r.fullWidth, r.fullHeight, job.box);
  }
  platform::FindEntry e{};
  r.size = platform::FindFile(job.path, e) ? e.size : 0;
  return r;
}

}  // namespace catalog
