#pragma once
// The Exif orientation of a JPEG (how the stored pixels must be turned to
// stand upright) and the turning itself. Cameras store portrait shots as
// landscape pixels and say so only in this tag.
#include <cstddef>
#include <cstdint>

#include "graphics/bitmap.h"

namespace graphics {

// Orientation values 1..8 as the tag defines them; 1 is upright.
inline constexpr int kUpright = 1;

// The orientation of a whole JPEG file held in memory: the first APP1
// "Exif" segment before the scan, its IFD0 entry 0x0112. Anything absent,
// damaged or out of range answers kUpright; every read stays inside data.
int JpegOrientation(const uint8_t* data, size_t size);

// The same from the payload of one APP1 segment (the bytes after its
// length field, starting with "Exif\0\0").
int ExifSegmentOrientation(const uint8_t* payload, size_t size);

// Orientations 5 to 8 turn the picture by a quarter: width and height swap.
constexpr bool OrientationSwapsSides(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

// Turns and mirrors bmp so that a picture stored with this orientation
// stands upright. kUpright and unknown values leave it untouched; the
// pixel format is kept.
void ApplyOrientation(Bitmap& bmp, int orientation);

}  // namespace graphics
