#include "graphics/bitmap.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace graphics {

namespace {

void CheckSize(int w, int h) {
  if (w < 0 || h < 0) {
    throw PictureError("Invalid bitmap size " + std::to_string(w) + " x " + std::to_string(h));
  }
  if (int64_t{w} * h > kMaxBitmapPixels) {
    throw PictureError("Bitmap too large: " + std::to_string(w) + " x " + std::to_string(h));
  }
}

}  // namespace

void Bitmap::SetSize(int w, int h) {
  CheckSize(w, h);
  if (w == 0 || h == 0) {
    // A bitmap with one side 0 holds no pixel but remembers its sides.
    decltype(pixels_)().swap(pixels_);
    width_ = w;
    height_ = h;
    return;
  }
  if (w == width_ && h == height_) return;
  decltype(pixels_) fresh;
  try {
    fresh.assign(static_cast<size_t>(int64_t{w} * h), 0xFFFFFFFFu);
  } catch (const std::bad_alloc&) {
    throw PictureError("Out of memory for a bitmap of " + std::to_string(w) + " x " +
                       std::to_string(h));
  }
  const int keepW = std::min(w, width_);
  const int keepH = std::min(h, height_);
  for (int y = 0; y < keepH; ++y) {
    std::copy_n(pixels_.data() + static_cast<size_t>(y) * width_, keepW,
                fresh.data() + static_cast<size_t>(y) * w);
  }
  pixels_.swap(fresh);
  width_ = w;
  height_ = h;
}

void Bitmap::Allocate(int w, int h) {
  CheckSize(w, h);
  decltype(pixels_) fresh;
  try {
    fresh.resize(static_cast<size_t>(int64_t{w} * h));
  } catch (const std::bad_alloc&) {
    throw PictureError("Out of memory for a bitmap of " + std::to_string(w) + " x " +
                       std::to_string(h));
  }
  pixels_.swap(fresh);
  width_ = w;
  height_ = h;
}

namespace {

// The part of r that lies on a w x h canvas; empty when right <= left.
Rect Clip(Rect r, int w, int h) {
  return Rect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, w), std::min(r.bottom, h)};
}

bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Contributions of source samples to one destination sample.
struct Tap {
  int first = 0;               // first source index
  std::vector<float> weights;  // one per source index from first on, summing to 1
};

// Taps for destination indices [from, to) of a destination of length dst
// (as 64-bit, since a rectangle may reach far off the canvas) taken from
// a source of length src.
std::vector<Tap> MakeTaps(int src, int64_t dst, int64_t from, int64_t to) {
  std::vector<Tap> taps;
  taps.reserve(static_cast<size_t>(to - from));
  const double scale = static_cast<double>(src) / static_cast<double>(dst);
  std::vector<double> w;  // one tap's overlaps, reused
  for (int64_t i = from; i < to; ++i) {
    Tap t;
    if (src == dst) {
      t.first = static_cast<int>(i);
      t.weights.push_back(1.0f);
    } else if (src > dst) {
      // Shrinking: every source sample weighs by how much of it the
      // destination sample covers.
      const double start = static_cast<double>(i) * scale;
      const double end = static_cast<double>(i + 1) * scale;
      int j0 = static_cast<int>(std::floor(start));
      int j1 = static_cast<int>(std::ceil(end));
      j0 = std::clamp(j0, 0, src - 1);
      j1 = std::clamp(j1, j0 + 1, src);
      t.first = j0;
      double sum = 0;
      w.clear();
      for (int j = j0; j < j1; ++j) {
        const double overlap = std::min<double>(j + 1, end) - std::max<double>(j, start);
        w.push_back(std::max(overlap, 0.0));
        sum += w.back();
      }
      if (sum <= 0) {
        w.assign(w.size(), 0.0);
        w[0] = 1.0;
        sum = 1.0;
      }
      t.weights.reserve(w.size());
      for (double v : w) t.weights.push_back(static_cast<float>(v / sum));
    } else {
      // Enlarging: bilinear between the two nearest source centres.
      double pos = (static_cast<double>(i) + 0.5) * scale - 0.5;
      pos = std::clamp(pos, 0.0, static_cast<double>(src - 1));
      const int j = std::min(static_cast<int>(pos), src - 1);
      const double frac = pos - j;
      t.first = j;
      if (j + 1 < src && frac > 0) {
        t.weights.push_back(static_cast<float>(1.0 - frac));
        t.weights.push_back(static_cast<float>(frac));
      } else {
        t.weights.push_back(1.0f);
      }
    }
    taps.push_back(std::move(t));
  }
  return taps;
}

