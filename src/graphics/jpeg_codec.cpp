#include "graphics/jpeg_codec.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "graphics/dib.h"
#include "graphics/exif_orientation.h"
#include "graphics/file_io.h"
#include "graphics/picture_error.h"

namespace graphics {

namespace {

constexpr J_COLOR_SPACE kNativeRgbx =
    std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// Lives at a fixed address the library knows, so what it holds survives a
// longjmp.
struct Context {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  unsigned char* mem = nullptr;  // encoder output
  unsigned long memSize = 0;
  // The data ran out before the picture did; where the first scan stood then.
  bool dataEnded = false;
  char endMessage[JMSG_LENGTH_MAX];
  int endScan = 0;
  unsigned endImcuRow = 0;
};

void ErrorExit(j_common_ptr cinfo) {
  Context* ctx = reinterpret_cast<Context*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, ctx->message);
  std::longjmp(ctx->jump, 1);
}

// Plain text only: a longjmp skips destructors.
[[noreturn]] void Refuse(j_common_ptr cinfo, const char* why) {
  Context* ctx = reinterpret_cast<Context*>(cinfo->err);
  if (why != ctx->message) std::snprintf(ctx->message, sizeof ctx->message, "%s", why);
  std::longjmp(ctx->jump, 1);
}

bool IsRestartMarker(int m) { return m >= 0xD0 && m <= 0xD7; }

// Warnings stay silent, but the end of the data before the end of a scan is
// noted (the file ends, or a marker other than a restart comes first): past
// it the library only invents grey.
void EmitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  Context* ctx = reinterpret_cast<Context*>(cinfo->err);
  ++cinfo->err->num_warnings;
  if (!cinfo->is_decompressor || ctx->dataEnded) return;
  const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  const int code = cinfo->err->msg_code;
  if (code == JWRN_JPEG_EOF || (code == JWRN_HIT_MARKER && !IsRestartMarker(d->unread_marker))) {
    ctx->dataEnded = true;
    ctx->endScan = d->input_scan_number;
    ctx->endImcuRow = d->input_iMCU_row;
    (*cinfo->err->format_message)(cinfo, ctx->endMessage);
  }
}

void InitErrors(Context& ctx) {
  jpeg_std_error(&ctx.pub);
  ctx.pub.error_exit = ErrorExit;
  ctx.pub.emit_message = EmitMessage;
  ctx.message[0] = '\0';
  ctx.endMessage[0] = '\0';
}

// A progressive file may hold any number of scans, each a pass over the
// whole picture; real files have a dozen or so.
constexpr int kMaxScans = 500;

struct Progress {
  jpeg_progress_mgr pub;
};

void OnProgress(j_common_ptr cinfo) {
  const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) Refuse(cinfo, "too many scans");
}

// Before anything is allocated for the picture: the scan's bytes must be
// able to hold every 8x8 block of its components. A Huffman-coded block
// takes at least one bit; arithmetic coding (and a scan that skips the DC
// values) can go lower, so it is granted 16 blocks a byte.
void CheckScanFits(j_decompress_ptr cinfo) {
  uint64_t blocks = 0;
  for (int i = 0; i < cinfo->comps_in_scan; ++i) {
    const jpeg_component_info* c = cinfo->cur_comp_info[i];
    blocks += uint64_t{c->width_in_blocks} * c->height_in_blocks;
  }
  const bool dense = !cinfo->arith_code && (!cinfo->progressive_mode || cinfo->Ss == 0);
  const uint64_t perByte = dense ? 8 : 16;
  // Bytes after the end-of-image marker describe nothing. The scan fits
  // unless an end marker comes before the bytes it needs, so only those
  // are searched, jumping from one 0xFF to the next.
  const JOCTET* p = cinfo->src->next_input_byte;
  const size_t rest = cinfo->src->bytes_in_buffer;
  const uint64_t need = blocks > 64 ? (blocks - 64 + perByte - 1) / perByte : 0;
  uint64_t have = rest;
  const JOCTET* const last = p + std::min<uint64_t>(need, rest > 0 ? rest - 1 : 0);
  for (const JOCTET* q = p; q < last; ++q) {
    q = static_cast<const JOCTET*>(std::memchr(q, 0xFF, static_cast<size_t>(last - q)));
    if (!q) break;
    if (q[1] == JPEG_EOI) {
      have = static_cast<uint64_t>(q - p);
      break;
    }
  }
  if (blocks > have * perByte + 64) {
    Context* ctx = reinterpret_cast<Context*>(cinfo->err);
    std::snprintf(ctx->message, sizeof ctx->message, "the file is too short for a picture of %u x %u",
                  cinfo->image_width, cinfo->image_height);
    Refuse(reinterpret_cast<j_common_ptr>(cinfo), ctx->message);
  }
}

