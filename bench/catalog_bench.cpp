// Catalog, repaint check and conversion speed against their floors.
//
// Generates a repeatable corpus of photo-like pictures (smooth fields, hard
// edges, texture and sensor noise; fixed seeds) and measures, each case in a
// fresh process:
//   - the catalog built through the real BuildCatalog from the first showing
//     of the catalog window (offscreen), against the floor timed in the same
//     process: a bare libjpeg decode at the scale the loader chose, a bare
//     libpng decode, or a plain read of the BMP files;
//   - the same 4000 x 3000 photos tagged Exif orientation 6 (shown turned
//     upright) against the untagged build: "ratio <case>-exif6-vs-upright";
//   - the repaint check on a folder of 20,000 files against a bare readdir;
//   - the conversion BMP to JPEG against a bare libjpeg encode of the same
//     pixels (read, encode, write);
//   - the peak memory of a catalog of 1000 entries in the "170" mode.
// A readable table comes first, then one line per figure:
//   ratio <name> <value>
//
//   catalog_bench            a few pictures per case
//   catalog_bench --full     the full corpus, each case built five times
//   catalog_bench --count N  N pictures per case
//   catalog_bench --runs N   each case built N times (fresh processes); the
//                            run with the median ratio is reported
//   catalog_bench --dir D    keep the corpus in D (default under /tmp)
//   catalog_bench --only S   only the cases whose name contains S
//
// Wall clock ratios are what the goals are about; the CPU ratio is shown
// beside them because on a shared machine the wall clock also counts other
// people's work.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// jpeglib.h and png.h need size_t and FILE declared first.
#include <jpeglib.h>
#include <png.h>

#include "app/startup.h"
#include "platform/heap_pages.h"
#include "app/tovra1.h"
#include "browser/file_list.h"
#include "catalog/builder.h"
#include "catalog/catlog1.h"
#include "catalog/geometry.h"
#include "formats/convert.h"
#include "forms/catlog.h"
#include "forms/form1.h"
#include "forms/form7.h"
#include "platform/paths.h"
#include "ui/dialogs.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Stopwatch {
  Clock::time_point t0 = Clock::now();
  double c0 = CpuMs();
  double wall() const { return Ms(Clock::now() - t0); }
  double cpu() const { return CpuMs() - c0; }
};

// --- Corpus -----------------------------------------------------------------

