// libFuzzer entry point for the Exif orientation reader and the turns.
#include <cstddef>
#include <cstdint>

#include "graphics/exif_orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int a = graphics::JpegOrientation(data, size);
  const int b = graphics::ExifSegmentOrientation(data, size);
  if (a < 1 || a > 8 || b < 1 || b > 8) __builtin_trap();
  if (size >= 2) {
    // A small picture of the input's choosing, turned as the input says.
    graphics::Bitmap bmp(1 + data[0] % 40, 1 + data[1] % 40);
    graphics::ApplyOrientation(bmp, a);
  }
  return 0;
}