// Shrinking in both directions runs in integers: weights in 14-bit fixed
// point summing exactly to one, so a flat colour stays exact.
constexpr int kWeightBits = 14;
constexpr int32_t kWeightOne = 1 << kWeightBits;

struct IntTap {
  int first = 0;
  std::vector<int32_t> weights;
};

std::vector<IntTap> ToInteger(const std::vector<Tap>& taps) {
  std::vector<IntTap> out(taps.size());
  for (size_t i = 0; i < taps.size(); ++i) {
    IntTap& t = out[i];
    t.first = taps[i].first;
    t.weights.reserve(taps[i].weights.size());
    int32_t sum = 0;
    size_t largest = 0;
    for (size_t m = 0; m < taps[i].weights.size(); ++m) {
      const int32_t w = static_cast<int32_t>(std::lround(taps[i].weights[m] * kWeightOne));
      t.weights.push_back(w);
      sum += w;
      if (w > t.weights[largest]) largest = m;
    }
    t.weights[largest] += kWeightOne - sum;
  }
  return out;
}

// The vertical pass of the shrinks: each output row takes its source rows
// with their weights, a row shared by two output rows summed only once.
// sumRow(sy) makes the horizontal sums of source row sy, add(wy) adds
// them to the output row with weight wy, finish(oy) writes output row oy
// and starts the next one.
template <class SumRow, class Add, class Finish>
void ShrinkRows(const std::vector<IntTap>& yt, SumRow sumRow, Add add, Finish finish) {
  int cachedRow = -1;
  for (size_t oy = 0; oy < yt.size(); ++oy) {
    const IntTap& ty = yt[oy];
    for (size_t k = 0; k < ty.weights.size(); ++k) {
      const uint32_t wy = static_cast<uint32_t>(ty.weights[k]);
      if (wy == 0) continue;
      const int sy = ty.first + static_cast<int>(k);
      if (sy != cachedRow) sumRow(sy);
      cachedRow = sy;
      add(wy);
    }
    finish(oy);
  }
}

