// libFuzzer entry point for the BMP reader: the whole decode, and the
// thumbnail shrink and JPEG rows straight from the checked rows.
#include <cstddef>
#include <cstdint>

#include "graphics/bmp_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  graphics::Bitmap b;
  try {
    graphics::LoadBmpMemory(data, size, b);
  } catch (const graphics::PictureError&) {
  }
  try {
    graphics::BmpPicture picture;
    picture.LoadMemory(data, size);
    graphics::Bitmap cell(106, 106);
    graphics::StretchDrawBmp(cell, {5, 17, 104, 91}, picture);
    uint32_t sum = 0;
    picture.ForEachRow(true, [&](int y, const uint8_t* stored) { sum += static_cast<uint32_t>(y) + stored[0]; });
    (void)sum;
  } catch (const graphics::PictureError&) {
  }
  return 0;
}
