// The real PNG and GIF plug-ins, loaded with dlopen from the program's
// folder, and the loader's handling of broken plug-ins.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <gif_lib.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "graphics/plugin_loader.h"
#include "plugins/spi.h"
#include "support/special_files.h"
#include "support/temp_dir.h"

namespace {

using graphics::Bitmap;
using graphics::Color;
using graphics::PluginStatus;
using testsupport::TempDir;

// TOVRA_BIN_DIR and TOVRA_FAKE_PLUGIN_DIR are build-supplied string macros, so these paths are
// fixed at compile time.
const std::string kPng = std::string(TOVRA_BIN_DIR) + "/InPng.spi";
const std::string kGif = std::string(TOVRA_BIN_DIR) + "/InGif.spi";
const std::string kFakeDir = TOVRA_FAKE_PLUGIN_DIR;

struct Rgba {
  uint8_t r, g, b, a;
};

// Blends one pixel onto white per channel and packs red into the low byte, green into the next and
// blue into the third. Each channel is (c*a + 255*(255-a) + 127) / 255. For example, c=200 and
// a=128 gives 58112/255, which is 227.
Color OnWhite(Rgba p) {
  auto ch = [&](unsigned c) { return (c * p.a + 255u * (255u - p.a) + 127u) / 255u; };
  return ch(p.r) | (ch(p.g) << 8) | (ch(p.b) << 16);
}

// ---------------------------------------------------------------- PNG files

struct PngCase {
  // The case name, used in failure messages and as the PNG's file name.
  const char* name;
  int colorType;
  int depth;
  bool interlaced;
  int w, h;
  // One row of samples in libpng's packing.
  std::function<std::vector<uint8_t>(int y)> row;
  // The 24-bit colour the decoder must produce at each pixel.
  std::function<Color(int x, int y)> expected;
  // Empty means no PLTE chunk is written.
  std::vector<png_color> palette = {};
  // Alpha for the first palette entries. Entries past its end count as opaque.
  std::vector<uint8_t> trnsAlpha = {};  // palette alpha
  // Turns on a tRNS chunk that names one gray level, trnsColor.gray, as transparent.
  bool grayTrns = false;
  png_color_16 trnsColor{};
};

// If fopen fails, the ASSERT returns from this helper only. libpng's own error handling is left at
// its default, with no setjmp here.
void WritePng(const std::string& path, const PngCase& c) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  // IHDR takes the case's size, depth, colour type and interlace flag. Compression and filter are
  // the only defaults libpng accepts.
  png_set_IHDR(png, info, c.w, c.h, c.depth, c.colorType, c.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!c.palette.empty()) png_set_PLTE(png, info, c.palette.data(), static_cast<int>(c.palette.size()));
  if (!c.trnsAlpha.empty()) png_set_tRNS(png, info, c.trnsAlpha.data(), static_cast<int>(c.trnsAlpha.size()), nullptr);
  if (c.grayTrns) png_set_tRNS(png, info, nullptr, 0, const_cast<png_color_16*>(&c.trnsColor));
  png_write_info(png, info);
  std::vector<std::vector<uint8_t>> rows;
  std::vector<png_bytep> ptrs;
  // Every row is built before writing, because png_write_image emits all the Adam7 passes itself
  // for an interlaced image and needs the whole picture.
  for (int y = 0; y < c.h; ++y) rows.push_back(c.row(y));
  for (auto& r : rows) ptrs.push_back(r.data());
  png_write_image(png, ptrs.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// Depth 8 writes one byte per sample, and depth 16 writes two, high byte first. Lower depths pack
// 8/depth samples per byte from the top bits down. For example, at depth 2 the samples 3,1,2 give
// 0xC0|0x10|0x08 = 0xD8. Samples are not masked, so each must fit in depth bits.
std::vector<uint8_t> Pack(const std::vector<unsigned>& samples, int depth) {
  std::vector<uint8_t> out;
  if (depth >= 8) {
    for (unsigned s : samples) {
      if (depth == 16) out.push_back(static_cast<uint8_t>(s >> 8));
      out.push_back(static_cast<uint8_t>(s));
    }
    return out;
  }
  const int perByte = 8 / depth;
  out.assign((samples.size() + perByte - 1) / perByte, 0);
  for (size_t i = 0; i < samples.size(); ++i)
    out[i / perByte] |= static_cast<uint8_t>(samples[i] << (8 - depth * (1 + i % perByte)));
  return out;
}

// The casts wrap modulo 256. With H=11, y=10 gives 300, which is stored as 44. Blue is fixed at
// 100 and alpha at 255.
Rgba Rgb8(int x, int y) { return {static_cast<uint8_t>(x * 20), static_cast<uint8_t>(y * 30), 100, 255}; }
uint8_t Alpha(int x, int y) { return static_cast<uint8_t>((x * 60 + y * 25) % 256); }
// Reduced modulo 2^depth so the level always fits the sample width.
unsigned GrayLevel(int x, int y, int depth) { return static_cast<unsigned>(x + 3 * y) % (1u << depth); }
// The same value in all three channels.
Color Gray(unsigned v) { return v | (v << 8) | (v << 16); }

// The channel values also wrap modulo 256 for a 256-entry palette.
std::vector<png_color> TestPalette(int n) {
  std::vector<png_color> p;
  for (int i = 0; i < n; ++i) p.push_back({static_cast<png_byte>(i * 15), static_cast<png_byte>(255 - i * 7), static_cast<png_byte>(i * 3 + 1)});
  return p;
}

std::vector<PngCase> PngCases() {
  std::vector<PngCase> cases;
  // A width of 13 is not a multiple of 8, so rows at depths 1, 2 and 4 end in a partly filled
  // byte.
  const int W = 13, H = 11;
  // At depth 16 each 8-bit value v is stored as v*257, whose high byte is v. Reducing to 8 bits
  // therefore gives back the same colour that OnWhite expects.
  auto rgbRow = [W](int depth, bool alpha) {
    return [W, depth, alpha](int y) {
      std::vector<unsigned> s;
      for (int x = 0; x < W; ++x) {
        const Rgba p = Rgb8(x, y);
        const unsigned k = depth == 16 ? 257 : 1;
        s.insert(s.end(), {p.r * k, p.g * k, p.b * k});
        if (alpha) s.push_back(Alpha(x, y) * k);
      }
      return Pack(s, depth);
    };
  };
  // Both 8-bit colour cases are produced twice, once plain and once with Adam7.
  for (bool interlaced : {false, true}) {
    cases.push_back({interlaced ? "rgb8 interlaced" : "rgb8", PNG_COLOR_TYPE_RGB, 8, interlaced, W, H, rgbRow(8, false),
                     [](int x, int y) { return OnWhite(Rgb8(x, y)); }});
    cases.push_back({interlaced ? "rgba8 interlaced" : "rgba8", PNG_COLOR_TYPE_RGBA, 8, interlaced, W, H, rgbRow(8, true),
                     [](int x, int y) { Rgba p = Rgb8(x, y); p.a = Alpha(x, y); return OnWhite(p); }});
  }
  cases.push_back({"rgb16", PNG_COLOR_TYPE_RGB, 16, false, W, H, rgbRow(16, false),
                   [](int x, int y) { return OnWhite(Rgb8(x, y)); }});
  cases.push_back({"rgba16", PNG_COLOR_TYPE_RGBA, 16, true, W, H, rgbRow(16, true),
                   [](int x, int y) { Rgba p = Rgb8(x, y); p.a = Alpha(x, y); return OnWhite(p); }});
  // Names are indexed by depth. Only the gray2 case is interlaced.
  for (int depth : {1, 2, 4, 8, 16}) {
    static const char* names[] = {"", "gray1", "gray2", "", "gray4", "", "", "", "gray8", "", "", "", "", "", "", "", "gray16"};
    cases.push_back({names[depth], PNG_COLOR_TYPE_GRAY, depth, depth == 2, W, H,
                     [W, depth](int y) {
                       std::vector<unsigned> s;
                       for (int x = 0; x < W; ++x) s.push_back(GrayLevel(x, y, depth));
                       return Pack(s, depth);
                     },
                     [depth](int x, int y) {
                       const unsigned v = GrayLevel(x, y, depth);
                       const unsigned max = (1u << depth) - 1;
                       // Below 16 bits the level is scaled down as v*255/max, so depth 2 level 2
                       // gives 510/3 = 170. At 16 bits the level is at most 12+3*10 = 42, and
                       // (42*255 + 32767) / 65535 is 0, so every gray16 pixel is expected to be
                       // black.
                       return Gray(depth == 16 ? (v * 255 + max / 2) / max : v * 255 / max);
                     }});
  }
  cases.push_back({"gray alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, W, H,
                   [W](int y) {
                     std::vector<unsigned> s;
                     for (int x = 0; x < W; ++x) s.insert(s.end(), {GrayLevel(x, y, 8) * 9 % 256, Alpha(x, y)});
                     return Pack(s, 8);
                   },
                   [](int x, int y) {
                     // The gray level is spread by *9 modulo 256 and then blended with the pixel's
                     // alpha onto white.
                     const uint8_t v = static_cast<uint8_t>(GrayLevel(x, y, 8) * 9 % 256);
                     return OnWhite({v, v, v, Alpha(x, y)});
                   }});
  {
    // The diagonal pixels hold level 7, which the tRNS chunk marks as transparent, so they come
    // out white. All other pixels are level 90.
    PngCase c{"gray8 with transparent level", PNG_COLOR_TYPE_GRAY, 8, false, W, H,
              [W](int y) {
                std::vector<unsigned> s;
                for (int x = 0; x < W; ++x) s.push_back(x == y ? 7u : 90u);
                return Pack(s, 8);
              },
              [](int x, int y) { return x == y ? Gray(255) : Gray(90); }};
    c.grayTrns = true;
    c.trnsColor.gray = 7;
    cases.push_back(c);
  }
  for (int depth : {1, 4, 8}) {
    // A full palette of 2^depth entries, indexed by (x+y) modulo n.
    const int n = 1 << depth;
    PngCase c{depth == 1 ? "palette1" : depth == 4 ? "palette4 with alpha" : "palette8 with alpha", PNG_COLOR_TYPE_PALETTE, depth,
              depth == 4, W, H,
              [W, depth, n](int y) {
                std::vector<unsigned> s;
                for (int x = 0; x < W; ++x) s.push_back(static_cast<unsigned>(x + y) % n);
                return Pack(s, depth);
              },
              nullptr, TestPalette(n)};
    // Only the first four entries carry alpha, so the expected colour treats indexes 4 and up as
    // fully opaque.
    if (depth > 1) c.trnsAlpha = {0, 128, 255, 40};  // entries past the table are opaque
    // The expected function is set after construction and captures copies of palette and alpha, so
    // it does not depend on the lifetime of the case it belongs to.
    const auto pal = c.palette;
    const auto alpha = c.trnsAlpha;
    c.expected = [pal, alpha, n](int x, int y) {
      const int i = (x + y) % n;
      const uint8_t a = i < static_cast<int>(alpha.size()) ? alpha[i] : 255;
      return OnWhite({pal[i].red, pal[i].green, pal[i].blue, a});
    };
    cases.push_back(c);
  }
  return cases;
}

// ASSERT stops at the first wrong pixel, so one bad picture reports a single failure instead of
// one per pixel.
void ExpectPicture(const Bitmap& b, int w, int h, const std::function<Color(int, int)>& expected, const std::string& name) {
  ASSERT_EQ(b.Width(), w) << name;
  ASSERT_EQ(b.Height(), h) << name;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(b.PixelColor(x, y), expected(x, y)) << name << " at " << x << "," << y;
}

// Every colour type, depth and interlace combination must decode to 24-bit pixels. Alpha is
// removed by blending onto white, as OnWhite models.
TEST(PngPluginTest, EveryColourTypeAndDepthDecodes) {
  TempDir dir;
  for (const PngCase& c : PngCases()) {
    const std::string path = dir / (std::string(c.name) + ".png");
    WritePng(path, c);
    Bitmap b;
    ASSERT_EQ(graphics::DecodeWithPlugin(kPng, path, b), PluginStatus::Decoded) << c.name;
    EXPECT_EQ(b.Format(), graphics::PixelFormat::Bpp24);
    ExpectPicture(b, c.w, c.h, c.expected, c.name);
  }
}

// ---------------------------------------------------------------- GIF files

struct GifFrame {
  // The frame's position and size within the logical screen.
  int left, top, w, h;
  bool interlaced;
  // Empty means the frame uses the global colour map.
  std::vector<GifColorType> localMap;
  // A colour index to mark as transparent, or -1 for none.
  int transparent = -1;
  // The colour index at each frame pixel.
  std::function<int(int x, int y)> index;
};

// Writes a GIF89 file with one screen, a colour resolution of 8 and background index 0. Each frame
// gets a graphics control extension only when it names a transparent index.
void WriteGif(const std::string& path, int sw, int sh, const std::vector<GifColorType>& globalMap,
              const std::vector<GifFrame>& frames) {
  int err = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &err);
  ASSERT_NE(gif, nullptr);
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = globalMap.empty() ? nullptr : GifMakeMapObject(static_cast<int>(globalMap.size()), globalMap.data());
  ASSERT_EQ(EGifPutScreenDesc(gif, sw, sh, 8, 0, global), GIF_OK);
  for (const GifFrame& f : frames) {
    if (f.transparent >= 0) {
      GraphicsControlBlock gcb{};
      gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
      gcb.TransparentColor = f.transparent;
      GifByteType ext[4];
      EGifGCBToExtension(&gcb, ext);
      ASSERT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext), GIF_OK);
    }
    ColorMapObject* local = f.localMap.empty() ? nullptr : GifMakeMapObject(static_cast<int>(f.localMap.size()), f.localMap.data());
    ASSERT_EQ(EGifPutImageDesc(gif, f.left, f.top, f.w, f.h, f.interlaced, local), GIF_OK);
    std::vector<int> order;
    // EGifPutLine takes rows in stored order, so an interlaced frame has to be fed in the four GIF
    // passes. For h=19 that is rows 0,8,16, then 4,12, then 2,6,10,14,18, then the odd rows 1 to
    // 17.
    if (f.interlaced) {
      const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int p = 0; p < 4; ++p)
        for (int y = start[p]; y < f.h; y += step[p]) order.push_back(y);
    } else {
      for (int y = 0; y < f.h; ++y) order.push_back(y);
    }
    std::vector<GifPixelType> line(f.w);
    for (int y : order) {
      for (int x = 0; x < f.w; ++x) line[x] = static_cast<GifPixelType>(f.index(x, y));
      ASSERT_EQ(EGifPutLine(gif, line.data(), f.w), GIF_OK);
    }
    GifFreeMapObject(local);
  }
  GifFreeMapObject(global);
  ASSERT_EQ(EGifCloseFile(gif, &err), GIF_OK);
}