#if defined(__SSE2__)
// A mild shrink (each output sample from at most four source samples, as a
// reduced JPEG decode into its cell) with the same integer arithmetic as
// ShrinkInto, a pixel's four channels at a time. False when it does not
// apply.
bool ShrinkNarrow(const Bitmap& src, const std::vector<IntTap>& xt, const std::vector<IntTap>& yt,
                  Bitmap& dst, Rect v) {
  constexpr int kTaps = 4;
  const int srcW = src.Width();
  if (srcW < kTaps) return false;
  const size_t outW = xt.size();
  // Per output sample the first of four samples (ending at the row's last
  // near the right edge) and their weights as two pairs, zero where unused.
  std::vector<int> first(outW);
  std::vector<int16_t> pairs(outW * 16);
  for (size_t ox = 0; ox < outW; ++ox) {
    const IntTap& t = xt[ox];
    if (t.weights.size() > static_cast<size_t>(kTaps)) return false;
    first[ox] = std::min(t.first, srcW - kTaps);
    int16_t w[kTaps] = {0, 0, 0, 0};
    for (size_t m = 0; m < t.weights.size(); ++m) {
      w[static_cast<size_t>(t.first - first[ox]) + m] = static_cast<int16_t>(t.weights[m]);
    }
    for (size_t i = 0; i < 16; ++i) pairs[ox * 16 + i] = w[(i / 8) * 2 + i % 2];
  }
  const __m128i zero = _mm_setzero_si128();
  const __m128i halfDrop = _mm_set1_epi32(1 << (kWeightBits - 9));
  const __m128i half = _mm_set1_epi32(1 << (kWeightBits + 7));
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  // Blue, green, red and a spare channel per output sample, 8 bits below
  // the unit after the horizontal pass.
  std::vector<uint32_t> row(outW * 4), acc(outW * 4);
  const auto at = [](std::vector<uint32_t>& v, size_t ox) { return reinterpret_cast<__m128i*>(v.data() + ox * 4); };
  const auto sumRow = [&](int sy) {
    const uint32_t* s = src.Scanline(sy);
    for (size_t ox = 0; ox < outW; ++ox) {
      // Pixels 0 and 1, then 2 and 3, byte by byte side by side: one
      // multiply-add gives each channel's weighted pair.
      const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + first[ox]));
      const __m128i p01 = _mm_unpacklo_epi8(q, _mm_srli_si128(q, 4));
      const __m128i p23 = _mm_unpacklo_epi8(_mm_srli_si128(q, 8), _mm_srli_si128(q, 12));
      const __m128i both = _mm_unpacklo_epi64(p01, p23);
      const __m128i* w = reinterpret_cast<const __m128i*>(pairs.data() + ox * 16);
      const __m128i sum = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(both, zero), _mm_loadu_si128(w)),
                                        _mm_madd_epi16(_mm_unpackhi_epi8(both, zero), _mm_loadu_si128(w + 1)));
      _mm_storeu_si128(at(row, ox), _mm_srli_epi32(_mm_add_epi32(sum, halfDrop), kWeightBits - 8));
    }
  };
  const auto add = [&](uint32_t wy) {
    // Products stay below 2^32: 16-bit sums times 14-bit weights.
    const __m128i w = _mm_set1_epi32(static_cast<int>(wy));
    for (size_t ox = 0; ox < outW; ++ox) {
      const __m128i r = _mm_loadu_si128(at(row, ox));
      const __m128i even = _mm_mul_epu32(r, w);
      const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(r, 32), w);
      _mm_storeu_si128(at(acc, ox), _mm_add_epi32(_mm_loadu_si128(at(acc, ox)), _mm_or_si128(even, _mm_slli_epi64(odd, 32))));
    }
  };
  const auto finish = [&](size_t oy) {
    uint32_t* d = dst.Scanline(v.top + static_cast<int>(oy)) + v.left;
    for (size_t ox = 0; ox < outW; ++ox) {
      const __m128i c = _mm_srli_epi32(_mm_add_epi32(_mm_loadu_si128(at(acc, ox)), half), kWeightBits + 8);
      const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(c, zero), zero);
      d[ox] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_or_si128(bytes, opaque)));
    }
    std::fill(acc.begin(), acc.end(), 0u);
  };
  ShrinkRows(yt, sumRow, add, finish);
  return true;
}
#endif

// Box averaging of src into the visible part v of a rectangle, in integers.
void ShrinkInto(const Bitmap& src, const std::vector<IntTap>& xt, const std::vector<IntTap>& yt,
                Bitmap& dst, Rect v) {
#if defined(__SSE2__)
  if (ShrinkNarrow(src, xt, yt, dst, v)) return;
#endif
  const size_t outW = xt.size();
  // Horizontal sums carry 8 bits below the unit; with 14-bit vertical
  // weights the total stays below 2^32.
  std::vector<uint32_t> row(outW * 3);
  std::vector<uint32_t> acc(outW * 3);
  const auto sumRow = [&](int sy) {
    const uint32_t* s = src.Scanline(sy);
    for (size_t ox = 0; ox < outW; ++ox) {
      const IntTap& tx = xt[ox];
      const uint32_t* p = s + tx.first;
      uint32_t rr = 0, gg = 0, bb = 0;
      for (size_t m = 0; m < tx.weights.size(); ++m) {
        const uint32_t w = static_cast<uint32_t>(tx.weights[m]);
        rr += w * ((p[m] >> 16) & 0xFF);
        gg += w * ((p[m] >> 8) & 0xFF);
        bb += w * (p[m] & 0xFF);
      }
      constexpr int kDrop = kWeightBits - 8;
      constexpr uint32_t kHalfDrop = 1u << (kDrop - 1);
      row[ox * 3] = (rr + kHalfDrop) >> kDrop;
      row[ox * 3 + 1] = (gg + kHalfDrop) >> kDrop;
      row[ox * 3 + 2] = (bb + kHalfDrop) >> kDrop;
    }
  };
  const auto add = [&](uint32_t wy) {
    for (size_t i = 0; i < outW * 3; ++i) acc[i] += wy * row[i];
  };
  const auto finish = [&](size_t oy) {
    constexpr int kShift = kWeightBits + 8;
    constexpr uint32_t kHalf = 1u << (kShift - 1);
    uint32_t* d = dst.Scanline(v.top + static_cast<int>(oy)) + v.left;
    for (size_t ox = 0; ox < outW; ++ox) {
      auto ch = [&](size_t c) { return std::min<uint32_t>((acc[ox * 3 + c] + kHalf) >> kShift, 255u); };
      d[ox] = RgbPixel(ch(0), ch(1), ch(2));
    }
    std::fill(acc.begin(), acc.end(), 0u);
  };
  ShrinkRows(yt, sumRow, add, finish);
}

