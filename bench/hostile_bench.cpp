// Peak memory and time of small files that declare far more than they
// hold, per decoding path, and of the largest pictures a few KB may truly
// describe. Each decode runs in a child of its own so that its peak is its
// own. Usage: hostile_bench [folder to keep the files in [more files...]]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

#include "graphics/bmp_codec.h"
#include "graphics/jpeg_codec.h"
#include "graphics/plugin_loader.h"
#include "viewer/viewer_core.h"

namespace {

// Folder the build puts its plug-ins in; the PNG and GIF paths load InPng.spi and InGif.spi from
// here, and the viewer path is given this folder.
const std::string kBin = TOVRA_BIN_DIR;

// Appends the low `bytes` bytes of v, most significant first when big is set: Put(s, 0x0102, 2,
// true) adds 01 02, and with big false it adds 02 01.
void Put(std::string& s, uint32_t v, int bytes, bool big) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (big ? 8 * (bytes - 1 - i) : 8 * i)));
}

// declared 0: the data's own length.
std::string PngChunk(const std::string& type, const std::string& data, uint32_t declared = 0) {
  // Length, type, data and a CRC-32 over type and data only, as PNG requires. A nonzero declared
  // value lets the length field claim far more than the data holds, so a reader that trusts it
  // asks for that much.
  std::string c;
  Put(c, declared ? declared : static_cast<uint32_t>(data.size()), 4, true);
  c += type + data;
  Put(c, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(c.data() + 4), static_cast<uInt>(c.size() - 4))), 4, true);
  return c;
}

// The 8-byte PNG signature, then an IHDR holding width, height, bit depth, colour type, zero
// compression and filter methods, and the interlace flag.
std::string PngHead(uint32_t w, uint32_t h, int depth, int type, int interlace) {
  std::string d;
  Put(d, w, 4, true);
  Put(d, h, 4, true);
  d += {static_cast<char>(depth), static_cast<char>(type), 0, 0, static_cast<char>(interlace)};
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", d);
}

// A zlib stream at the strongest level of `zeros` zero bytes: a few KB that inflate to the full
// amount. For 5600x5600 at 1 bit, each row is 700 bytes plus a filter byte, so 5600 * 701 is the
// whole picture; 65537 is exactly one 16384-pixel RGBA row and its filter byte.
std::string Deflated(size_t zeros) {
  std::vector<Bytef> out(compressBound(static_cast<uLong>(zeros)));
  uLongf n = out.size();
  const std::vector<Bytef> raw(zeros, 0);
  compress2(out.data(), &n, raw.data(), static_cast<uLong>(zeros), 9);
  return std::string(reinterpret_cast<char*>(out.data()), n);
}

// A GIF89a whose logical screen is sw by sh, with one frame of fw by fh placed at 0,0 whose data
// is lzw.
std::string Gif(uint16_t sw, uint16_t sh, uint16_t fw, uint16_t fh, const std::string& lzw) {
  std::string g = "GIF89a";
  Put(g, sw, 2, false);
  Put(g, sh, 2, false);
  g += std::string("\x80\x00\x00\x00\x00\x00\xff\xff\xff\x2c", 10);
  Put(g, 0, 4, false);
  Put(g, fw, 2, false);
  Put(g, fh, 2, false);
  return g + std::string("\x00\x02", 2) + lzw + std::string("\x00\x3b", 2);
}

// An 8-bit BMP with 54 header bytes and a 1024-byte palette of 256 grey entries before the pixels.
// Compression 1 is RLE8, so the declared width and height need not match what the runs paint.
std::string Bmp(int32_t w, int32_t h, uint32_t compression, const std::string& pixels) {
  std::string s = "BM";
  Put(s, static_cast<uint32_t>(54 + 1024 + pixels.size()), 4, false);
  Put(s, 0, 4, false);
  Put(s, 54 + 1024, 4, false);
  for (uint32_t v : {40u, static_cast<uint32_t>(w), static_cast<uint32_t>(h)}) Put(s, v, 4, false);
  Put(s, 1, 2, false);
  Put(s, 8, 2, false);
  for (uint32_t v : {compression, static_cast<uint32_t>(pixels.size()), 0u, 0u, 0u, 0u}) Put(s, v, 4, false);
  for (int i = 0; i < 256; ++i) s += {static_cast<char>(i), static_cast<char>(i), static_cast<char>(i), 0};
  return s + pixels;
}