// The colour bytes wrap modulo 256 through the casts.
std::vector<GifColorType> GifMap(int n, int seed) {
  std::vector<GifColorType> m;
  for (int i = 0; i < n; ++i) m.push_back({static_cast<GifByteType>(i * 13 + seed), static_cast<GifByteType>(200 - i * 5), static_cast<GifByteType>(i * 29 % 256)});
  return m;
}

// Packs red, green and blue the same way as OnWhite.
Color MapColor(const std::vector<GifColorType>& m, int i) { return m[i].Red | (m[i].Green << 8) | (m[i].Blue << 16); }

TEST(GifPluginTest, FirstFrameWithItsColourMapAndTransparency) {
  TempDir dir;
  const auto global = GifMap(16, 3), local = GifMap(16, 100);
  auto pattern = [](int x, int y) { return (x * 3 + y * 5) % 16; };
  struct Case {
    const char* name;
    int sw, sh;
    GifFrame frame;
    std::function<Color(int, int)> expected;
  } cases[] = {
      {"global map", 9, 7, {0, 0, 9, 7, false, {}, -1, pattern}, [&](int x, int y) { return MapColor(global, pattern(x, y)); }},
      {"interlaced", 9, 19, {0, 0, 9, 19, true, {}, -1, pattern}, [&](int x, int y) { return MapColor(global, pattern(x, y)); }},
      {"local map wins", 9, 7, {0, 0, 9, 7, false, local, -1, pattern}, [&](int x, int y) { return MapColor(local, pattern(x, y)); }},
      {"transparency on white", 9, 7, {0, 0, 9, 7, false, {}, 4, pattern},
       [&](int x, int y) { return pattern(x, y) == 4 ? 0xFFFFFFu : MapColor(global, pattern(x, y)); }},
      {"frame inside a larger screen", 12, 10, {2, 3, 5, 4, false, {}, -1, pattern},
       [&](int x, int y) {
         // Pixels of the 12x10 screen outside the 5x4 frame at (2,3) are expected to be white.
         return (x >= 2 && x < 7 && y >= 3 && y < 7) ? MapColor(global, pattern(x - 2, y - 3)) : 0xFFFFFFu;
       }},
  };
  for (const Case& c : cases) {
    const std::string path = dir / (std::string(c.name) + ".gif");
    // The second frame repeats the first one's local map: giflib's encoder
    // loses a local map that is followed by a frame without one.
    GifFrame second{0, 0, c.sw, c.sh, false, c.frame.localMap, -1, [](int, int) { return 1; }};
    // Each file holds the case's frame followed by a second, full-screen frame of index 1. The
    // check still expects the first frame only.
    WriteGif(path, c.sw, c.sh, global, {c.frame, second});
    Bitmap b;
    ASSERT_EQ(graphics::DecodeWithPlugin(kGif, path, b), PluginStatus::Decoded) << c.name;
    ExpectPicture(b, c.sw, c.sh, c.expected, c.name);
  }
}