// Plain sums of the channels of n pixels, as words or as blue, green, red
// bytes (the inner loops of the shrink multiply nothing). With SSE2, 16
// bytes at a time: each channel's bytes masked out and added by psadbw.
#if defined(__SSE2__)
// Masks of 16-byte loads of pixels of `size` bytes: bytes[size - 3][k][c]
// keeps byte i when (k + i) % size == c, i.e. the bytes of channel c when
// the load starts on byte k of a pixel.
struct ChannelMasks {
  alignas(16) uint8_t bytes[2][3][3][16];
  constexpr ChannelMasks() : bytes() {
    for (int size = 3; size <= 4; ++size) {
      for (int k = 0; k < 3; ++k) {
        for (int c = 0; c < 3; ++c) {
          for (int i = 0; i < 16; ++i) bytes[size - 3][k][c][i] = (k + i) % size == c ? 0xFF : 0;
        }
      }
    }
  }
};
constexpr ChannelMasks kChannelMasks;

inline __m128i ChannelMask(int size, int k, int c) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(kChannelMasks.bytes[size - 3][k][c]));
}

inline uint32_t Total(__m128i v) {
  return static_cast<uint32_t>(_mm_cvtsi128_si32(v) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(v, v)));
}

// Channel sums in two 64-bit halves each.
struct Sums {
  __m128i b = _mm_setzero_si128(), g = _mm_setzero_si128(), r = _mm_setzero_si128();
};

// Adds the bytes of v that the masks keep to the channel sums.
inline void AddMasked(__m128i v, const __m128i* masks, Sums& s) {
  const __m128i zero = _mm_setzero_si128();
  s.b = _mm_add_epi64(s.b, _mm_sad_epu8(_mm_and_si128(v, masks[0]), zero));
  s.g = _mm_add_epi64(s.g, _mm_sad_epu8(_mm_and_si128(v, masks[1]), zero));
  s.r = _mm_add_epi64(s.r, _mm_sad_epu8(_mm_and_si128(v, masks[2]), zero));
}
#endif

struct WordPixels {
  const uint32_t* p;
#if defined(__SSE2__)
  __m128i masks[3] = {ChannelMask(4, 0, 0), ChannelMask(4, 0, 1), ChannelMask(4, 0, 2)};
#endif
  void At(int j, uint32_t& r, uint32_t& g, uint32_t& b) const {
    r = (p[j] >> 16) & 0xFF;
    g = (p[j] >> 8) & 0xFF;
    b = p[j] & 0xFF;
  }
  void Sum(int from, int to, uint32_t& r, uint32_t& g, uint32_t& b) const {
    uint32_t rr = 0, gg = 0, bb = 0;
    int j = from;
#if defined(__SSE2__)
    Sums sums;
    for (; j + 4 <= to; j += 4) AddMasked(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j)), masks, sums);
    bb = Total(sums.b);
    gg = Total(sums.g);
    rr = Total(sums.r);
#endif
    for (; j < to; ++j) {
      const uint32_t q = p[j];
      rr += (q >> 16) & 0xFF;
      gg += (q >> 8) & 0xFF;
      bb += q & 0xFF;
    }
    r = rr;
    g = gg;
    b = bb;
  }
};

