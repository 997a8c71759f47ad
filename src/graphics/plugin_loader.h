#pragma once
// Decoding a picture through a plug-in library, and asking a plug-in which
// format it reads. No user interface here: the caller turns the status
// into its messages.
#include <functional>
#include <string>

#include "graphics/bitmap.h"
#include "graphics/dib.h"

namespace graphics {

enum class PluginStatus {
  Decoded,           // out holds the picture
  LibraryNotLoaded,  // the library could not be loaded (empty path included)
  NoIsSupported,     // no IsSupported entry point
  NotSupported,      // IsSupported answered 0, or the picture could not be opened
  NoGetPicture,      // no GetPicture entry point
  NoPicture,         // GetPicture delivered no usable blocks; out untouched
};

// Loads the library by its full path, asks IsSupported with a read-only
// descriptor of the picture, then GetPicture; the delivered blocks are
// checked against what their header declares (plugins/spi.h) before they
// are read, freed, and the library is released before returning. out
// changes only on Decoded. A library that is not a regular file in the
// folder its path names once links are resolved, that group or others may
// write, or that belongs to neither root nor us counts as not loaded. A
// picture that exists but is not a regular file throws PictureError.
PluginStatus DecodeWithPlugin(const std::string& pluginFullPath, const std::string& picturePath,
                              Bitmap& out);
// The same, handing the checked rows to `use` before the blocks are freed
// instead of converting them, for a reader that wants no full-size bitmap;
// Decoded when `use` answers true, else NoPicture.
PluginStatus DecodeWithPlugin(const std::string& pluginFullPath, const std::string& picturePath,
                              const std::function<bool(const DibRows& rows)>& use);

// GetPluginInfo(3) of the library: the name of its first format. *loaded is
// false (and the result empty) when the library or the entry point is
// missing, or the library is not one we agree to load (as above).
std::string PluginTypeName(const std::string& pluginFullPath, bool* loaded);

}  // namespace graphics