// ------------------------------------------------------ the entry points

struct Plugin {
  // RTLD_NOW resolves every symbol at dlopen time, and RTLD_LOCAL keeps the plug-in's symbols from
  // serving other libraries. A failed load leaves handle null, and dlerror explains why.
  explicit Plugin(const std::string& path) : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  // The library is closed on every exit from a test that holds a Plugin.
  ~Plugin() {
    if (handle) dlclose(handle);
  }
  // Returns null when the symbol is absent. The caller's ASSERT_NE catches that before the call.
  template <typename F>
  F Get(const char* name) const {
    return reinterpret_cast<F>(dlsym(handle, name));
  }
  void* handle;
};

// Index 0 gives "00IN", 2 the file pattern and 3 a text containing the format name. Index 4 and -1
// return 0. A 3-byte buffer must end in a NUL, so long texts are cut.
TEST(PluginEntryTest, InformationTexts) {
  const struct {
    const std::string& path;
    const char* pattern;
    const char* type;
  } cases[] = {{kPng, "*.png", "PNG"}, {kGif, "*.gif", "GIF"}};
  for (const auto& c : cases) {
    Plugin p(c.path);
    ASSERT_NE(p.handle, nullptr) << dlerror();
    auto info = p.Get<GetPluginInfoFunc>("GetPluginInfo");
    ASSERT_NE(info, nullptr);
    char buf[80];
    EXPECT_GT(info(0, buf, 80), 0);
    EXPECT_STREQ(buf, "00IN");
    EXPECT_GT(info(1, buf, 80), 0);
    info(2, buf, 80);
    EXPECT_STREQ(buf, c.pattern);
    info(3, buf, 80);
    EXPECT_NE(std::strstr(buf, c.type), nullptr);
    EXPECT_EQ(info(4, buf, 80), 0);
    EXPECT_EQ(info(-1, buf, 80), 0);
    char tiny[3] = {'x', 'x', 'x'};
    info(3, tiny, 3);
    EXPECT_EQ(tiny[2], '\0');
    // Nothing but the three entry points is exported.
    EXPECT_EQ(dlsym(p.handle, "_ZN3spi8CopyInfoEPKcPci"), nullptr);
  }
  // The loader's view of entry 3, with the flag set to true once the library loads.
  bool loaded = false;
  EXPECT_EQ(graphics::PluginTypeName(kPng, &loaded), "PNG file");
  EXPECT_TRUE(loaded);
  EXPECT_EQ(graphics::PluginTypeName(kGif, &loaded), "GIF file");
  EXPECT_TRUE(loaded);
}