struct BgrPixels {
  const uint8_t* p;
#if defined(__SSE2__)
  // 16 pixels are three loads; the k-th load starts on byte 16k % 3.
  __m128i masks[3][3] = {{ChannelMask(3, 0, 0), ChannelMask(3, 0, 1), ChannelMask(3, 0, 2)},
                         {ChannelMask(3, 1, 0), ChannelMask(3, 1, 1), ChannelMask(3, 1, 2)},
                         {ChannelMask(3, 2, 0), ChannelMask(3, 2, 1), ChannelMask(3, 2, 2)}};
#endif
  void At(int j, uint32_t& r, uint32_t& g, uint32_t& b) const {
    b = p[3 * j];
    g = p[3 * j + 1];
    r = p[3 * j + 2];
  }
  void Sum(int from, int to, uint32_t& r, uint32_t& g, uint32_t& b) const {
    uint32_t rr = 0, gg = 0, bb = 0;
    const uint8_t* q = p + 3 * from;
    const uint8_t* const end = p + 3 * to;
#if defined(__SSE2__)
    Sums sums;
    for (; end - q >= 48; q += 48) {
      AddMasked(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), masks[0], sums);
      AddMasked(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16)), masks[1], sums);
      AddMasked(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 32)), masks[2], sums);
    }
    bb = Total(sums.b);
    gg = Total(sums.g);
    rr = Total(sums.r);
#endif
    for (; q < end; q += 3) {
      bb += q[0];
      gg += q[1];
      rr += q[2];
    }
    r = rr;
    g = gg;
    b = bb;
  }
};

inline uint32_t PackRounded(float r, float g, float b) {
  auto ch = [](float v) -> unsigned {
    const float c = std::clamp(v + 0.5f, 0.0f, 255.0f);
    return static_cast<unsigned>(c);
  };
  return RgbPixel(ch(r), ch(g), ch(b));
}

}  // namespace

void Bitmap::FillRect(Rect r, Color c) {
  const Rect v = Clip(r, width_, height_);
  if (IsEmpty(v)) return;
  const uint32_t p = ColorToPixel(c);
  uint32_t* first = Scanline(v.top) + v.left;
  std::fill(first, first + (v.right - v.left), p);
  // The other rows copy the first, which runs at memory speed.
  const size_t rowBytes = static_cast<size_t>(v.right - v.left) * sizeof(uint32_t);
  for (int y = v.top + 1; y < v.bottom; ++y) std::memcpy(Scanline(y) + v.left, first, rowBytes);
}

void Bitmap::Draw(int x, int y, const Bitmap& src) {
  if (src.Empty() || Empty()) return;
  const Rect dst{x, y, static_cast<int>(std::min<int64_t>(int64_t{x} + src.width_, width_)),
                 static_cast<int>(std::min<int64_t>(int64_t{y} + src.height_, height_))};
  const Rect v = Clip(dst, width_, height_);
  if (IsEmpty(v)) return;
  if (&src == this) {
    Bitmap copy = src;
    Draw(x, y, copy);
    return;
  }
  for (int dy = v.top; dy < v.bottom; ++dy) {
    const uint32_t* s = src.Scanline(dy - y) + (v.left - x);
    std::copy_n(s, v.right - v.left, Scanline(dy) + v.left);
  }
}