uint32_t Next(uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

// Rows of a photo-like picture. The waves are separable, so a row costs a
// few multiplications per pixel.
class Photo {
 public:
  Photo(int w, int h, uint32_t seed) : w_(w), h_(h), s_(seed * 2654435761u + 1) {
    for (float& v : f_) v = static_cast<float>(Next(s_) % 1000) / 1000.0f;
    const float kx = 6.2832f / static_cast<float>(w), ky = 6.2832f / static_cast<float>(h);
    auto table = [](int n, float step, float a, std::vector<float>& sn, std::vector<float>& cs) {
      sn.resize(static_cast<size_t>(n));
      cs.resize(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        sn[static_cast<size_t>(i)] = std::sin(static_cast<float>(i) * step * a);
        cs[static_cast<size_t>(i)] = std::cos(static_cast<float>(i) * step * a);
      }
    };
    table(w, kx, 1 + 3 * f_[0], sx1_, cx1_);
    table(h, ky, 1 + 2 * f_[1], sy1_, cy1_);
    table(w, kx, 5 + 9 * f_[2], sx2_, cx2_);
    table(h, ky, 3 + 7 * f_[3], sy2_, cy2_);
    table(w, 1.0f, 0.7f + f_[5], sx3_, cx3_);
    table(h, 1.0f, 0.9f + f_[6], sy3_, cy3_);
    gx_.resize(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) gx_[static_cast<size_t>(x)] = 15.0f * std::sin(static_cast<float>(x) * kx * 4);
  }

  // Three bytes per pixel, red first.
  void Row(int y, uint8_t* rgb) {
    const size_t yi = static_cast<size_t>(y);
    const float gy = 10.0f * std::sin(static_cast<float>(y) * 6.2832f / static_cast<float>(h_) * 9);
    const int band = y / (h_ / 5 + 1) + static_cast<int>(f_[4] * 3);
    for (int x = 0; x < w_; ++x) {
      const size_t xi = static_cast<size_t>(x);
      // sin(a + b) and sin(a - b) from the tables.
      const float base = 40.0f * (sx1_[xi] * cy1_[yi] + cx1_[xi] * sy1_[yi]) +
                         25.0f * (sx2_[xi] * cy2_[yi] - cx2_[xi] * sy2_[yi]);
      const bool inside = (x / (w_ / 7 + 1) + band) % 3 == 0;
      const float tex = 12.0f * (sx3_[xi] * cy3_[yi] + cx3_[xi] * sy3_[yi]);
      const int noise = static_cast<int>(Next(s_) % 15) - 7;
      const float v = 120.0f + base + tex + (inside ? 35.0f : 0.0f);
      rgb[3 * x] = Clamp(v * (0.8f + 0.4f * f_[7]) + static_cast<float>(noise));
      rgb[3 * x + 1] = Clamp(v * (0.7f + 0.4f * f_[8]) + static_cast<float>(noise) + gy);
      rgb[3 * x + 2] = Clamp(v * (0.6f + 0.5f * f_[9]) + static_cast<float>(noise) - gx_[xi]);
    }
  }

 private:
  static uint8_t Clamp(float a) { return static_cast<uint8_t>(a < 0 ? 0 : a > 255 ? 255 : a); }
  int w_, h_;
  uint32_t s_;
  float f_[12];
  std::vector<float> sx1_, cx1_, sy1_, cy1_, sx2_, cx2_, sy2_, cy2_, sx3_, cx3_, sy3_, cy3_, gx_;
};

FILE* OpenOut(const std::string& path) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    std::perror(path.c_str());
    std::exit(1);
  }
  return out;
}

// A 4:2:0 compression of w x h three-channel rows into out, started.
void StartCompress(jpeg_compress_struct& c, jpeg_error_mgr& err, FILE* out, int w, int h,
                   J_COLOR_SPACE space, int quality) {
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, out);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = space;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 2;
  c.comp_info[1].h_samp_factor = c.comp_info[1].v_samp_factor = 1;
  c.comp_info[2].h_samp_factor = c.comp_info[2].v_samp_factor = 1;
  jpeg_start_compress(&c, TRUE);
}

// The Exif block of a camera that held the phone upright: orientation 6
// (big-endian TIFF, IFD0 with the orientation only).
const uint8_t kExifRotated[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1,
                                0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0};

// Quality 90, 4:2:0, as cameras write.
void WriteJpeg(const std::string& path, int w, int h, uint32_t seed, int orientation = 1) {
  Photo photo(w, h, seed);
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  FILE* out = OpenOut(path);
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  StartCompress(c, err, out, w, h, JCS_RGB, 90);
  if (orientation == 6) jpeg_write_marker(&c, JPEG_APP0 + 1, kExifRotated, sizeof kExifRotated);
  for (int y = 0; y < h; ++y) {
    photo.Row(y, row.data());
    JSAMPROW rp = row.data();
    jpeg_write_scanlines(&c, &rp, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(out);
}

// 24-bit RGB, zlib's default level, no alpha.
void WritePng(const std::string& path, int w, int h, uint32_t seed) {
  Photo photo(w, h, seed);
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  FILE* out = OpenOut(path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) {
    photo.Row(y, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
}

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Put16(b, at, v);
  Put16(b, at + 2, v >> 16);
}

// 24-bit bottom-up with a BITMAPINFOHEADER.
void WriteBmp(const std::string& path, int w, int h, uint32_t seed) {
  Photo photo(w, h, seed);
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  std::vector<uint8_t> file(54 + stride * static_cast<size_t>(h), 0);
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, static_cast<uint32_t>(file.size()));
  Put32(file, 10, 54);
  Put32(file, 14, 40);
  Put32(file, 18, static_cast<uint32_t>(w));
  Put32(file, 22, static_cast<uint32_t>(h));
  Put16(file, 26, 1);
  Put16(file, 28, 24);
  Put32(file, 34, static_cast<uint32_t>(stride * static_cast<size_t>(h)));
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    photo.Row(y, row.data());
    uint8_t* d = file.data() + 54 + stride * static_cast<size_t>(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      d[3 * x] = row[3 * x + 2];
      d[3 * x + 1] = row[3 * x + 1];
      d[3 * x + 2] = row[3 * x];
    }
  }
  FILE* out = OpenOut(path);
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);
}