// Output rows the library decodes at a time.
int ImcuRows(j_decompress_ptr cinfo) {
#if JPEG_LIB_VERSION >= 70
  return cinfo->max_v_samp_factor * cinfo->min_DCT_v_scaled_size;
#else
  return cinfo->max_v_samp_factor * cinfo->min_DCT_scaled_size;
#endif
}

// What the library shows where a scan has no data.
constexpr uint32_t kMissingPixel = 0xFF808080u;

struct DecompressGuard {
  jpeg_decompress_struct* cinfo;
  volatile bool created = false;
  ~DecompressGuard() {
    if (created) jpeg_destroy_decompress(cinfo);
  }
};

uint8_t Mul255(unsigned a, unsigned b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// Turns one decoded row of samples into pixels.
void ConvertRow(const uint8_t* s, int w, bool gray, bool cmyk, bool inverted, uint32_t* d) {
  if (gray) {
    for (int x = 0; x < w; ++x) d[x] = RgbPixel(s[x], s[x], s[x]);
  } else if (cmyk) {
    for (int x = 0; x < w; ++x) {
      unsigned c = s[4 * x], m = s[4 * x + 1], ye = s[4 * x + 2], k = s[4 * x + 3];
      if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        ye = 255 - ye;
        k = 255 - k;
      }
      d[x] = RgbPixel(Mul255(c, k), Mul255(m, k), Mul255(ye, k));
    }
  } else {
    for (int x = 0; x < w; ++x) d[x] |= 0xFF000000u;
  }
}

