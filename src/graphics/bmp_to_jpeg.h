#pragma once
// Converting a BMP file into a JPEG file row by row.
#include <memory>
#include <string>

#include "graphics/bmp_codec.h"
#include "graphics/file_io.h"

namespace graphics {

// The JPEG file SaveJpegFile writes of the decoded picture at this
// quality, made from the picture's rows as they are read. Throws
// PictureError.
void SaveBmpAsJpeg(const BmpPicture& picture, const std::string& path, int quality);
// The same file written but not yet committed (see CommitQueue).
std::unique_ptr<AtomicFileWriter> WriteBmpAsJpeg(const BmpPicture& picture, const std::string& path,
                                                 int quality);

}  // namespace graphics