// A real 64x64 baseline JPEG at quality 95 whose SOF0 height (5 bytes past the marker) and width
// (7 past) are both rewritten to 0x4000. It then declares 16384x16384 while its data covers only
// 64x64.
std::string HugeJpeg() {
  graphics::Bitmap b(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) b.SetPixelColor(x, y, static_cast<uint32_t>((x * 2654435761u) ^ (y * 40503u)));
  std::vector<uint8_t> data = graphics::EncodeJpeg(b, 95);
  std::string s(data.begin(), data.end());
  const size_t sof = s.find("\xFF\xC0");
  for (size_t at : {sof + 5, sof + 7}) {
    s[at] = 0x40;
    s[at + 1] = 0;
  }
  return s;
}

struct Figure {
  // Stays -1 when no figure came back from the child.
  long kb = -1;
  double seconds = 0;
};

// Runs fn in a forked child so that the peak resident size belongs to that one decode alone. The
// child times fn, takes the growth of ru_maxrss (KiB on Linux) and sends the Figure back through
// the pipe. A child that dies before writing leaves the parent's read short, and the result stays
// at kb -1 and 0 seconds.
Figure Measure(const std::function<void()>& fn) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    rusage before {}, after {};
    getrusage(RUSAGE_SELF, &before);
    const auto t0 = std::chrono::steady_clock::now();
    // A decoder's exception ends its work but still yields a figure.
    try {
      fn();
    } catch (const std::exception&) {
    }
    Figure f;
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    getrusage(RUSAGE_SELF, &after);
    f.kb = after.ru_maxrss - before.ru_maxrss;
    // _exit skips atexit handlers and the stdio buffers copied from the parent, which would
    // otherwise print the parent's pending output a second time.
    _exit(write(fds[1], &f, sizeof f) == sizeof f ? 0 : 1);
  }
  close(fds[1]);
  Figure f;
  if (read(fds[0], &f, sizeof f) != sizeof f) f = {};
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : std::string();
  if (dir.empty()) {
    char tmpl[] = "/tmp/tovra-hostile-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  std::string runs;
  // 800 bytes of RLE8 runs of 255 pixels each, 102000 pixels in all, far short of the 16384x16384
  // the header declares.
  for (int i = 0; i < 400; ++i) runs += std::string("\xFF\x07", 2);
  std::string lzw;
  // Eight GIF sub-blocks of 255 zero bytes each, 2048 bytes with their length bytes.
  for (int i = 0; i < 8; ++i) lzw += std::string("\xFF", 1) + std::string(255, '\0');
  struct File {
    const char* path;
    std::string name;
    std::string bytes;
  };
  // As many painted rows of 4096 as 4 KB of runs hold, and the height the
  // runs allow for them.
  std::string row;
  // Sixteen runs of 255 and one of 16 paint 4096 pixels, and an end-of-line escape follows. That
  // makes 36 bytes a row, so 111 rows fit in 4000 bytes and rleHeight is 16 * 111 = 1776.
  for (int i = 0; i < 17; ++i) row += {static_cast<char>(i < 16 ? 255 : 4096 - 16 * 255), 9};
  row += std::string("\x00\x00", 2);
  std::string rows;
  while (rows.size() + row.size() <= 4000) rows += row;
  const auto rleHeight = static_cast<int32_t>(16 * (rows.size() / row.size()));
  std::vector<File> files = {
      {"bmp", "rle8 as large as its runs allow.bmp", Bmp(4096, rleHeight, 1, rows)},
      {"png", "blank 1-bit 5600x5600.png",
       PngHead(5600, 5600, 1, 0, 0) + PngChunk("IDAT", Deflated(5600u * 701u)) + PngChunk("IEND", "")},
      {"bmp", "rle8 16384x16384.bmp", Bmp(16384, 16384, 1, runs)},
      {"bmp", "rle8 deltas 16384x16384.bmp", Bmp(16384, 16384, 1, [] {
         std::string d;
         // Each group is an RLE8 delta escape, 70 of them in 280 bytes, which move the position
         // without writing a pixel.
         for (int i = 0; i < 70; ++i) d += std::string("\x00\x02\xFF\xFF", 4);
         return d;
       }())},
      {"jpeg", "baseline 16384x16384.jpg", HugeJpeg()},
      {"png", "text chunk of 1 GiB.png", PngHead(64, 64, 8, 2, 0) + PngChunk("tEXt", "Title", 0x3FFFFFF0)},
      {"png", "16384x16384 one row.png", PngHead(16384, 16384, 8, 6, 0) + PngChunk("IDAT", Deflated(65537)) + PngChunk("IEND", "")},
      {"png", "interlaced 16384x16384.png",
       PngHead(16384, 16384, 16, 6, 1) + PngChunk("IDAT", Deflated(1000000)) + PngChunk("IEND", "")},
      {"gif", "screen 16384x16384.gif", Gif(16384, 16384, 1, 1, std::string("\x02\x44\x01", 3))},
      {"gif", "frame 16384x16384.gif", Gif(16384, 16384, 16384, 16384, lzw)},
  };
  std::printf("%-34s %-14s %12s %10s\n", "file", "path", "peak KiB", "seconds");
  // Files named on the command line join the built ones. The kind follows the extension, and
  // anything not jpg, bmp or png is tried as a GIF; a path with no slash keeps its whole name.
  for (int i = 2; i < argc; ++i) {
    const std::string p = argv[i];
    const std::string ext = p.substr(p.rfind('.') + 1);
    std::ifstream in(p, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    files.push_back({ext == "jpg" ? "jpeg" : ext == "bmp" ? "bmp" : ext == "png" ? "png" : "gif",
                     p.substr(p.rfind('/') + 1), bytes});
  }
  for (const File& f : files) {
    const std::string& bytes = f.bytes;
    const std::string path = dir + "/" + f.name;
    // Every file is written to dir before it is decoded, so the files stay there after the run.
    std::ofstream(path, std::ios::binary) << bytes;
    std::vector<std::pair<const char*, std::function<void()>>> paths;
    // The lambdas capture path and b by reference but run only in the forked children, so b here
    // stays empty and each decode starts from a fresh one.
    graphics::Bitmap b;
    const std::string kind = f.path;
    if (kind == "bmp") paths.push_back({"BMP", [&] { graphics::LoadBmpFile(path, b); }});
    if (kind == "jpeg") {
      paths.push_back({"JPEG", [&] { graphics::LoadJpegFile(path, b); }});
      paths.push_back({"JPEG scaled", [&] { graphics::LoadJpegFileScaled(path, 100, 100, b, nullptr, nullptr); }});
    }
    if (kind == "png") paths.push_back({"InPng.spi", [&] { graphics::DecodeWithPlugin(kBin + "/InPng.spi", path, b); }});
    if (kind == "gif") paths.push_back({"InGif.spi", [&] { graphics::DecodeWithPlugin(kBin + "/InGif.spi", path, b); }});
    // The viewer's own loader is measured for every file, on top of the path its kind picks.
    paths.push_back({"viewer", [&] { viewer::LoadViewerPicture(path, kBin, b); }});
    for (const auto& [name, fn] : paths) {
      const Figure fig = Measure(fn);
      std::printf("%-34s %-14s %12ld %10.3f   (%zu bytes)\n", f.name.c_str(), name, fig.kb, fig.seconds, bytes.size());
    }
  }
  std::printf("files kept in %s\n", dir.c_str());
  return 0;
}