// boxW <= 0 decodes at full size.
void Decode(const uint8_t* data, size_t size, int boxW, int boxH, Bitmap& out, int* fullW,
            int* fullH) {
  jpeg_decompress_struct cinfo;
  Context ctx;
  Progress progress;
  Bitmap result;
  std::vector<uint8_t> row;
  DecompressGuard guard{&cinfo};
  cinfo.err = &ctx.pub;
  InitErrors(ctx);
  if (setjmp(ctx.jump)) {
    throw PictureError(std::string("JPEG error: ") + ctx.message);
  }
  jpeg_create_decompress(&cinfo);
  guard.created = true;
  // Never let a hostile header make the library reach for gigabytes.
  cinfo.mem->max_memory_to_use = 1L << 30;
  progress.pub.progress_monitor = OnProgress;
  cinfo.progress = &progress.pub;
  if (!data || size == 0) {
    ERREXIT(&cinfo, JERR_INPUT_EMPTY);
  }
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  const int64_t w = cinfo.image_width, h = cinfo.image_height;
  if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide || w * h > kMaxPicturePixels) {
    throw PictureError("JPEG error: picture too large (" + std::to_string(w) + " x " +
                       std::to_string(h) + ")");
  }
  CheckScanFits(&cinfo);
  const J_COLOR_SPACE in = cinfo.jpeg_color_space;
  const bool gray = in == JCS_GRAYSCALE;
  const bool cmyk = in == JCS_CMYK || in == JCS_YCCK;
  cinfo.out_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : kNativeRgbx;
  // The box is the upright picture's; the decoder sees the stored one.
  const int orientation = JpegOrientation(data, size);
  const bool swapped = OrientationSwapsSides(orientation);
  const int storedBoxW = swapped ? boxH : boxW, storedBoxH = swapped ? boxW : boxH;
  cinfo.scale_num = 8;
  cinfo.scale_denom = 8;
  if (boxW > 0 || boxH > 0) {
    for (unsigned n = 1; n <= 8; ++n) {
      cinfo.scale_num = n;
      jpeg_calc_output_dimensions(&cinfo);
      if (static_cast<int64_t>(cinfo.output_width) >= storedBoxW &&
          static_cast<int64_t>(cinfo.output_height) >= storedBoxH) {
        break;
      }
    }
  }
  jpeg_start_decompress(&cinfo);
  const int ow = static_cast<int>(cinfo.output_width), oh = static_cast<int>(cinfo.output_height);
  // Adobe writes CMYK inverted.
  const bool inverted = cmyk && cinfo.saw_Adobe_marker;
  row.resize(static_cast<size_t>(ow) * 4);
  // The first row shows whether the scan holds anything; the bitmap is
  // made only after it.
  JSAMPROW rp = row.data();
  if (jpeg_read_scanlines(&cinfo, &rp, 1) != 1) Refuse(reinterpret_cast<j_common_ptr>(&cinfo), "no scan data");
  // A multi-scan file is read whole by now: refused only when its first
  // scan ended in its first row of blocks; later data missing only leaves
  // the picture coarser or grey at the bottom. An arithmetic-coded scan
  // ends silently: the end of the file met well before the last rows.
  const bool multiScan = jpeg_has_multiple_scans(&cinfo);
  const int lookahead = 2 * ImcuRows(&cinfo);
  auto endedEarly = [&] {
    return ctx.dataEnded || (!multiScan && cinfo.unread_marker == JPEG_EOI &&
                             static_cast<int>(cinfo.output_scanline) + lookahead < oh);
  };
  if (endedEarly() && (!multiScan || (ctx.endScan <= 1 && ctx.endImcuRow == 0))) {
    Refuse(reinterpret_cast<j_common_ptr>(&cinfo),
           ctx.endMessage[0] ? ctx.endMessage : "Premature end of JPEG file");
  }
  result.Allocate(ow, oh);  // every row is written below
  if (gray || cmyk) {
    ConvertRow(row.data(), ow, gray, cmyk, inverted, result.Scanline(0));
  } else {
    std::copy_n(reinterpret_cast<const uint32_t*>(row.data()), ow, result.Scanline(0));
    ConvertRow(nullptr, ow, false, false, false, result.Scanline(0));
  }
  // A single scan that runs dry is decoded to the end of the block rows
  // the library already holds; below that there is nothing to show.
  int stop = oh;
  bool stopSet = false;
  while (static_cast<int>(cinfo.output_scanline) < stop) {
    if (!multiScan && !stopSet && endedEarly()) {
      stopSet = true;
      stop = static_cast<int>(std::min<int64_t>(oh, int64_t{cinfo.output_scanline} + lookahead));
      continue;
    }
    const int y = static_cast<int>(cinfo.output_scanline);
    uint32_t* d = result.Scanline(y);
    rp = (gray || cmyk) ? row.data() : reinterpret_cast<JSAMPROW>(d);
    if (jpeg_read_scanlines(&cinfo, &rp, 1) != 1) break;
    ConvertRow(row.data(), ow, gray, cmyk, inverted, d);
  }
  const int done = static_cast<int>(cinfo.output_scanline);
  for (int y = done; y < oh; ++y) std::fill_n(result.Scanline(y), ow, kMissingPixel);
  if (done == oh) {
    jpeg_finish_decompress(&cinfo);
  } else {
    jpeg_abort_decompress(&cinfo);
  }
  ApplyOrientation(result, orientation);
  if (fullW) *fullW = static_cast<int>(swapped ? h : w);
  if (fullH) *fullH = static_cast<int>(swapped ? w : h);
  result.SetFormat(PixelFormat::Bpp24);
  out.Swap(result);
}

}  // namespace

void LoadJpegMemory(const uint8_t* data, size_t size, Bitmap& out) {
  Decode(data, size, 0, 0, out, nullptr, nullptr);
}

void LoadJpegFile(const std::string& path, Bitmap& out) {
  const std::vector<uint8_t> data = ReadWholeFile(path);
  Decode(data.data(), data.size(), 0, 0, out, nullptr, nullptr);
}

void LoadJpegFileScaled(const std::string& path, int boxW, int boxH, Bitmap& out, int* fullWidth,
                        int* fullHeight) {
  const std::vector<uint8_t> data = ReadWholeFile(path);
  LoadJpegMemoryScaled(data.data(), data.size(), boxW, boxH, out, fullWidth, fullHeight);
}

void LoadJpegMemoryScaled(const uint8_t* data, size_t size, int boxW, int boxH, Bitmap& out,
                          int* fullWidth, int* fullHeight) {
  Decode(data, size, std::max(boxW, 1), std::max(boxH, 1), out, fullWidth, fullHeight);
}

struct JpegEncoder::State {
  jpeg_compress_struct cinfo;
  Context ctx;
  bool created = false;
  ~State() {
    if (created) jpeg_destroy_compress(&cinfo);
    std::free(ctx.mem);
  }
};

