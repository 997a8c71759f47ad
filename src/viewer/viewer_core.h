#pragma once
// The default viewer's work apart from its window: reading its argument,
// loading the picture it shows, the folder's pictures it steps through and
// the size a picture is shown at.
#include <string>
#include <vector>

#include "graphics/bitmap.h"

namespace viewer {

// The picture's path from the viewer's argument. Tovra hands over
// "picture,viewer" when the viewer is pelmo.exe; since a path may itself hold
// commas, the text is split at its last comma only when what follows ends in
// "pelmo.exe".
std::string PicturePathFromArgument(const std::string& argument);

// The arguments after the program's name as one text: a path with blanks
// split by a caller's shell comes back whole.
std::string JoinArguments(const std::vector<std::string>& args);

enum class PictureKind { Unknown, Bmp, Jpeg, Png, Gif };

// By the first bytes of the file; Unknown when they are not a known signature.
PictureKind KindFromSignature(const unsigned char* data, size_t size);
// By the extension of the name, case-insensitively.
PictureKind KindFromExtension(const std::string& path);

// Loads the picture at full size: BMP and JPEG by their own loaders, PNG and
// GIF through the *.spi plug-ins of pluginFolder (in name order, the first
// that accepts the file). The content decides the loader; the extension only
// when the content is not recognised. Throws graphics::PictureError with a
// readable reason when the file cannot be shown.
void LoadViewerPicture(const std::string& path, const std::string& pluginFolder,
                       graphics::Bitmap& out);

// What the viewer reads besides BMP and JPEG: the kinds a plug-in of
// pluginFolder names in its type text.
struct PluginKinds {
  bool png = false;
  bool gif = false;
};
PluginKinds KindsOfPlugins(const std::string& pluginFolder);

// The pictures the viewer steps through: the full paths of the folder's
// files (no folders, no hidden files) whose extension names BMP or JPEG, or
// PNG or GIF when a plug-in reads them, sorted by the unsigned bytes of their
// names as the file list is. Empty when the folder cannot be read.
std::vector<std::string> FolderPictures(const std::string& folder, PluginKinds kinds);

// The position of path in the list, inserted at its place in byte order
// when it is not there (a picture named unusually is still shown).
size_t PlaceInList(std::vector<std::string>& list, const std::string& path);

enum class Step { Previous, Next, First, Last };
// The position a step leads to; the ends do not wrap around.
size_t StepIndex(size_t current, size_t count, Step step);

struct Extent {
  int width;
  int height;
  bool operator==(const Extent&) const = default;
};
// The size in window units a picture of pixels takes at one picture pixel
// per screen pixel, on a screen of deviceRatio screen pixels per unit.
Extent OneToOneSize(Extent pixels, double deviceRatio);
// The largest size of the same shape within room, never larger than the
// picture itself and never below one unit.
Extent FitInto(Extent picture, Extent room);

}  // namespace viewer