void Bitmap::StretchDraw(Rect r, const Bitmap& src) {
  if (src.Empty() || Empty() || IsEmpty(r)) return;
  const Rect v = Clip(r, width_, height_);
  if (IsEmpty(v)) return;
  if (&src == this) {
    Bitmap copy = src;
    StretchDraw(r, copy);
    return;
  }
  const int64_t dw = int64_t{r.right} - r.left;
  const int64_t dh = int64_t{r.bottom} - r.top;
  const std::vector<Tap> xt = MakeTaps(src.width_, dw, v.left - int64_t{r.left}, v.right - int64_t{r.left});
  const std::vector<Tap> yt = MakeTaps(src.height_, dh, v.top - int64_t{r.top}, v.bottom - int64_t{r.top});
  if (src.width_ >= dw && src.height_ >= dh) {
    ShrinkInto(src, ToInteger(xt), ToInteger(yt), *this, v);
    return;
  }
  const size_t outW = xt.size();
  std::vector<float> acc(outW * 3);
  std::vector<float> row(outW * 3);
  int cachedRow = -1;
  for (size_t oy = 0; oy < yt.size(); ++oy) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    const Tap& ty = yt[oy];
    for (size_t k = 0; k < ty.weights.size(); ++k) {
      const float wy = ty.weights[k];
      if (wy == 0.0f) continue;
      const int sy = ty.first + static_cast<int>(k);
      if (sy != cachedRow) {
        // Horizontal pass of one source row.
        const uint32_t* s = src.Scanline(sy);
        for (size_t ox = 0; ox < outW; ++ox) {
          const Tap& tx = xt[ox];
          float rr = 0, gg = 0, bb = 0;
          for (size_t m = 0; m < tx.weights.size(); ++m) {
            const uint32_t p = s[tx.first + static_cast<int>(m)];
            const float w = tx.weights[m];
            rr += w * static_cast<float>((p >> 16) & 0xFF);
            gg += w * static_cast<float>((p >> 8) & 0xFF);
            bb += w * static_cast<float>(p & 0xFF);
          }
          row[ox * 3] = rr;
          row[ox * 3 + 1] = gg;
          row[ox * 3 + 2] = bb;
        }
        cachedRow = sy;
      }
      for (size_t i = 0; i < outW * 3; ++i) acc[i] += wy * row[i];
    }
    uint32_t* d = Scanline(v.top + static_cast<int>(oy)) + v.left;
    for (size_t ox = 0; ox < outW; ++ox) {
      d[ox] = PackRounded(acc[ox * 3], acc[ox * 3 + 1], acc[ox * 3 + 2]);
    }
  }
}

void Bitmap::CopyRect(Rect dst, const Bitmap& src, Rect srcRect) {
  if (src.Empty() || Empty() || IsEmpty(dst) || IsEmpty(srcRect)) return;
  const int64_t sw = int64_t{srcRect.right} - srcRect.left;
  const int64_t sh = int64_t{srcRect.bottom} - srcRect.top;
  const int64_t dw = int64_t{dst.right} - dst.left;
  const int64_t dh = int64_t{dst.bottom} - dst.top;
  if (sw == dw && sh == dh) {
    // Same size: a plain copy of what lies inside both bitmaps.
    Bitmap copy;
    const Bitmap* from = &src;
    if (&src == this) {
      copy = src;
      from = &copy;
    }
    for (int64_t y = 0; y < dh; ++y) {
      const int64_t sy = srcRect.top + y;
      const int64_t dy = dst.top + y;
      if (sy < 0 || sy >= from->height_ || dy < 0 || dy >= height_) continue;
      int64_t x0 = 0, x1 = dw;
      x0 = std::max({x0, -int64_t{srcRect.left}, -int64_t{dst.left}});
      x1 = std::min({x1, from->width_ - int64_t{srcRect.left}, width_ - int64_t{dst.left}});
      if (x1 <= x0) continue;
      std::copy_n(from->Scanline(static_cast<int>(sy)) + srcRect.left + x0, x1 - x0,
                  Scanline(static_cast<int>(dy)) + dst.left + x0);
    }
    return;
  }
  // Different sizes: scale the part of the source that exists.
  const Rect s = Clip(srcRect, src.width_, src.height_);
  if (IsEmpty(s)) return;
  Bitmap part(s.right - s.left, s.bottom - s.top);
  part.CopyRect(Rect{0, 0, part.width_, part.height_}, src, s);
  StretchDraw(dst, part);
}