// Runs each plug-in against its own format, the other format and a 4-byte "GIF8" text file that is
// shorter than a full GIF signature.
TEST(PluginEntryTest, IsSupportedReadsTheSignatureWithoutMovingTheFile) {
  TempDir dir;
  const std::string png = dir / "a.png", gif = dir / "a.gif";
  WritePng(png, PngCases()[0]);
  WriteGif(gif, 2, 2, GifMap(4, 0), {{0, 0, 2, 2, false, {}, -1, [](int, int) { return 1; }}});
  const std::string text = dir.Write("a.txt", "GIF8");
  const struct {
    const std::string& plugin;
    const std::string& file;
    int expected;
  } cases[] = {{kPng, png, 1}, {kPng, gif, 0}, {kPng, text, 0}, {kGif, gif, 1}, {kGif, png, 0}, {kGif, text, 0}};
  for (const auto& c : cases) {
    Plugin p(c.plugin);
    auto isSupported = p.Get<IsSupportedFunc>("IsSupported");
    ASSERT_NE(isSupported, nullptr);
    const int fd = ::open(c.file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ::lseek(fd, 3, SEEK_SET);
    EXPECT_EQ(isSupported(c.file.c_str(), fd) != 0, c.expected != 0) << c.plugin << " " << c.file;
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 3);
    ::close(fd);
    // A -1 descriptor, a descriptor number that was never opened and a null name with a negative
    // descriptor must all answer 0 without trouble.
    EXPECT_EQ(isSupported(c.file.c_str(), -1), 0);
    EXPECT_EQ(isSupported(c.file.c_str(), 987654), 0);
    EXPECT_EQ(isSupported(nullptr, -5), 0);
  }
}

TEST(PluginEntryTest, GetPictureFromMemoryAndFromAnOffset) {
  TempDir dir;
  const std::string png = dir / "m.png";
  WritePng(png, PngCases()[0]);
  const std::string bytes = testsupport::ReadFile(png);
  const std::string padded = dir.Write("padded.bin", std::string(5, 'x') + bytes);
  Plugin p(kPng);
  auto getPicture = p.Get<GetPictureFunc>("GetPicture");
  ASSERT_NE(getPicture, nullptr);
  void* info = nullptr;
  void* bits = nullptr;
  // Flag 1 means the first argument is the file's bytes in memory, with the length as the second
  // argument.
  ASSERT_EQ(getPicture(bytes.data(), static_cast<long>(bytes.size()), 1, &info, &bits, nullptr, 0), SPI_SUCCESS);
  ASSERT_NE(info, nullptr);
  ASSERT_NE(bits, nullptr);
  const auto* h = static_cast<const SpiBitmapInfoHeader*>(info);
  // The header is 40 bytes, the size of a BMP info header. The bits are 24-bit and bottom-up.
  EXPECT_EQ(h->biSize, 40u);
  EXPECT_EQ(h->biWidth, 13);
  EXPECT_EQ(h->biHeight, 11);
  EXPECT_EQ(h->biBitCount, 24);
  // Bottom-up: the first stored row is the picture's last.
  const auto* row = static_cast<const uint8_t*>(bits);
  // Row 10 is stored first. Pixel x=1 starts at byte 3, in blue, green, red order. Rgb8(1,10) is
  // red 20, green 44 (300 wrapped) and blue 100.
  const Rgba last = Rgb8(1, 10);
  EXPECT_EQ(row[3 + 2], last.r);
  EXPECT_EQ(row[3 + 1], last.g);
  EXPECT_EQ(row[3 + 0], last.b);
  // Both blocks are released with std::free, so the plug-in must allocate them in a way free
  // accepts.
  std::free(info);
  std::free(bits);

  info = bits = nullptr;
  // Flag 0 treats the first argument as a path and the second as a byte offset, here skipping the
  // five 'x' bytes in front of the PNG.
  ASSERT_EQ(getPicture(padded.c_str(), 5, 0, &info, &bits, nullptr, 0), SPI_SUCCESS);
  std::free(info);
  std::free(bits);

  // A progress callback that asks to stop.
  info = bits = nullptr;
  // A nonzero return from the progress callback stops decoding. The result is SPI_ABORTED, and
  // both output pointers must stay null.
  auto stop = [](int, int, long) { return 1; };
  EXPECT_EQ(getPicture(png.c_str(), 0, 0, &info, &bits, stop, 0), SPI_ABORTED);
  EXPECT_EQ(info, nullptr);
  EXPECT_EQ(bits, nullptr);
}

// ------------------------------------------------------------- bad files

std::string WithCrc(std::string png, size_t chunkStart) {
  // chunkStart points at the length field.
  const uint32_t len = (static_cast<uint8_t>(png[chunkStart]) << 24) | (static_cast<uint8_t>(png[chunkStart + 1]) << 16) |
                       (static_cast<uint8_t>(png[chunkStart + 2]) << 8) | static_cast<uint8_t>(png[chunkStart + 3]);
  // The CRC covers the 4 type bytes and len data bytes, starting just after the length. It is
  // stored big-endian right after the data, at chunkStart+8+len.
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + chunkStart + 4), len + 4);
  for (int i = 0; i < 4; ++i) png[chunkStart + 8 + len + i] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}

// The IHDR chunk begins at byte 8, after the signature, so width is at bytes 16-19 and height at
// 20-23, both big-endian. The CRC is redone, so only the size is wrong.
std::string PngWithSize(const std::string& good, uint32_t w, uint32_t h) {
  std::string s = good;
  for (int i = 0; i < 4; ++i) {
    s[16 + i] = static_cast<char>(w >> (24 - 8 * i));
    s[20 + i] = static_cast<char>(h >> (24 - 8 * i));
  }
  return WithCrc(s, 8);
}

// The logical screen width and height follow the 6-byte signature, little-endian, at bytes 6-9.
std::string GifWithScreen(std::string s, unsigned w, unsigned h) {
  s[6] = static_cast<char>(w);
  s[7] = static_cast<char>(w >> 8);
  s[8] = static_cast<char>(h);
  s[9] = static_cast<char>(h >> 8);
  return s;
}

// The output pointers start as 1, so a plug-in that fails without clearing them is caught. The
// loader must report NotSupported or NoPicture and leave the 2x2 bitmap as it was.
void ExpectRefused(const std::string& plugin, const std::string& path, const std::string& name) {
  Plugin p(plugin);
  auto getPicture = p.Get<GetPictureFunc>("GetPicture");
  void* info = reinterpret_cast<void*>(1);
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_NE(getPicture(path.c_str(), 0, 0, &info, &bits, nullptr, 0), SPI_SUCCESS) << name;
  EXPECT_EQ(info, nullptr) << name;
  EXPECT_EQ(bits, nullptr) << name;
  Bitmap b(2, 2);
  const PluginStatus st = graphics::DecodeWithPlugin(plugin, path, b);
  EXPECT_TRUE(st == PluginStatus::NotSupported || st == PluginStatus::NoPicture) << name;
  EXPECT_EQ(b.Width(), 2) << name;
}