enum class Kind { Jpeg, Png, Bmp };

const char* ExtensionOf(Kind k) { return k == Kind::Jpeg ? "jpg" : k == Kind::Png ? "png" : "bmp"; }

struct Corpus {
  Kind kind;
  int w, h;  // the stored pixels
  int orientation = 1;  // 6: the same pixels, tagged to be turned upright
};

std::string CorpusFolder(const std::string& root, const Corpus& c) {
  return root + "/" + ExtensionOf(c.kind) + "-" + std::to_string(c.w) + "x" + std::to_string(c.h) +
         (c.orientation != 1 ? "-o" + std::to_string(c.orientation) : "");
}

std::string PictureName(const Corpus& c, int i) {
  char name[32];
  std::snprintf(name, sizeof name, "photo%04d.%s", i, ExtensionOf(c.kind));
  return name;
}

// Makes the first count pictures of the corpus (kept between runs: same
// seed, same file) and a folder holding links to exactly those.
std::string PrepareFolder(const std::string& root, const Corpus& c, int count) {
  const std::string store = CorpusFolder(root, c);
  mkdir(root.c_str(), 0755);
  mkdir(store.c_str(), 0755);
  for (int i = 0; i < count; ++i) {
    const std::string path = store + "/" + PictureName(c, i);
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && st.st_size > 0) continue;
    const uint32_t seed = static_cast<uint32_t>(c.w * 1000 + i);
    if (c.kind == Kind::Jpeg) WriteJpeg(path, c.w, c.h, seed, c.orientation);
    if (c.kind == Kind::Png) WritePng(path, c.w, c.h, seed);
    if (c.kind == Kind::Bmp) WriteBmp(path, c.w, c.h, seed);
  }
  const std::string folder = store + "-" + std::to_string(count);
  mkdir(folder.c_str(), 0755);
  for (int i = 0; i < count; ++i) {
    const std::string link = folder + "/" + PictureName(c, i);
    unlink(link.c_str());
    if (symlink((store + "/" + PictureName(c, i)).c_str(), link.c_str()) != 0) std::perror(link.c_str());
  }
  return folder;
}

// --- Floors -----------------------------------------------------------------

// A file's bytes, read into memory that is not filled first (as a plain
// read would be).
struct FileBytes {
  std::unique_ptr<uint8_t[]> bytes;
  size_t length = 0;
  const uint8_t* data() const { return bytes.get(); }
  size_t size() const { return length; }
  uint8_t operator[](size_t i) const { return bytes[i]; }
};

FileBytes ReadAll(const std::string& path) {
  FileBytes data;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return data;
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_size > 0) {
    data.bytes.reset(new uint8_t[static_cast<size_t>(st.st_size)]);
    while (data.length < static_cast<size_t>(st.st_size)) {
      const ssize_t n = read(fd, data.bytes.get() + data.length, static_cast<size_t>(st.st_size) - data.length);
      if (n <= 0) break;
      data.length += static_cast<size_t>(n);
    }
  }
  close(fd);
  return data;
}

// The n/8 the catalog's loader asks libjpeg for: the smallest that still
// covers the rectangle the picture is stretched into.
unsigned LoaderScale(int w, int h, float box) {
  const catalog::ThumbPlacement p = catalog::PlaceThumbnail(w, h, box);
  for (unsigned n = 1; n <= 8; ++n) {
    const int ow = static_cast<int>((static_cast<long>(w) * n + 7) / 8);
    const int oh = static_cast<int>((static_cast<long>(h) * n + 7) / 8);
    if (ow >= std::max(p.w, 1) && oh >= std::max(p.h, 1)) return n;
  }
  return 8;
}

