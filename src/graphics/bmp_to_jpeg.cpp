/*
 * Encodes a BMP picture as JPEG one row at a time, without a full-size decoded bitmap. 24-bit rows
 * go to the encoder as stored; other depths are converted through a one-row buffer. SaveBmpAsJpeg
 * commits the writer that WriteBmpAsJpeg returns.
 */
#include "graphics/bmp_to_jpeg.h"

#include <vector>

#include "graphics/jpeg_codec.h"

namespace graphics {

void SaveBmpAsJpeg(const BmpPicture& picture, const std::string& path, int quality) {
  WriteBmpAsJpeg(picture, path, quality)->Commit();
}

std::unique_ptr<AtomicFileWriter> WriteBmpAsJpeg(const BmpPicture& picture, const std::string& path,
                                                 int quality) {
  const DibRows& rows = picture.Rows();
  // 24-bit rows go to the encoder as the file holds them.
  const bool bgr = rows.Bgr();
  JpegEncoder encoder(picture.Width(), picture.Height(), quality,
                      bgr ? JpegEncoder::Input::Bgr : JpegEncoder::Input::Pixels);
  // Left empty for 24-bit input, which never uses it.
  std::vector<uint32_t, NoFillAllocator<uint32_t>> pixels(bgr ? 0 : static_cast<size_t>(picture.Width()));
  // Top row first, the order in which rows are handed to the encoder.
  picture.ForEachRow(true, [&](int, const uint8_t* stored) {
    if (bgr) {
      encoder.WriteRow(stored);
    } else {
      rows.Convert(stored, pixels.data());
      encoder.WriteRow(pixels.data());
    }
  });
  // The file stays uncommitted until the caller calls Commit.
  return encoder.WriteToFile(path);
}

}  // namespace graphics