TEST(PluginBadFileTest, DamagedPngAndGifAreRefusedQuietly) {
  TempDir dir;
  WritePng(dir / "good.png", PngCases()[0]);
  const std::string png = testsupport::ReadFile(dir / "good.png");
  WriteGif(dir / "good.gif", 9, 7, GifMap(16, 0), {{0, 0, 9, 7, false, {}, -1, [](int x, int) { return x; }}});
  const std::string gif = testsupport::ReadFile(dir / "good.gif");
  std::string randomBytes(300, '\0');
  std::mt19937 rng(5);
  for (char& c : randomBytes) c = static_cast<char>(rng());
  std::string gifFrameOff = gif;
  // Image descriptor: the first 0x2C after the header and colour map.
  const size_t desc = gif.find('\x2C', 13 + 16 * 3);
  ASSERT_NE(desc, std::string::npos);
  // The descriptor's left position is little-endian at desc+1 and desc+2, and its width at desc+5
  // and desc+6.
  gifFrameOff[desc + 1] = gifFrameOff[desc + 2] = '\xFF';  // left 65535
  std::string gifZeroFrame = gif;
  gifZeroFrame[desc + 5] = gifZeroFrame[desc + 6] = 0;  // width 0
  // In "png bad crc", byte 30 lies in the IHDR CRC, bytes 29-32 after signature, length, type and
  // 13 data bytes. Sizes of 60000 by 60000 and more must be refused before any pixel is decoded.
  const struct {
    const std::string& plugin;
    const char* name;
    std::string bytes;
  } cases[] = {
      {kPng, "png empty", ""},
      {kPng, "png signature only", png.substr(0, 8)},
      {kPng, "png header cut", png.substr(0, 20)},
      {kPng, "png without IEND and half the data", png.substr(0, png.size() / 2)},
      {kPng, "png huge", PngWithSize(png, 100000, 100000)},
      {kPng, "png too many pixels", PngWithSize(png, 60000, 60000)},
      {kPng, "png zero width", PngWithSize(png, 0, 11)},
      {kPng, "png bad crc", [&] { std::string s = png; s[30] ^= 0x55; return s; }()},
      {kPng, "png random", std::string("\x89PNG\r\n\x1a\n", 8) + randomBytes},
      {kPng, "random", randomBytes},
      {kGif, "gif empty", ""},
      {kGif, "gif header only", gif.substr(0, 6)},
      {kGif, "gif cut in the map", gif.substr(0, 20)},
      {kGif, "gif cut in the data", gif.substr(0, gif.size() - 6)},
      {kGif, "gif huge screen", GifWithScreen(gif, 65535, 65535)},
      {kGif, "gif frame far outside", gifFrameOff},
      {kGif, "gif zero frame", gifZeroFrame},
      {kGif, "gif no frame", gif.substr(0, desc) + ";"},
      {kGif, "gif random", std::string("GIF89a") + randomBytes},
      {kGif, "random", randomBytes},
  };
  // Standard error is captured around all cases, and the check afterwards requires that neither
  // plug-in printed anything.
  testing::internal::CaptureStderr();
  // Each case rewrites the same bad.bin, so only the current case's bytes are on disk.
  for (const auto& c : cases) ExpectRefused(c.plugin, dir.Write("bad.bin", c.bytes), c.name);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(PluginBadFileTest, RandomDamageNeverCrashes) {
  TempDir dir;
  // PngCases()[3] is the interlaced RGBA8 case. The GIF is interlaced and has a transparent index,
  // so damage can reach those paths as well.
  WritePng(dir / "g.png", PngCases()[3]);
  WriteGif(dir / "g.gif", 9, 19, GifMap(16, 0), {{0, 0, 9, 19, true, {}, 2, [](int x, int y) { return (x + y) % 16; }}});
  // A fixed seed makes the same 300 damaged files on every run.
  std::mt19937 rng(8);
  testing::internal::CaptureStderr();
  for (const auto& [plugin, file] : {std::pair{kPng, dir / "g.png"}, std::pair{kGif, dir / "g.gif"}}) {
    const std::string good = testsupport::ReadFile(file);
    Plugin p(plugin);
    auto getPicture = p.Get<GetPictureFunc>("GetPicture");
    int decoded = 0;
    for (int i = 0; i < 300; ++i) {
      std::string s = good;
      // Each damaged copy gets one to five random bytes overwritten. Every fourth copy is also cut
      // to a random length, possibly zero.
      for (int k = 0, n = 1 + static_cast<int>(rng() % 5); k < n; ++k) s[rng() % s.size()] = static_cast<char>(rng());
      if (i % 4 == 0) s.resize(rng() % s.size());
      void* info = nullptr;
      void* bits = nullptr;
      const int rc = getPicture(s.data(), static_cast<long>(s.size()), 1, &info, &bits, nullptr, 0);
      // Success must come with both blocks, and failure with neither.
      EXPECT_EQ(rc == SPI_SUCCESS, info != nullptr);
      EXPECT_EQ(rc == SPI_SUCCESS, bits != nullptr);
      decoded += rc == SPI_SUCCESS;
      std::free(info);
      std::free(bits);
    }
    // At least one damaged copy must still decode, so the run is not passing only because
    // everything is refused.
    EXPECT_GT(decoded, 0) << plugin;
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// ------------------------------------------------------------- the loader

int OpenDescriptors() {
  // The count includes "." and ".." and the descriptor opendir holds. Only equality between two
  // calls is checked, so those extras cancel out.
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (readdir(d)) ++n;
  closedir(d);
  return n;
}

// True while the library file is still mapped into this process, used to show the loader unloaded
// the plug-in.
bool Mapped(const std::string& path) {
  return testsupport::ReadFile("/proc/self/maps").find(path) != std::string::npos;
}

class FakePluginTest : public ::testing::Test {
 protected:
  // Points the fake plug-in's call log at a file in this test's folder and clears its mode and
  // supported-answer variables. Each test starts from defaults.
  void SetUp() override {
    log_ = dir_ / "calls.log";
    ::setenv("TOVRA_FAKE_SPI_LOG", log_.c_str(), 1);
    ::unsetenv("TOVRA_FAKE_SPI");
    ::unsetenv("TOVRA_FAKE_SPI_SUPPORTED");
    picture_ = dir_.Write("p.png", "anything");
  }
  // The same variables are cleared afterwards, so nothing set in one test reaches later tests.
  void TearDown() override {
    ::unsetenv("TOVRA_FAKE_SPI_LOG");
    ::unsetenv("TOVRA_FAKE_SPI");
    ::unsetenv("TOVRA_FAKE_SPI_SUPPORTED");
  }
  TempDir dir_;
  std::string log_;
  std::string picture_;
  const std::string fake_ = kFakeDir + "/FakeSpi.spi";
};

// The log shows IsSupported called with a read-only descriptor and then GetPicture with length 0,
// flag 0 and no progress callback. The descriptor count and mapping show that the loader closed
// the file and unloaded the library.
TEST_F(FakePluginTest, GoodBlocksDecodeInTheDocumentedOrder) {
  Bitmap b;
  const int fds = OpenDescriptors();
  ASSERT_EQ(graphics::DecodeWithPlugin(fake_, picture_, b), PluginStatus::Decoded);
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(b.PixelColor(0, 1), 0x0000FFu);
  EXPECT_EQ(b.PixelColor(1, 1), 0x00FF00u);
  EXPECT_EQ(b.PixelColor(0, 0), 0xFF0000u);
  EXPECT_EQ(b.PixelColor(1, 0), 0xFFFFFFu);
  EXPECT_EQ(testsupport::ReadFile(log_), "IsSupported " + picture_ + " fd=read-only\nGetPicture " + picture_ +
                                             " len=0 flag=0 progress=null data=0\n");
  EXPECT_EQ(OpenDescriptors(), fds);
  EXPECT_FALSE(Mapped(fake_));
}

TEST_F(FakePluginTest, BlocksThatDoNotFitLeaveTheBitmapUntouched) {
  // Each mode makes the fake return blocks that do not fit. Every one must give NoPicture, with
  // the 3x1 bitmap and its marked pixel left untouched.
  for (const char* mode : {"lie", "short_header", "palette_lie", "palette_on_true_colour", "compressed",
                           "same_block", "info_only", "bits_only", "none", "huge"}) {
    ::setenv("TOVRA_FAKE_SPI", mode, 1);
    Bitmap b(3, 1);
    b.SetPixelColor(0, 0, 0x123456);
    EXPECT_EQ(graphics::DecodeWithPlugin(fake_, picture_, b), PluginStatus::NoPicture) << mode;
    EXPECT_EQ(b.Width(), 3) << mode;
    EXPECT_EQ(b.PixelColor(0, 0), 0x123456u) << mode;
  }
  EXPECT_FALSE(Mapped(fake_));
}

// The fake's palette mode must come out as a 3x2 picture, yellow on the top row and blue below.
TEST_F(FakePluginTest, APaletteOfTheDeclaredLengthIsRead) {
  ::setenv("TOVRA_FAKE_SPI", "palette", 1);
  Bitmap b;
  ASSERT_EQ(graphics::DecodeWithPlugin(fake_, picture_, b), PluginStatus::Decoded);
  ASSERT_EQ(b.Width(), 3);
  ASSERT_EQ(b.Height(), 2);
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(b.PixelColor(x, 0), 0x00FFFFu) << x;  // yellow on top
    EXPECT_EQ(b.PixelColor(x, 1), 0xFF0000u) << x;  // blue below
  }
}

// Copies of the fake plug-in that differ only in where they lie, how they
// are reached and who may change them.
class PluginTrustTest : public FakePluginTest {
 protected:
  // Writes the fake plug-in's bytes under the fixture's folder and applies the mode. A chmod
  // failure is recorded without stopping the test.
  std::string Copy(const std::string& to, mode_t mode) {
    const std::string bytes = testsupport::ReadFile(fake_);
    const std::string path = dir_.Write(to, bytes);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
  }
  // A second folder, used for a plug-in that lies outside the folder the others are loaded from.
  TempDir outside_;
};

// Regular files writable only by their owner load, whether reached directly, through a link that
// stays inside the folder or through "sub/..". Group- or other-writable files, a link out of the
// folder, a folder and a FIFO do not.
TEST_F(PluginTrustTest, OnlyFilesOfOursInTheFolderAreLoaded) {
  const std::string good = Copy("Good.spi", 0755);
  const std::string elsewhere = outside_.Write("Far.spi", testsupport::ReadFile(fake_));
  ASSERT_EQ(::chmod(elsewhere.c_str(), 0755), 0);
  ASSERT_EQ(::symlink(elsewhere.c_str(), (dir_ / "LinkOut.spi").c_str()), 0);
  ASSERT_EQ(::symlink("Good.spi", (dir_ / "LinkIn.spi").c_str()), 0);
  ASSERT_EQ(::symlink((dir_ / "sub/../Good.spi").c_str(), (dir_ / "Dotted.spi").c_str()), 0);
  dir_.MakeDir("sub");
  dir_.MakeDir("Folder.spi");
  ASSERT_EQ(::mkfifo((dir_ / "Fifo.spi").c_str(), 0755), 0);
  struct Case {
    std::string name;
    std::string path;
    bool loads;
  };
  std::vector<Case> cases = {
      {"ours, 0755", good, true},
      {"read-only for all", Copy("ReadOnly.spi", 0555), true},
      {"group may write", Copy("GroupW.spi", 0775), false},
      {"others may write", Copy("OtherW.spi", 0757), false},
      {"link out of the folder", dir_ / "LinkOut.spi", false},
      {"link within the folder", dir_ / "LinkIn.spi", true},
      {"link through a sub-folder back in", dir_ / "Dotted.spi", true},
      {"reached through a sub-folder", dir_ / "sub/../Good.spi", true},
      {"a folder", dir_ / "Folder.spi", false},
      {"a FIFO", dir_ / "Fifo.spi", false},
  };
  // Changing a file's owner needs root, so the two ownership cases run only then. A file owned by
  // uid 4321 is refused, while one owned by root loads.
  if (::geteuid() == 0) {
    const std::string foreign = Copy("Foreign.spi", 0755);
    EXPECT_EQ(::chown(foreign.c_str(), 4321, 4321), 0);
    cases.push_back({"owned by someone else", foreign, false});
    const std::string rootOwned = Copy("Root.spi", 0755);
    EXPECT_EQ(::chown(rootOwned.c_str(), 0, 4321), 0);
    cases.push_back({"owned by root", rootOwned, true});
  }
  testsupport::FifoUnblocker unblock(dir_ / "Fifo.spi");
  for (const Case& c : cases) {
    // Starts as the opposite of the expected answer, so the check proves PluginTypeName sets the
    // flag in both directions.
    bool loaded = !c.loads;
    EXPECT_EQ(graphics::PluginTypeName(c.path, &loaded).substr(0, 4), c.loads ? "FAKE" : "") << c.name;
    EXPECT_EQ(loaded, c.loads) << c.name;
    Bitmap b;
    EXPECT_EQ(graphics::DecodeWithPlugin(c.path, picture_, b),
              c.loads ? PluginStatus::Decoded : PluginStatus::LibraryNotLoaded)
        << c.name;
  }
}

// A picture that is a FIFO or a device makes DecodeWithPlugin throw PictureError naming the kind
// of file. The log file is never created, which shows the plug-in was not called.
TEST_F(FakePluginTest, PicturesThatAreNotRegularFilesAreLoadErrors) {
  for (const auto& [what, path] : testsupport::MakeSpecialFiles(dir_.path(), ".png")) {
    testsupport::FifoUnblocker unblock(what == "FIFO" ? path : dir_ / "none");
    std::remove(log_.c_str());
    Bitmap b;
    try {
      graphics::DecodeWithPlugin(fake_, path, b);
      ADD_FAILURE() << what << ": no error";
    } catch (const graphics::PictureError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot read file \"" + path + "\": " +
                                           (what == "FIFO" ? "is a FIFO, not a picture file" : "is a device, not a picture file"))
          << what;
    }
    EXPECT_TRUE(b.Empty()) << what;
    EXPECT_FALSE(testsupport::Exists(log_)) << what << ": the plug-in was asked";
  }
  // The real plug-ins refuse such a file themselves too, without waiting.
  const std::string fifo = dir_ / "f.png";
  testsupport::FifoUnblocker unblock(fifo);
  // Called directly, each real GetPicture returns SPI_FILE_READ_ERROR on the FIFO and leaves the
  // info pointer null.
  for (const std::string& plugin : {kPng, kGif}) {
    Plugin p(plugin);
    void* info = nullptr;
    void* bits = nullptr;
    EXPECT_EQ(p.Get<GetPictureFunc>("GetPicture")(fifo.c_str(), 0, 0, &info, &bits, nullptr, 0), SPI_FILE_READ_ERROR);
    EXPECT_EQ(info, nullptr);
  }
}

// With IsSupported forced to say yes, each loading failure maps to its own status, and the bitmap
// stays empty every time.
TEST_F(FakePluginTest, EveryFailureHasItsStatus) {
  const std::string notALibrary = dir_.Write("text.spi", "not a library");
  ::setenv("TOVRA_FAKE_SPI_SUPPORTED", "1", 1);
  const struct {
    const char* name;
    std::string plugin;
    std::string picture;
    PluginStatus status;
  } cases[] = {
      {"empty plug-in name", "", picture_, PluginStatus::LibraryNotLoaded},
      {"missing plug-in", kFakeDir + "/Missing.spi", picture_, PluginStatus::LibraryNotLoaded},
      {"not a library", notALibrary, picture_, PluginStatus::LibraryNotLoaded},
      {"no IsSupported", kFakeDir + "/FakeSpiNoIsSupported.spi", picture_, PluginStatus::NoIsSupported},
      {"picture missing", fake_, dir_ / "gone.png", PluginStatus::NotSupported},
      {"no GetPicture", kFakeDir + "/FakeSpiNoGetPicture.spi", picture_, PluginStatus::NoGetPicture},
  };
  for (const auto& c : cases) {
    Bitmap b;
    EXPECT_EQ(graphics::DecodeWithPlugin(c.plugin, c.picture, b), c.status) << c.name;
    EXPECT_TRUE(b.Empty()) << c.name;
  }
  ::setenv("TOVRA_FAKE_SPI_SUPPORTED", "0", 1);
  // With the answer forced to no, decoding stops after IsSupported and the result is NotSupported.
  std::remove(log_.c_str());
  Bitmap b;
  EXPECT_EQ(graphics::DecodeWithPlugin(fake_, picture_, b), PluginStatus::NotSupported);
  EXPECT_EQ(testsupport::ReadFile(log_), "IsSupported " + picture_ + " fd=read-only\n");  // GetPicture never called
}

TEST_F(FakePluginTest, TypeNameIsCutToTheBuffer) {
  bool loaded = false;
  const std::string name = graphics::PluginTypeName(fake_, &loaded);
  EXPECT_TRUE(loaded);
  // 79 characters is an 80-byte buffer less its NUL, so the fake's longer type text is cut there.
  EXPECT_EQ(name.size(), 79u);
  EXPECT_EQ(name.rfind("FAKE file", 0), 0u);
  EXPECT_EQ(graphics::PluginTypeName(kFakeDir + "/FakeSpiNoGetPicture.spi", &loaded).substr(0, 4), "FAKE");
  EXPECT_TRUE(loaded);
  EXPECT_EQ(graphics::PluginTypeName(kFakeDir + "/Missing.spi", &loaded), "");
  EXPECT_FALSE(loaded);
  EXPECT_EQ(graphics::PluginTypeName(dir_.Write("x.spi", "text"), &loaded), "");
  EXPECT_FALSE(loaded);
  EXPECT_FALSE(Mapped(fake_));
}

// The GIF plug-in refuses a PNG as NotSupported. Two PNG decodes in a row then succeed, and the
// library is unmapped afterwards.
TEST(PluginLoaderTest, RealPluginsRefuseTheOtherFormat) {
  TempDir dir;
  WritePng(dir / "a.png", PngCases()[0]);
  Bitmap b;
  EXPECT_EQ(graphics::DecodeWithPlugin(kGif, dir / "a.png", b), PluginStatus::NotSupported);
  EXPECT_TRUE(b.Empty());
  // Twice in a row: the library is loaded and released each time.
  EXPECT_EQ(graphics::DecodeWithPlugin(kPng, dir / "a.png", b), PluginStatus::Decoded);
  EXPECT_EQ(graphics::DecodeWithPlugin(kPng, dir / "a.png", b), PluginStatus::Decoded);
  EXPECT_FALSE(Mapped(kPng));
}

// ------------------------------------------ files that promise too much

std::string Chunk(const std::string& type, const std::string& data, uint32_t declared = UINT32_MAX) {
  // A declared length other than UINT32_MAX is written instead of the real one. The CRC still
  // covers only the bytes actually present, so the chunk claims far more than the file holds.
  const uint32_t len = declared == UINT32_MAX ? static_cast<uint32_t>(data.size()) : declared;
  std::string c;
  for (int i = 0; i < 4; ++i) c.push_back(static_cast<char>(len >> (24 - 8 * i)));
  c += type + data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(c.data() + 4), static_cast<uInt>(c.size() - 4));
  for (int i = 0; i < 4; ++i) c.push_back(static_cast<char>(crc >> (24 - 8 * i)));
  return c;
}

