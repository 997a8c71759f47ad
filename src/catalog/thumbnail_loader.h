#pragma once
// Loading a picture for its thumbnail cell.
#include <cstdint>
#include <string>

#include "graphics/bitmap.h"
#include "graphics/plugin_loader.h"

namespace catalog {

// The upright size of a JPEG file from its headers (frame and Exif
// orientation), read without decoding; false when the file has no readable
// frame header before its scan.
bool PeekJpegSize(const std::string& path, int& width, int& height);
// The same from the file's bytes.
bool PeekJpegSize(const uint8_t* data, size_t size, int& width, int& height);

// Loads the picture at path for a cell whose box side is box and reports
// the picture's own size. A JPEG (by the format table) is decoded at the
// smallest DCT scale whose output still covers the scaled picture, so
// photos cost a fraction of a full decode; every other format loads through
// LoadPictureFile. Raises what the loaders raise.
void LoadThumbnailPicture(const std::string& path, float box, graphics::Bitmap& picture,
                          int& fullWidth, int& fullHeight);

// One file of a build with every table lookup already made, so that a
// worker thread can load it without touching shared state.
struct ThumbnailJob {
  std::string path;
  int slot = -1;           // FormatTable slot of the name, -1 for none
  std::string pluginFile;  // the slot's plug-in as FormatTable names it
  std::string plugin;      // that plug-in's library path, empty when unusable
  float box = 0;
  int cellSize = 0;
};

struct ThumbnailResult {
  graphics::Bitmap cell;  // the finished cell, cellSize square
  int fullWidth = 0;
  int fullHeight = 0;
  uint32_t size = 0;     // from the file's directory entry
  bool failed = false;   // the loader raised: the build stops at this file
  graphics::PluginStatus pluginStatus = graphics::PluginStatus::Decoded;
};

// Loads, scales and paints one cell. Safe on any thread: it reads only the
// job and the file.
ThumbnailResult MakeThumbnail(const ThumbnailJob& job);

}  // namespace catalog