void Bitmap::DrawLine(int x0, int y0, int x1, int y1, Color c, int penWidth) {
  if (Empty()) return;
  if (penWidth < 1) penWidth = 1;
  const int before = (penWidth - 1) / 2;
  const int after = penWidth - 1 - before;
  if (y0 == y1) {
    if (x0 == x1) return;
    const int from = x0 < x1 ? x0 : x1 + 1;
    const int to = x0 < x1 ? x1 : x0 + 1;
    FillRect(Rect{from, y0 - before, to, y0 + after + 1}, c);
    return;
  }
  if (x0 == x1) {
    const int from = y0 < y1 ? y0 : y1 + 1;
    const int to = y0 < y1 ? y1 : y0 + 1;
    FillRect(Rect{x0 - before, from, x0 + after + 1, to}, c);
    return;
  }
  // Any other direction: Bresenham, leaving out the end point; a line that
  // misses the canvas is not walked at all.
  if (std::max(x0, x1) + after < 0 || std::min(x0, x1) - before >= width_ ||
      std::max(y0, y1) + after < 0 || std::min(y0, y1) - before >= height_) {
    return;
  }
  int64_t x = x0, y = y0;
  const int64_t dx = std::llabs(int64_t{x1} - x0), dy = -std::llabs(int64_t{y1} - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int64_t err = dx + dy;
  while (!(x == x1 && y == y1)) {
    FillRect(Rect{static_cast<int>(x) - before, static_cast<int>(y) - before,
                  static_cast<int>(x) + after + 1, static_cast<int>(y) + after + 1},
             c);
    const int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// A horizontal tap split into one weight shared by most of its samples
// and the few that differ from it: sum = base x (plain sum) + the
// differences, the same integer as the weighted sum. Every term stays far
// below 2^31: the weights of a tap add up to 2^14.
struct RowShrinker::Plan {
  // Usually the two partly covered ends and the one that took the
  // rounding remainder differ: three slots (delta 0 when unused), the rest
  // in odd.
  struct Tap {
    int first, count;
    int32_t base;
    int sample[3];
    int32_t delta[3];
    uint32_t oddBegin, oddEnd;
  };
  struct Odd {
    int sample;
    int32_t delta;
  };
  Rect v{};
  size_t outW = 0, outH = 0;
  std::vector<Tap> taps;
  std::vector<Odd> odd;
  // The output rows each source row feeds: useAt has srcH + 1 starts.
  std::vector<size_t> useAt;
  std::vector<uint32_t> useRow, useWeight;
  std::vector<uint32_t> row, acc;
};

RowShrinker::RowShrinker(Bitmap& dst, Rect r, int srcW, int srcH) : dst_(&dst) {
  if (srcW <= 0 || srcH <= 0 || dst.Empty() || IsEmpty(r)) return;
  const Rect v = Clip(r, dst.Width(), dst.Height());
  if (IsEmpty(v)) return;
  const int64_t dw = int64_t{r.right} - r.left;
  const int64_t dh = int64_t{r.bottom} - r.top;
  if (srcW < dw || srcH < dh) return;
  applies_ = true;
  plan_ = std::make_unique<Plan>();
  Plan& p = *plan_;
  p.v = v;
  const std::vector<IntTap> xt = ToInteger(MakeTaps(srcW, dw, v.left - int64_t{r.left}, v.right - int64_t{r.left}));
  const std::vector<IntTap> yt = ToInteger(MakeTaps(srcH, dh, v.top - int64_t{r.top}, v.bottom - int64_t{r.top}));
  p.outW = xt.size();
  p.outH = yt.size();
  for (const IntTap& t : xt) {
    const int n = static_cast<int>(t.weights.size());
    const int32_t base = t.weights[static_cast<size_t>(n / 2)];
    Plan::Tap tap{t.first, n, base, {t.first, t.first, t.first}, {0, 0, 0}, static_cast<uint32_t>(p.odd.size()), 0};
    int slots = 0;
    for (int m = 0; m < n; ++m) {
      const int32_t w = t.weights[static_cast<size_t>(m)];
      if (w == base) continue;
      if (slots < 3) {
        tap.sample[slots] = t.first + m;
        tap.delta[slots++] = w - base;
      } else {
        p.odd.push_back({t.first + m, w - base});
      }
    }
    tap.oddEnd = static_cast<uint32_t>(p.odd.size());
    p.taps.push_back(tap);
  }
  p.useAt.assign(static_cast<size_t>(srcH) + 1, 0);
  for (const IntTap& t : yt) {
    for (size_t k = 0; k < t.weights.size(); ++k) {
      if (t.weights[k] != 0) ++p.useAt[static_cast<size_t>(t.first) + k + 1];
    }
  }
  for (size_t y = 0; y < static_cast<size_t>(srcH); ++y) p.useAt[y + 1] += p.useAt[y];
  p.useRow.resize(p.useAt.back());
  p.useWeight.resize(p.useAt.back());
  std::vector<size_t> next(p.useAt.begin(), p.useAt.end() - 1);
  for (size_t oy = 0; oy < yt.size(); ++oy) {
    const IntTap& t = yt[oy];
    for (size_t k = 0; k < t.weights.size(); ++k) {
      if (t.weights[k] == 0) continue;
      const size_t at = next[static_cast<size_t>(t.first) + k]++;
      p.useRow[at] = static_cast<uint32_t>(oy);
      p.useWeight[at] = static_cast<uint32_t>(t.weights[k]);
    }
  }
  p.row.resize(p.outW * 3);
  p.acc.assign(p.outW * p.outH * 3, 0u);
}

RowShrinker::~RowShrinker() = default;

bool RowShrinker::Wants(int y) const {
  if (!applies_ || y < 0 || static_cast<size_t>(y) + 1 >= plan_->useAt.size()) return false;
  return plan_->useAt[static_cast<size_t>(y) + 1] > plan_->useAt[static_cast<size_t>(y)];
}

template <class Pixels>
void RowShrinker::Add(int y, const Pixels& px) {
  if (!Wants(y)) return;
  Plan& p = *plan_;
  // The horizontal pass of ShrinkInto, with 8 bits below the unit.
  constexpr int kDrop = kWeightBits - 8;
  constexpr int32_t kHalfDrop = 1 << (kDrop - 1);
  uint32_t* out = p.row.data();
  for (const Plan::Tap& t : p.taps) {
    uint32_t r, g, b;
    px.Sum(t.first, t.first + t.count, r, g, b);
    int32_t rr = t.base * static_cast<int32_t>(r), gg = t.base * static_cast<int32_t>(g),
            bb = t.base * static_cast<int32_t>(b);
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
      px.At(t.sample[k], r, g, b);
      rr += t.delta[k] * static_cast<int32_t>(r);
      gg += t.delta[k] * static_cast<int32_t>(g);
      bb += t.delta[k] * static_cast<int32_t>(b);
    }
    for (uint32_t i = t.oddBegin; i < t.oddEnd; ++i) {
      const Plan::Odd& o = p.odd[i];
      px.At(o.sample, r, g, b);
      rr += o.delta * static_cast<int32_t>(r);
      gg += o.delta * static_cast<int32_t>(g);
      bb += o.delta * static_cast<int32_t>(b);
    }
    out[0] = static_cast<uint32_t>(rr + kHalfDrop) >> kDrop;
    out[1] = static_cast<uint32_t>(gg + kHalfDrop) >> kDrop;
    out[2] = static_cast<uint32_t>(bb + kHalfDrop) >> kDrop;
    out += 3;
  }
  const size_t n = p.outW * 3;
  for (size_t u = p.useAt[static_cast<size_t>(y)]; u < p.useAt[static_cast<size_t>(y) + 1]; ++u) {
    uint32_t* acc = p.acc.data() + p.useRow[u] * n;
    const uint32_t wy = p.useWeight[u];
    for (size_t i = 0; i < n; ++i) acc[i] += wy * p.row[i];
  }
}

void RowShrinker::AddRow(int y, const uint32_t* pixels) { Add(y, WordPixels{pixels}); }

void RowShrinker::AddBgrRow(int y, const uint8_t* bgr) { Add(y, BgrPixels{bgr}); }

void RowShrinker::Finish() {
  if (!applies_) return;
  const Plan& p = *plan_;
  constexpr int kShift = kWeightBits + 8;
  constexpr uint32_t kHalf = 1u << (kShift - 1);
  for (size_t oy = 0; oy < p.outH; ++oy) {
    const uint32_t* acc = p.acc.data() + oy * p.outW * 3;
    uint32_t* d = dst_->Scanline(p.v.top + static_cast<int>(oy)) + p.v.left;
    for (size_t ox = 0; ox < p.outW; ++ox) {
      auto ch = [&](size_t c) { return std::min<uint32_t>((acc[ox * 3 + c] + kHalf) >> kShift, 255u); };
      d[ox] = RgbPixel(ch(0), ch(1), ch(2));
    }
  }
}

Color Bitmap::PixelColor(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return PixelToColor(Scanline(y)[x]);
}

void Bitmap::SetPixelColor(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Scanline(y)[x] = ColorToPixel(c);
}

void Bitmap::Swap(Bitmap& other) noexcept {
  std::swap(width_, other.width_);
  std::swap(height_, other.height_);
  std::swap(format_, other.format_);
  pixels_.swap(other.pixels_);
}

}  // namespace graphics