// Thirteen IHDR bytes: width, height, depth, colour type, then compression, filter and interlace
// all 0.
std::string PngHeader(uint32_t w, uint32_t h, int depth, int colorType) {
  std::string ihdr;
  for (uint32_t v : {w, h})
    for (int i = 0; i < 4; ++i) ihdr.push_back(static_cast<char>(v >> (24 - 8 * i)));
  ihdr += {static_cast<char>(depth), static_cast<char>(colorType), 0, 0, 0};
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr);
}

// Rows of zero bytes, deflated as hard as zlib can.
std::string ZeroIdat(size_t rawBytes) {
  std::vector<uint8_t> raw(rawBytes, 0);
  // compressBound gives the worst-case output size, and the string is cut to the real size that
  // compress2 reports.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
  out.resize(size);
  return Chunk("IDAT", out);
}

// Peak memory the plug-in's GetPicture adds, in a child process.
long GetPictureMemoryKb(const std::string& plugin, const std::string& path, int* result) {
  // The measured code sends its return code through the pipe. The parent closes the write end
  // before reading, and a short read leaves -99 as the result.
  int pipeFd[2];
  EXPECT_EQ(pipe(pipeFd), 0);
  const long extra = testsupport::ExtraPeakMemoryKb([&] {
    Plugin p(plugin);
    void* info = nullptr;
    void* bits = nullptr;
    const int rc = p.Get<GetPictureFunc>("GetPicture")(path.c_str(), 0, 0, &info, &bits, nullptr, 0);
    std::free(info);
    std::free(bits);
    // Exits the measured process at once with status 2 if the code cannot be sent.
    if (write(pipeFd[1], &rc, sizeof rc) != sizeof rc) _exit(2);
  });
  close(pipeFd[1]);
  if (read(pipeFd[0], result, sizeof *result) != sizeof *result) *result = -99;
  close(pipeFd[0]);
  return extra;
}