void BareJpegDecode(const std::string& path, unsigned scale, std::vector<uint8_t>& pixels) {
  const FileBytes data = ReadAll(path);
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&d, TRUE);
  d.scale_num = scale;
  d.scale_denom = 8;
  d.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&d);
  pixels.resize(static_cast<size_t>(d.output_width) * d.output_height * 4);
  while (d.output_scanline < d.output_height) {
    JSAMPROW rp = pixels.data() + static_cast<size_t>(d.output_scanline) * d.output_width * 4;
    jpeg_read_scanlines(&d, &rp, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
}

struct MemReader {
  const uint8_t* p;
  size_t left;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<MemReader*>(png_get_io_ptr(png));
  if (n > r->left) png_error(png, "short file");
  std::memcpy(out, r->p, n);
  r->p += n;
  r->left -= n;
}

void BarePngDecode(const std::string& path, std::vector<uint8_t>& pixels) {
  const FileBytes data = ReadAll(path);
  MemReader reader{data.data(), data.size()};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return;
  }
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_read_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  pixels.resize(rowBytes * h);
  for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, pixels.data() + rowBytes * y, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
}

// Reading, encoding and writing the pixels of a 24-bit BMP, nothing else.
void BareBmpToJpeg(const std::string& source, const std::string& target, int quality) {
  const FileBytes file = ReadAll(source);
  const int w = static_cast<int>(file[18] | file[19] << 8 | file[20] << 16);
  const int h = static_cast<int>(file[22] | file[23] << 8 | file[24] << 16);
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  FILE* out = OpenOut(target);
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  StartCompress(c, err, out, w, h, JCS_EXT_BGR, quality);
  for (int y = 0; y < h; ++y) {
    JSAMPROW rp = const_cast<uint8_t*>(file.data() + 54 + stride * static_cast<size_t>(h - 1 - y));
    jpeg_write_scanlines(&c, &rp, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(out);
}

// --- Measurements in a child process ------------------------------------------

long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(in, line)) {
    if (line.compare(0, n, field) == 0) return std::strtol(line.c_str() + n + 1, nullptr, 10);
  }
  return -1;
}

bool ResetPeak() {
  std::ofstream f("/proc/self/clear_refs");
  f << "5";
  return static_cast<bool>(f.flush());
}

class BenchSeam : public ui::DialogSeam {
 public:
  Clock::time_point finished;
  double finishedCpu = 0;
  std::function<void(ui::TForm&)> onModal;
  int MessageBox(const std::string& text, const std::string&, int) override {
    if (text.find("が異常です") != std::string::npos) std::fprintf(stderr, "message: %s\n", text.c_str());
    return ui::IDOK;
  }
  std::string SaveFileDialog(const std::string&, const std::string&, const std::string&) override {
    return {};
  }
  bool AnswerModal(ui::TForm& form) override {
    if (onModal) {
      onModal(form);
      return true;
    }
    finished = Clock::now();
    finishedCpu = CpuMs();
    form.close();
    return true;
  }
};

// The program's windows over one folder, as after start-up.
struct Session {
  BenchSeam seam;
  Session(const std::string& folder, const char* filter, bool mode110) {
    platform::SetExecutablePathForTesting(std::string(TOVRA_BIN_DIR) + "/tovra");
    ui::SetDialogSeam(&seam);
    CreateWindows();
    Form1->Activate();  // plug-in discovery
    (mode110 ? Form1->RadioButton1 : Form1->RadioButton2)->setChecked(true);
    Form1->ComboBox1->SetText(filter);
    Form1->DirectoryListBox1->SetDirectory(folder);
    RefreshFileList();
    // What the start leaves pending (the widgets' first polish) runs in
    // the program's loop before anyone can open the catalog, and so does
    // the hidden windows' preparation after the main window's first paint.
    QCoreApplication::processEvents();
    for (ui::TForm* f : HiddenWindows()) f->PrepareWhileHidden();
  }
  ~Session() {
    DestroyWindows();
    ui::SetDialogSeam(nullptr);
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> files;
    for (int i = 0; i < ImageFileCount; ++i) files.push_back(MakeFullPath(ImageFileList[static_cast<size_t>(i)].FileName));
    return files;
  }
};

