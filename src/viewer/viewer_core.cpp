/*
 * Decides how the viewer loads one file and which files it steps through. LoadViewerPicture turns
 * a folder away, reads up to sixteen head bytes, picks a kind from the signature or else from the
 * extension, and hands BMP and JPEG to the graphics loaders and PNG and GIF to the .spi plug-ins
 * of a folder, tried in byte order of their names. FolderPictures uses the same extension test and
 * the kinds KindsOfPlugins reports to list a folder's readable files, and PlaceInList and
 * StepIndex move through that sorted list. OneToOneSize and FitInto turn a picture's pixel size
 * into the size it is shown at. Every failure reaches callers as graphics::PictureError.
 */
#include "viewer/viewer_core.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/bmp_codec.h"
#include "graphics/file_io.h"
#include "graphics/jpeg_codec.h"
#include "graphics/plugin_loader.h"
#include "platform/dir_search.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace viewer {

namespace {

// The size test comes first so that a tail longer than s never makes the subtraction wrap around.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Reads up to n bytes from the start of the file; false when it cannot be
// opened. Anything but a regular file is refused with its reason.
bool ReadHead(const std::string& path, unsigned char* buf, size_t n, size_t* got) {
  std::string why;
  const int fd = graphics::OpenPictureFile(path, &why);
  if (fd < 0) {
    // The open failed: if stat still reaches the path, the file exists but is not openable as a
    // picture file, so the reason OpenPictureFile gave is thrown; a path stat cannot reach returns
    // false, and the caller reports it as unopenable.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) throw graphics::PictureError(why);
    return false;
  }
  ssize_t r;
  // Retries only while a signal interrupts the read; reading at offset 0 means the descriptor's
  // position plays no part.
  do {
    r = ::pread(fd, buf, n, 0);
  } while (r < 0 && errno == EINTR);
  ::close(fd);
  *got = r > 0 ? static_cast<size_t>(r) : 0;
  return true;
}

std::vector<std::string> PluginsIn(const std::string& folder) {
  std::vector<platform::FindEntry> entries;
  platform::FindFiles(folder, entries);
  std::vector<std::string> names;
  for (const auto& e : entries) {
    if (e.directory || e.hidden) continue;
    // The extension test ignores ASCII case, so both "x.spi" and "X.SPI" count as plug-ins.
    if (EndsWith(platform::AsciiLower(e.name), ".spi")) names.push_back(e.name);
  }
  // Sorting by unsigned bytes gives a fixed trying order whatever order FindFiles returns.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return platform::CompareBytes(a, b) < 0; });
  return names;
}

// Each plug-in is tried in turn and the first that decodes ends the search; any other status moves
// on to the next.
void LoadThroughPlugins(const std::string& path, const std::string& folder, const char* what,
                        graphics::Bitmap& out) {
  const std::vector<std::string> plugins = PluginsIn(folder);
  bool refusedBroken = false;
  for (const std::string& name : plugins) {
    const graphics::PluginStatus s =
        graphics::DecodeWithPlugin(platform::JoinPath(folder, name), path, out);
    if (s == graphics::PluginStatus::Decoded) return;
    // The plug-in accepted the file but could not deliver it: it is damaged.
    if (s == graphics::PluginStatus::NoPicture) refusedBroken = true;
  }
  if (refusedBroken) throw graphics::PictureError(std::string("The ") + what + " file is damaged or not readable.");
  throw graphics::PictureError(std::string("No plug-in beside pelmo.exe reads ") + what + " files.");
}

}  // namespace

std::string PicturePathFromArgument(const std::string& argument) {
  // Example: "/p/a,b.png,/opt/pelmo.exe" gives "/p/a,b.png", while "/p/a,b.png" comes back whole
  // because "b.png" does not end in "pelmo.exe".
  const size_t comma = argument.rfind(',');
  if (comma == std::string::npos) return argument;
  if (!EndsWith(argument.substr(comma + 1), "pelmo.exe")) return argument;
  return argument.substr(0, comma);
}

std::string JoinArguments(const std::vector<std::string>& args) {
  std::string text;
  for (size_t i = 0; i < args.size(); ++i) {
    // ["/my", "pics/a.bmp"] gives "/my pics/a.bmp"; no arguments gives an empty text, which
    // OpenViewer takes as no argument.
    if (i) text += ' ';
    text += args[i];
  }
  return text;
}

PictureKind KindFromSignature(const unsigned char* d, size_t n) {
  // Each test checks n first, so a short head is never read past its end.
  if (n >= 2 && d[0] == 'B' && d[1] == 'M') return PictureKind::Bmp;
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return PictureKind::Jpeg;
  if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) return PictureKind::Png;
  if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) {
    return PictureKind::Gif;
  }
  return PictureKind::Unknown;
}

PictureKind KindFromExtension(const std::string& path) {
  const std::string name = platform::NameOf(path);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return PictureKind::Unknown;
  const std::string ext = platform::AsciiLower(name.substr(dot + 1));
  if (ext == "bmp" || ext == "dib") return PictureKind::Bmp;
  if (ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "jfif") return PictureKind::Jpeg;
  if (ext == "png") return PictureKind::Png;
  if (ext == "gif") return PictureKind::Gif;
  return PictureKind::Unknown;
}