// 64 MiB, the most extra peak memory one hostile file may cost.
constexpr long kMemoryGoalKb = 64 * 1024;

TEST(PluginHostileTest, HugeDeclarationsInFewBytesCostLittle) {
  TempDir dir;
  const std::string header = PngHeader(64, 64, 8, PNG_COLOR_TYPE_RGB);
  // A GIF of one frame whose size and screen are then patched.
  WriteGif(dir / "small.gif", 4, 4, GifMap(4, 1), {{0, 0, 4, 4, false, {}, -1, [](int x, int) { return x; }}});
  const std::string gif = testsupport::ReadFile(dir / "small.gif");
  // The map here has 4 entries, so the descriptor search starts after 13 + 12 bytes.
  const size_t desc = gif.find('\x2C', 13 + 4 * 3);
  ASSERT_NE(desc, std::string::npos);
  std::string hugeFrame = GifWithScreen(gif, 16384, 16384);
  // Frame width at desc+5 and height at desc+7, little-endian, so 0x00 then 0x40 is 16384.
  for (size_t at : {desc + 5, desc + 7}) {
    hugeFrame[at] = 0;
    hugeFrame[at + 1] = 0x40;  // 16384
  }
  const struct {
    const char* name;
    const std::string& plugin;
    std::string bytes;
    int result;
  } cases[] = {
      {"png text chunk of 2 GiB", kPng, header + Chunk("tEXt", "Title\0x", 0x7FFFFFF0), SPI_BROKEN_DATA},
      {"png compressed text of 2 GiB", kPng, header + Chunk("zTXt", "Title\0\0x", 0x7FFFFFF0), SPI_BROKEN_DATA},
      {"png unknown chunk of 2 GiB", kPng, header + Chunk("grEt", "abc", 0x7FFFFFF0), SPI_BROKEN_DATA},
      {"png colour profile of 2 GiB", kPng, header + Chunk("iCCP", "icc\0\0x", 0x7FFFFFF0), SPI_BROKEN_DATA},
      {"png 16384 x 16384 with one row", kPng,
       PngHeader(16384, 16384, 8, PNG_COLOR_TYPE_RGB_ALPHA) + ZeroIdat(16384 * 4 + 1) + Chunk("IEND", ""), SPI_BROKEN_DATA},
      {"png interlaced 16384 x 16384", kPng,
       [] {
         std::string h = PngHeader(16384, 16384, 16, PNG_COLOR_TYPE_RGB_ALPHA);
         // Byte 28 is the 8-byte signature, then the 8-byte length and type, then offset 12 of the
         // IHDR data, which is the interlace method.
         h[8 + 8 + 12] = 1;  // interlace byte of IHDR, then fix its CRC
         return WithCrc(h, 8) + ZeroIdat(4096) + Chunk("IEND", "");
       }(),
       SPI_BROKEN_DATA},
      {"gif screen 16384 x 16384", kGif, GifWithScreen(gif, 16384, 16384), SPI_SUCCESS},
      {"gif frame 16384 x 16384", kGif, hugeFrame, SPI_BROKEN_DATA},
  };
  for (const auto& c : cases) {
    // Every hostile file stays under 4096 bytes, so any large memory use comes from what the file
    // declares, not from its size.
    ASSERT_LT(c.bytes.size(), 4096u) << c.name;
    const std::string path = dir.Write("hostile.bin", c.bytes);
    int result = -1;
    // A 16384 by 16384 RGBA8 picture would need 1 GiB. Each refused case, and the huge GIF screen
    // that still succeeds, must stay under the 64 MiB goal.
    const long extra = GetPictureMemoryKb(c.plugin, path, &result);
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_GE(extra, 0) << c.name;
    EXPECT_LT(extra, kMemoryGoalKb) << c.name;
  }
}