// One result line from a child to the parent: a name and numbers.
FILE* g_results = nullptr;

struct CatalogCase {
  const char* name;
  Corpus corpus;
  bool mode110;
};

void MeasureCatalog(const CatalogCase& c, const std::string& folder) {
  Session s(folder, ExtensionOf(c.corpus.kind), c.mode110);
  const std::vector<std::string> files = s.Files();
  if (files.empty() || (c.corpus.kind == Kind::Png && FormatTable[2].PluginFile.empty())) {
    std::fprintf(stderr, "%s: nothing to build\n", c.name);
    return;
  }
  const float box = c.mode110 ? 100.0f : 170.0f;
  // A turned photo is placed by its upright sides; the bare decode does not
  // turn it.
  const bool turned = c.corpus.orientation == 6;
  const int uprightW = turned ? c.corpus.h : c.corpus.w, uprightH = turned ? c.corpus.w : c.corpus.h;
  const unsigned scale = c.corpus.kind == Kind::Jpeg ? LoaderScale(uprightW, uprightH, box) : 0;
  std::vector<uint8_t> pixels;
  auto floorPass = [&] {
    for (const std::string& f : files) {
      if (c.corpus.kind == Kind::Jpeg) BareJpegDecode(f, scale, pixels);
      if (c.corpus.kind == Kind::Png) BarePngDecode(f, pixels);
      if (c.corpus.kind == Kind::Bmp) ReadAll(f);
    }
  };
  floorPass();  // the files into the page cache for both contenders
  Stopwatch before;
  floorPass();
  const double floorWall1 = before.wall(), floorCpu1 = before.cpu();

  const long baseKb = StatusKb("VmRSS:");
  ResetPeak();
  Stopwatch build;
  catlog_f->ShowModal();  // the first showing: the build runs in its activation
  const double wall = Ms(s.seam.finished - build.t0);
  const double cpu = s.seam.finishedCpu - build.c0;
  const long peakKb = StatusKb("VmHWM:");
  const int built = BuiltCount;

  Stopwatch after;
  floorPass();
  const double floorWall = (floorWall1 + after.wall()) / 2, floorCpu = (floorCpu1 + after.cpu()) / 2;
  const double n = static_cast<double>(files.size());
  const double canvasMb = static_cast<double>(catlog_f->Canvas.ByteCount()) / 1048576.0;
  const double cellsMb =
      static_cast<double>(catlog_f->ImList.Count()) * CellSize * CellSize * 4 / 1048576.0;
  std::fprintf(g_results, "catalog %s %d %u %.4f %.4f %.4f %.4f %.2f %.2f %.2f\n", c.name, built,
               scale, wall / n, cpu / n, floorWall / n, floorCpu / n,
               static_cast<double>(peakKb - baseKb) / 1024.0, canvasMb, cellsMb);
}

// 20,000 files, each listed under the filter; the list keeps its first 1000.
void MeasureRepaint(const std::string& root, int files, int rounds) {
  const std::string folder = root + "/repaint-" + std::to_string(files);
  mkdir(folder.c_str(), 0755);
  for (int i = 0; i < files; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "/picture%05d.jpg", i);
    const std::string path = folder + name;
    if (access(path.c_str(), F_OK) == 0) continue;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
      if (write(fd, name, std::strlen(name)) < 0) std::perror(path.c_str());
      close(fd);
    }
  }
  Session s(folder, "jpg", true);
  ViewedCount = 1;
  ViewedIndices[0] = 3;
  auto bare = [&] {
    DIR* d = opendir(folder.c_str());
    int n = 0;
    while (readdir(d)) ++n;
    closedir(d);
    return n;
  };
  std::vector<double> check, plain;
  int listed = 0;
  for (int r = 0; r < rounds; ++r) {
    Stopwatch a;
    CheckListCurrent();
    check.push_back(a.wall());
    ViewedCount = 1;  // as after another double-click
    Stopwatch b;
    listed = bare();
    plain.push_back(b.wall());
  }
  std::sort(check.begin(), check.end());
  std::sort(plain.begin(), plain.end());
  std::fprintf(g_results, "repaint %d %d %.4f %.4f %d\n", files, ImageFileCount,
               check[check.size() / 2], plain[plain.size() / 2], listed);
}

