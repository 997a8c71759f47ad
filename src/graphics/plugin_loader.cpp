#include "graphics/plugin_loader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "graphics/dib.h"
#include "graphics/file_io.h"
#include "plugins/spi.h"

namespace graphics {

namespace {

std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The resolved path of a plug-in we agree to run, or empty: a regular file
// that, links resolved, lies in the folder its path names, that neither
// group nor others may write and that belongs to root or to us.
std::string TrustedPluginFile(const std::string& path, struct stat* st) {
  const std::string folder = ParentOf(path);
  if (folder.empty()) return std::string();  // a bare name would search the system
  char realFile[PATH_MAX], realFolder[PATH_MAX];
  if (!::realpath(path.c_str(), realFile) || !::realpath(folder.c_str(), realFolder)) {
    return std::string();
  }
  if (ParentOf(realFile) != realFolder) return std::string();
  if (::stat(realFile, st) != 0 || !S_ISREG(st->st_mode)) return std::string();
  if (st->st_mode & (S_IWGRP | S_IWOTH)) return std::string();
  if (st->st_uid != 0 && st->st_uid != ::geteuid()) return std::string();
  return realFile;
}

class Library {
 public:
  explicit Library(const std::string& path) {
    struct stat before {};
    const std::string file = TrustedPluginFile(path, &before);
    if (file.empty()) return;
    handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    // The file loaded must be the one just checked.
    struct stat after {};
    if (handle_ && (::stat(file.c_str(), &after) != 0 || after.st_dev != before.st_dev ||
                    after.st_ino != before.st_ino)) {
      ::dlclose(handle_);
      handle_ = nullptr;
    }
  }
  ~Library() {
    if (handle_) ::dlclose(handle_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  bool loaded() const { return handle_ != nullptr; }
  void* symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

 private:
  void* handle_ = nullptr;
};

// The two blocks GetPicture hands over, malloc'd by the plug-in. Freed
// once each, also when a plug-in hands the same block out twice.
struct HandOver {
  void* info = nullptr;
  void* bits = nullptr;
  ~HandOver() {
    std::free(info);
    if (bits != info) std::free(bits);
  }
};

// The sizes of the two blocks as their header declares them, or false when
// the declarations do not agree with one another (see plugins/spi.h).
bool DeclaredSizes(const SpiBitmapInfoHeader& h, size_t* infoSize, size_t* bitsSize) {
  if (h.biSize != sizeof(SpiBitmapInfoHeader) || h.biPlanes != 1 || h.biCompression != 0) return false;
  if (h.biWidth <= 0 || h.biHeight <= 0 || h.biWidth > kMaxPictureSide || h.biHeight > kMaxPictureSide ||
      int64_t{h.biWidth} * h.biHeight > kMaxPicturePixels) {
    return false;
  }
  const unsigned bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  size_t colours = 0;
  if (bpp <= 8) {
    const size_t full = size_t{1} << bpp;
    if (h.biClrUsed > full) return false;
    colours = h.biClrUsed == 0 ? full : h.biClrUsed;
  } else if (h.biClrUsed != 0) {
    return false;
  }
  const uint64_t stride = (uint64_t{static_cast<uint32_t>(h.biWidth)} * bpp + 31) / 32 * 4;
  if (h.biSizeImage != stride * static_cast<uint32_t>(h.biHeight)) return false;
  *infoSize = sizeof(SpiBitmapInfoHeader) + colours * sizeof(SpiRgbQuad);
  *bitsSize = h.biSizeImage;
  return true;
}

}  // namespace

PluginStatus DecodeWithPlugin(const std::string& pluginFullPath, const std::string& picturePath,
                              Bitmap& out) {
  return DecodeWithPlugin(pluginFullPath, picturePath,
                          [&](const DibRows& rows) { return rows.Decode(out, nullptr); });
}

PluginStatus DecodeWithPlugin(const std::string& pluginFullPath, const std::string& picturePath,
                              const std::function<bool(const DibRows& rows)>& use) {
  Library lib(pluginFullPath);
  if (!lib.loaded()) return PluginStatus::LibraryNotLoaded;
  auto isSupported = reinterpret_cast<IsSupportedFunc>(lib.symbol("IsSupported"));
  if (!isSupported) return PluginStatus::NoIsSupported;
  std::string why;
  const int fd = OpenPictureFile(picturePath, &why);
  if (fd < 0) {
    // Missing or unreadable: not supported. There but not a regular file:
    // a load error like any other.
    struct stat st {};
    if (::stat(picturePath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) throw PictureError(why);
    return PluginStatus::NotSupported;
  }
  const int answer = isSupported(picturePath.c_str(), fd);
  ::close(fd);
  if (answer == 0) return PluginStatus::NotSupported;
  auto getPicture = reinterpret_cast<GetPictureFunc>(lib.symbol("GetPicture"));
  if (!getPicture) return PluginStatus::NoGetPicture;
  // The blocks are freed before the library is released (declared after it).
  HandOver blocks;
  getPicture(picturePath.c_str(), 0, 0, &blocks.info, &blocks.bits, nullptr, 0);
  if (!blocks.info || !blocks.bits || blocks.info == blocks.bits) return PluginStatus::NoPicture;
  SpiBitmapInfoHeader header;
  std::memcpy(&header, blocks.info, sizeof header);
  size_t infoSize = 0, bitsSize = 0;
  DibRows rows;
  if (!DeclaredSizes(header, &infoSize, &bitsSize) ||
      !rows.Open(static_cast<const uint8_t*>(blocks.info), infoSize, static_cast<const uint8_t*>(blocks.bits),
                 bitsSize, nullptr) ||
      !use(rows)) {
    return PluginStatus::NoPicture;
  }
  return PluginStatus::Decoded;
}

std::string PluginTypeName(const std::string& pluginFullPath, bool* loaded) {
  if (loaded) *loaded = false;
  Library lib(pluginFullPath);
  auto info = reinterpret_cast<GetPluginInfoFunc>(lib.symbol("GetPluginInfo"));
  if (!info) return std::string();
  if (loaded) *loaded = true;
  char buf[80];
  std::memset(buf, 0, sizeof buf);
  info(3, buf, static_cast<int>(sizeof buf));
  buf[sizeof buf - 1] = '\0';
  return std::string(buf);
}

}  // namespace graphics