// Every call into the library sets its own return point, so that a
// library error never unwinds past a C++ frame.
JpegEncoder::JpegEncoder(int width, int height, int quality, Input input) : state_(std::make_unique<State>()) {
  if (width <= 0 || height <= 0) throw PictureError("JPEG error: cannot compress an empty picture");
  State& s = *state_;
  s.cinfo.err = &s.ctx.pub;
  InitErrors(s.ctx);
  const volatile int q = std::clamp(quality, 1, 100);
  if (setjmp(s.ctx.jump)) {
    throw PictureError(std::string("JPEG error: ") + s.ctx.message);
  }
  jpeg_create_compress(&s.cinfo);
  s.created = true;
  jpeg_mem_dest(&s.cinfo, &s.ctx.mem, &s.ctx.memSize);
  s.cinfo.image_width = static_cast<JDIMENSION>(width);
  s.cinfo.image_height = static_cast<JDIMENSION>(height);
  s.cinfo.input_components = input == Input::Bgr ? 3 : 4;
  s.cinfo.in_color_space = input == Input::Bgr ? JCS_EXT_BGR : kNativeRgbx;
  jpeg_set_defaults(&s.cinfo);
  jpeg_set_quality(&s.cinfo, q, TRUE);
  // 4:2:0: chroma at half resolution both ways.
  s.cinfo.comp_info[0].h_samp_factor = 2;
  s.cinfo.comp_info[0].v_samp_factor = 2;
  s.cinfo.comp_info[1].h_samp_factor = s.cinfo.comp_info[1].v_samp_factor = 1;
  s.cinfo.comp_info[2].h_samp_factor = s.cinfo.comp_info[2].v_samp_factor = 1;
  jpeg_start_compress(&s.cinfo, TRUE);
}

JpegEncoder::~JpegEncoder() = default;

void JpegEncoder::WriteRow(const void* row) {
  State& s = *state_;
  if (setjmp(s.ctx.jump)) {
    throw PictureError(std::string("JPEG error: ") + s.ctx.message);
  }
  // The library only reads the row.
  JSAMPROW rp = const_cast<JSAMPROW>(static_cast<const JSAMPLE*>(row));
  jpeg_write_scanlines(&s.cinfo, &rp, 1);
}

void JpegEncoder::Complete() {
  State& s = *state_;
  if (setjmp(s.ctx.jump)) {
    throw PictureError(std::string("JPEG error: ") + s.ctx.message);
  }
  jpeg_finish_compress(&s.cinfo);
}

std::vector<uint8_t> JpegEncoder::Finish() {
  Complete();
  return std::vector<uint8_t>(state_->ctx.mem, state_->ctx.mem + state_->ctx.memSize);
}

void JpegEncoder::SaveToFile(const std::string& path) { WriteToFile(path)->Commit(); }

std::unique_ptr<AtomicFileWriter> JpegEncoder::WriteToFile(const std::string& path) {
  Complete();
  auto file = std::make_unique<AtomicFileWriter>(path);
  file->Write(state_->ctx.mem, state_->ctx.memSize);
  return file;
}

std::vector<uint8_t> EncodeJpeg(const Bitmap& bmp, int quality) {
  if (bmp.Empty()) throw PictureError("JPEG error: cannot compress an empty picture");
  JpegEncoder encoder(bmp.Width(), bmp.Height(), quality, JpegEncoder::Input::Pixels);
  for (int y = 0; y < bmp.Height(); ++y) encoder.WriteRow(bmp.Scanline(y));
  return encoder.Finish();
}

void SaveJpegFile(const std::string& path, const Bitmap& bmp, int quality) {
  const std::vector<uint8_t> data = EncodeJpeg(bmp, quality);
  AtomicFileWriter file(path);
  file.Write(data.data(), data.size());
  file.Commit();
}

void JpegImage::LoadFromFile(const std::string& path) {
  std::vector<uint8_t> data = ReadWholeFile(path);
  Bitmap decoded;
  LoadJpegMemory(data.data(), data.size(), decoded);
  bitmap_.Swap(decoded);
  data_.swap(data);
}

void JpegImage::Assign(const Bitmap& bmp) {
  bitmap_ = bmp;
  bitmap_.SetFormat(PixelFormat::Bpp24);
  data_.clear();
}

void JpegImage::Assign(Bitmap&& bmp) {
  bitmap_ = std::move(bmp);
  bitmap_.SetFormat(PixelFormat::Bpp24);
  data_.clear();
}

void JpegImage::AssignTo(Bitmap& out) const {
  Bitmap copy = bitmap_;
  copy.SetFormat(PixelFormat::Bpp24);
  out.Swap(copy);
}

void JpegImage::Compress() {
  data_ = EncodeJpeg(bitmap_, CompressionQuality);
}

void JpegImage::SaveToFile(const std::string& path) {
  if (data_.empty()) Compress();
  AtomicFileWriter file(path);
  file.Write(data_.data(), data_.size());
  file.Commit();
}

}  // namespace graphics