void MeasureConvert(const std::string& folder, const std::string& root) {
  Session s(folder, "bmp", true);
  const std::vector<std::string> files = s.Files();
  const std::string outA = root + "/convert-out", outB = root + "/convert-bare";
  mkdir(outA.c_str(), 0755);
  mkdir(outB.c_str(), 0755);
  for (const std::string& f : files) ReadAll(f);
  int quality = 0;
  // The destination dialog, then the compression dialog at its default.
  s.seam.onModal = [&](ui::TForm& f) {
    if (auto* d = dynamic_cast<TForm7*>(&f)) {
      d->Button1Click();
      quality = JpegQuality;
      return;
    }
    DialogTarget = outA + "/";
    f.SetModalResult(ui::mrOk);
    f.Close();
  };
  std::vector<double> conv, bare;
  double convCpu = 0, bareCpu = 0;
  for (int r = 0; r < 2; ++r) {
    Stopwatch a;
    ConvertImages(".bmp", 0);
    conv.push_back(a.wall());
    convCpu += a.cpu();
    Stopwatch b;
    for (const std::string& f : files) {
      BareBmpToJpeg(f, outB + "/" + platform::NameOf(f) + ".jpg", quality > 0 ? quality : 75);
    }
    bare.push_back(b.wall());
    bareCpu += b.cpu();
  }
  const double n = static_cast<double>(files.size()) * 2;
  std::fprintf(g_results, "convert %zu %d %.4f %.4f %.4f %.4f\n", files.size(), quality,
               (conv[0] + conv[1]) / n, convCpu / n, (bare[0] + bare[1]) / n, bareCpu / n);
}

int RunInChild(const std::function<void()>& work) {
  std::fflush(stdout);
  std::fflush(g_results);
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    work();
    std::fflush(g_results);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// A QApplication per child: the first showing of every window is cold.
void WithApp(int argc, char** argv, const std::function<void()>& work) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::KeepFreedMemory();  // as the program's start does
  QApplication app(argc, argv);
  work();
}

}  // namespace