TEST(PluginHostileTest, PicturesTheirDataReallyHoldStillDecode) {
  TempDir dir;
  // 4000 x 4000 grey zeros deflate to about 16 KB: near the most deflate
  // can unpack from so few bytes. A text chunk is skipped, not refused.
  const std::string png = PngHeader(4000, 4000, 8, PNG_COLOR_TYPE_GRAY) + Chunk("tEXt", std::string("Title\0ok", 8)) +
                          ZeroIdat(4000u * 4001u) + Chunk("IEND", "");
  Bitmap b;
  ASSERT_EQ(graphics::DecodeWithPlugin(kPng, dir.Write("zeros.png", png), b), PluginStatus::Decoded);
  EXPECT_EQ(b.Width(), 4000);
  EXPECT_EQ(b.Height(), 4000);
  // The bottom-right pixel is level 0, which is black.
  EXPECT_EQ(b.PixelColor(3999, 3999), 0u);

  // The screen is kept while it stays modest; a screen far larger than its
  // one small frame, or a frame far out in it, gives the frame alone.
  const auto map = GifMap(8, 2);
  auto pattern = [](int x, int y) { return (x + 2 * y) % 8; };
  // In "vast screen" the 10x6 frame at (40,50) gives a 50x56 picture, reaching from the origin to
  // the frame's far edges. In "frame far out" the frame alone is kept at (0,0).
  const struct {
    const char* name;
    int sw, sh;
    GifFrame frame;
    int w, h, left, top;
  } cases[] = {
      {"modest screen", 300, 200, {40, 50, 10, 6, false, {}, -1, pattern}, 300, 200, 40, 50},
      {"interlaced in a modest screen", 300, 200, {0, 190, 7, 10, true, {}, -1, pattern}, 300, 200, 0, 190},
      {"vast screen", 5000, 5000, {40, 50, 10, 6, false, {}, -1, pattern}, 50, 56, 40, 50},
      {"frame far out", 5000, 5000, {4990, 4990, 10, 6, false, {}, -1, pattern}, 10, 6, 0, 0},
  };
  for (const auto& c : cases) {
    const std::string path = dir / "frame.gif";
    WriteGif(path, c.sw, c.sh, map, {c.frame});
    Bitmap g;
    ASSERT_EQ(graphics::DecodeWithPlugin(kGif, path, g), PluginStatus::Decoded) << c.name;
    // Pixels outside the frame's rectangle are expected to be white, and pixels inside take the
    // frame's own colours.
    ExpectPicture(g, c.w, c.h, [&](int x, int y) {
      const int fx = x - c.left, fy = y - c.top;
      const bool inside = fx >= 0 && fy >= 0 && fx < c.frame.w && fy < c.frame.h;
      return inside ? MapColor(map, pattern(fx, fy)) : 0xFFFFFFu;
    }, c.name);
  }
}

}  // namespace