void LoadViewerPicture(const std::string& path, const std::string& pluginFolder,
                       graphics::Bitmap& out) {
  unsigned char head[16];
  size_t got = 0;
  platform::FindEntry entry{};
  // The folder test comes before the open so that a folder gets its own message instead of an open
  // failure.
  if (platform::FindFile(path, entry) && entry.directory) {
    throw graphics::PictureError("This is a folder, not a picture file.");
  }
  if (!ReadHead(path, head, sizeof head, &got)) {
    throw graphics::PictureError("The file cannot be opened.");
  }
  PictureKind kind = KindFromSignature(head, got);
  // The content wins: a JPEG named .png still goes to the JPEG loader.
  if (kind == PictureKind::Unknown) kind = KindFromExtension(path);
  switch (kind) {
    case PictureKind::Bmp:
      graphics::LoadBmpFile(path, out);
      return;
    case PictureKind::Jpeg:
      graphics::LoadJpegFile(path, out);
      return;
    case PictureKind::Png:
      LoadThroughPlugins(path, pluginFolder, "PNG", out);
      return;
    case PictureKind::Gif:
      LoadThroughPlugins(path, pluginFolder, "GIF", out);
      return;
    case PictureKind::Unknown:
      break;
  }
  throw graphics::PictureError("This is not a picture format pelmo.exe knows (BMP, JPEG, PNG, GIF).");
}

PluginKinds KindsOfPlugins(const std::string& pluginFolder) {
  PluginKinds kinds;
  for (const std::string& name : PluginsIn(pluginFolder)) {
    bool loaded = false;
    const std::string type = graphics::PluginTypeName(platform::JoinPath(pluginFolder, name), &loaded);
    // A plug-in that does not load is skipped; the others add their kinds, matched as
    // case-sensitive substrings of the type text.
    if (!loaded) continue;
    kinds.png = kinds.png || type.find("PNG") != std::string::npos;
    kinds.gif = kinds.gif || type.find("GIF") != std::string::npos;
  }
  return kinds;
}

std::vector<std::string> FolderPictures(const std::string& folder, PluginKinds kinds) {
  std::vector<platform::FindEntry> entries;
  platform::FindFiles(folder, entries);
  std::vector<std::string> names;
  for (const auto& e : entries) {
    if (e.directory || e.hidden) continue;
    // Listing goes by extension alone; files are not opened here, so a listed file may still fail
    // to load.
    const PictureKind kind = KindFromExtension(e.name);
    const bool readable = kind == PictureKind::Bmp || kind == PictureKind::Jpeg ||
                          (kind == PictureKind::Png && kinds.png) || (kind == PictureKind::Gif && kinds.gif);
    if (readable) names.push_back(e.name);
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return platform::CompareBytes(a, b) < 0; });
  std::vector<std::string> paths;
  paths.reserve(names.size());
  for (const std::string& n : names) paths.push_back(platform::JoinPath(folder, n));
  return paths;
}

size_t PlaceInList(std::vector<std::string>& list, const std::string& path) {
  const auto byBytes = [](const std::string& a, const std::string& b) { return platform::CompareBytes(a, b) < 0; };
  // lower_bound needs the list sorted in the same byte order FolderPictures uses. Example: [a.bmp,
  // c.bmp] with b.bmp gives place 1 and inserts it there; a path already present is not inserted
  // twice.
  const auto at = std::lower_bound(list.begin(), list.end(), path, byBytes);
  const size_t place = static_cast<size_t>(at - list.begin());
  if (at == list.end() || *at != path) list.insert(at, path);
  return place;
}

size_t StepIndex(size_t current, size_t count, Step step) {
  if (count == 0) return 0;
  switch (step) {
    case Step::Previous:
      // A current past the end is clamped first: Previous from 5 with count 3 gives min(5, 3) - 1
      // = 2, the last entry.
      return current == 0 ? 0 : std::min(current, count) - 1;
    case Step::Next:
      // Next at the end stays there: from 2 with count 3, min(3, 2) is 2.
      return std::min(current + 1, count - 1);
    case Step::First:
      return 0;
    case Step::Last:
      return count - 1;
  }
  return current;
}

Extent OneToOneSize(Extent pixels, double deviceRatio) {
  // The negated test also catches NaN, which a plain <= 0 would let through.
  if (!(deviceRatio > 0)) deviceRatio = 1;
  // Rounding up keeps every pixel: 101 pixels at ratio 2 take 51 units.
  return {static_cast<int>(std::ceil(pixels.width / deviceRatio)),
          static_cast<int>(std::ceil(pixels.height / deviceRatio))};
}

Extent FitInto(Extent picture, Extent room) {
  if (picture.width <= 0 || picture.height <= 0) return {0, 0};
  if (picture.width <= room.width && picture.height <= room.height) return picture;
  // Example: picture 1000×500 in room 400×400 gives scale min(0.4, 0.8) = 0.4, so 400×200. Room
  // sides below 1 count as 1, so the scale stays positive.
  const double scale = std::min(static_cast<double>(std::max(room.width, 1)) / picture.width,
                                static_cast<double>(std::max(room.height, 1)) / picture.height);
  return {std::max(1, static_cast<int>(std::lround(picture.width * scale))),
          std::max(1, static_cast<int>(std::lround(picture.height * scale)))};
}

}  // namespace viewer