int main(int argc, char** argv) {
  int count = 3;
  int runs = 1;
  std::string root = "/tmp/tovra-bench-corpus", only;
  bool full = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--full") {
      full = true;
      count = 16;
      runs = 5;
    } else if (a == "--count" && i + 1 < argc) {
      count = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--dir" && i + 1 < argc) {
      root = argv[++i];
    } else if (a == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--full | --count N] [--runs N] [--dir FOLDER] [--only NAME]\n",
                   argv[0]);
      return 2;
    }
  }
  const std::string resultsPath = root + ".results";
  mkdir(root.c_str(), 0755);
  g_results = std::fopen(resultsPath.c_str(), "w+");
  if (!g_results) {
    std::perror(resultsPath.c_str());
    return 1;
  }
  auto wanted = [&](const std::string& name) { return only.empty() || name.find(only) != std::string::npos; };

  const CatalogCase cases[] = {
      {"jpeg-4000-110", {Kind::Jpeg, 4000, 3000}, true},
      {"jpeg-4000-170", {Kind::Jpeg, 4000, 3000}, false},
      {"jpeg-4000-110-exif6", {Kind::Jpeg, 4000, 3000, 6}, true},
      {"jpeg-4000-170-exif6", {Kind::Jpeg, 4000, 3000, 6}, false},
      {"jpeg-1600-110", {Kind::Jpeg, 1600, 1200}, true},
      {"jpeg-1600-170", {Kind::Jpeg, 1600, 1200}, false},
      {"png-2000-110", {Kind::Png, 2000, 1500}, true},
      {"bmp-1600-110", {Kind::Bmp, 1600, 1200}, true},
  };
  const auto t0 = Clock::now();
  for (const CatalogCase& c : cases) {
    if (!wanted(c.name)) continue;
    std::string folder;
    RunInChild([&] { PrepareFolder(root, c.corpus, count); });
    folder = CorpusFolder(root, c.corpus) + "-" + std::to_string(count);
    // Builds of a few dozen milliseconds are at the mercy of a shared
    // machine: several runs, each in a fresh process, and the median.
    for (int r = 0; r < runs; ++r) {
      RunInChild([&] { WithApp(argc, argv, [&] { MeasureCatalog(c, folder); }); });
    }
  }
  if (wanted("repaint-20000")) {
    RunInChild([&] { WithApp(argc, argv, [&] { MeasureRepaint(root, 20000, full ? 41 : 11); }); });
  }
  if (wanted("convert-bmp-jpeg")) {
    const Corpus bmp{Kind::Bmp, 1600, 1200};
    RunInChild([&] { PrepareFolder(root, bmp, count); });
    const std::string folder = CorpusFolder(root, bmp) + "-" + std::to_string(count);
    RunInChild([&] { WithApp(argc, argv, [&] { MeasureConvert(folder, root); }); });
  }
  if (wanted("memory-1000-170")) {
    const Corpus small{Kind::Jpeg, 640, 480};
    const int n = full ? 1000 : 100;
    RunInChild([&] { PrepareFolder(root, small, n); });
    const std::string folder = CorpusFolder(root, small) + "-" + std::to_string(n);
    const CatalogCase c{"memory-170", small, false};
    RunInChild([&] { WithApp(argc, argv, [&] { MeasureCatalog(c, folder); }); });
  }

  // The tables, then the ratio lines.
  std::rewind(g_results);
  char line[512];
  std::vector<std::string> ratios;
  std::printf("corpus %s, %d pictures per case, %.1f s in all\n\n", root.c_str(), count,
              Ms(Clock::now() - t0) / 1000.0);
  std::printf("%-19s %5s %5s %21s %21s %15s %24s %13s\n", "catalog", "files", "scale",
              "build ms/file wall cpu", "floor ms/file wall cpu", "ratio wall cpu",
              "peak MB (canvas, cells)", "runs min-max");
  std::vector<std::string> others;
  struct Build {
    std::string name;
    double wall, cpu;
  };
  std::vector<Build> builds;
  // Every run of a case; the one with the median ratio stands for it.
  struct CatalogRun {
    std::string name;
    int built = 0;
    unsigned scale = 0;
    double wall, cpu, fw, fc, peak, canvas, cells;
    double Ratio() const { return wall / fw; }
  };
  std::vector<std::vector<CatalogRun>> measured;
  while (std::fgets(line, sizeof line, g_results)) {
    char name[64];
    CatalogRun run;
    if (std::strncmp(line, "catalog ", 8) != 0 ||
        std::sscanf(line + 8, "%63s %d %u %lf %lf %lf %lf %lf %lf %lf", name, &run.built, &run.scale,
                    &run.wall, &run.cpu, &run.fw, &run.fc, &run.peak, &run.canvas, &run.cells) != 10) {
      continue;
    }
    run.name = name;
    auto same = std::find_if(measured.begin(), measured.end(), [&](const auto& c) { return c[0].name == run.name; });
    if (same == measured.end()) {
      measured.push_back({run});
    } else {
      same->push_back(run);
    }
  }
  for (std::vector<CatalogRun>& runsOfCase : measured) {
    std::sort(runsOfCase.begin(), runsOfCase.end(),
              [](const CatalogRun& a, const CatalogRun& b) { return a.Ratio() < b.Ratio(); });
    const CatalogRun& m = runsOfCase[runsOfCase.size() / 2];
    char scaleText[16] = "-";
    if (m.scale) std::snprintf(scaleText, sizeof scaleText, "%u/8", m.scale);
    std::printf("%-19s %5d %5s %10.2f %10.2f %10.2f %10.2f %7.3f %7.3f %7.1f (%.1f, %.1f) %2zu %.3f-%.3f\n",
                m.name.c_str(), m.built, scaleText, m.wall, m.cpu, m.fw, m.fc, m.Ratio(), m.cpu / m.fc,
                m.peak, m.canvas, m.cells, runsOfCase.size(), runsOfCase.front().Ratio(),
                runsOfCase.back().Ratio());
    char r[256];
    if (m.name == "memory-170") {
      std::snprintf(r, sizeof r, "memory %d entries in the 170 mode: peak %.1f MB above the start, "
                    "canvas and cells %.1f MB: %.3f x",
                    m.built, m.peak, m.canvas + m.cells, m.peak / (m.canvas + m.cells));
      others.push_back(r);
    } else {
      std::snprintf(r, sizeof r, "ratio %s %.3f", m.name.c_str(), m.Ratio());
      ratios.push_back(r);
      builds.push_back({m.name, m.wall, m.cpu});
    }
  }
  std::rewind(g_results);
  while (std::fgets(line, sizeof line, g_results)) {
    if (std::strncmp(line, "repaint ", 8) == 0) {
      int files = 0, listed = 0, seen = 0;
      double check, bare;
      if (std::sscanf(line + 8, "%d %d %lf %lf %d", &files, &listed, &check, &bare, &seen) != 5) continue;
      char r[200];
      std::snprintf(r, sizeof r, "repaint check over %d files (%d listed): %.2f ms, bare readdir "
                    "(%d entries) %.2f ms (medians)", files, listed, check, seen, bare);
      others.push_back(r);
      std::snprintf(r, sizeof r, "ratio repaint-%d %.3f", files, check / bare);
      ratios.push_back(r);
    } else if (std::strncmp(line, "convert ", 8) == 0) {
      size_t files = 0;
      int quality = 0;
      double wall, cpu, bw, bc;
      if (std::sscanf(line + 8, "%zu %d %lf %lf %lf %lf", &files, &quality, &wall, &cpu, &bw, &bc) != 6) {
        continue;
      }
      char r[240];
      std::snprintf(r, sizeof r, "convert %zu BMP 1600x1200 to JPEG (quality %d): %.2f ms/file wall "
                    "(%.2f cpu), bare read+encode+write %.2f ms/file wall (%.2f cpu), cpu ratio %.3f",
                    files, quality, wall, cpu, bw, bc, cpu / bc);
      others.push_back(r);
      std::snprintf(r, sizeof r, "ratio convert-bmp-jpeg %.3f", wall / bw);
      ratios.push_back(r);
    }
  }
  // Photos tagged to be turned against the same pixels untagged.
  for (const Build& t : builds) {
    const size_t tag = t.name.rfind("-exif6");
    if (tag == std::string::npos) continue;
    for (const Build& u : builds) {
      if (u.name != t.name.substr(0, tag)) continue;
      char r[256];
      std::snprintf(r, sizeof r, "%s against %s: %.2f ms/file wall (%.2f cpu) against %.2f (%.2f): "
                    "wall %.3f x, cpu %.3f x", t.name.c_str(), u.name.c_str(), t.wall, t.cpu, u.wall,
                    u.cpu, t.wall / u.wall, t.cpu / u.cpu);
      others.push_back(r);
      std::snprintf(r, sizeof r, "ratio %s-vs-upright %.3f", t.name.c_str(), t.wall / u.wall);
      ratios.push_back(r);
    }
  }
  std::printf("\n");
  for (const std::string& o : others) std::printf("%s\n", o.c_str());
  std::printf("\n");
  for (const std::string& r : ratios) std::printf("%s\n", r.c_str());
  std::fclose(g_results);
  return 0;
}
