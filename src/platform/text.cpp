/*
 * Measures and trims UTF-8 text by display columns, and converts between file-system bytes and
 * UTF-16. Width goes through DecodeAt, which takes one strict UTF-8 sequence, and IsWide, a binary
 * search over the sorted table of wide ranges. StepAt treats a byte that starts no valid sequence
 * as one column on its own, so DisplayColumns and CutToColumns always advance. The UTF-16 pair
 * repeats the strict decoding in ValidSequence and carries each invalid byte as a lone surrogate
 * at kEscapeBase plus its value, which Utf16ToBytes restores byte for byte.
 */
#include "platform/text.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

// Inclusive bounds; kWide must stay sorted by first and free of overlaps for IsWide's search.
struct Range {
  uint32_t first, last;
};

// East Asian Width W and F (Unicode 14), with the unassigned code points of
// the CJK blocks, which default to W.
constexpr Range kWide[] = {
    {0x1100, 0x115F}, {0x231A, 0x231B}, {0x2329, 0x232A}, {0x23E9, 0x23EC},
    {0x23F0, 0x23F0}, {0x23F3, 0x23F3}, {0x25FD, 0x25FE}, {0x2614, 0x2615},
    {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1},
    {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26CE, 0x26CE},
    {0x26D4, 0x26D4}, {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5},
    {0x26FA, 0x26FA}, {0x26FD, 0x26FD}, {0x2705, 0x2705}, {0x270A, 0x270B},
    {0x2728, 0x2728}, {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755},
    {0x2757, 0x2757}, {0x2795, 0x2797}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55}, {0x2E80, 0x2E99},
    {0x2E9B, 0x2EF3}, {0x2F00, 0x2FD5}, {0x2FF0, 0x2FFB}, {0x3000, 0x303E},
    {0x3041, 0x3096}, {0x3099, 0x30FF}, {0x3105, 0x312F}, {0x3131, 0x318E},
    {0x3190, 0x31E3}, {0x31F0, 0x321E}, {0x3220, 0x3247}, {0x3250, 0x4DBF},
    {0x4E00, 0xA48C}, {0xA490, 0xA4C6}, {0xA960, 0xA97C}, {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF}, {0xFE10, 0xFE19}, {0xFE30, 0xFE52}, {0xFE54, 0xFE66},
    {0xFE68, 0xFE6B}, {0xFF01, 0xFF60}, {0xFFE0, 0xFFE6}, {0x16FE0, 0x16FE4},
    {0x16FF0, 0x16FF1}, {0x17000, 0x187F7}, {0x18800, 0x18CD5},
    {0x18D00, 0x18D08}, {0x1AFF0, 0x1AFF3}, {0x1AFF5, 0x1AFFB},
    {0x1AFFD, 0x1AFFE}, {0x1B000, 0x1B122}, {0x1B150, 0x1B152},
    {0x1B164, 0x1B167}, {0x1B170, 0x1B2FB}, {0x1F004, 0x1F004},
    {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A},
    {0x1F200, 0x1F202}, {0x1F210, 0x1F23B}, {0x1F240, 0x1F248},
    {0x1F250, 0x1F251}, {0x1F260, 0x1F265}, {0x1F300, 0x1F320},
    {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393},
    {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0},
    {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440},
    {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E},
    {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596},
    {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5},
    {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7},
    {0x1F6DD, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC},
    {0x1F7E0, 0x1F7EB}, {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A},
    {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FA74},
    {0x1FA78, 0x1FA7C}, {0x1FA80, 0x1FA86}, {0x1FA90, 0x1FAAC},
    {0x1FAB0, 0x1FABA}, {0x1FAC0, 0x1FAC5}, {0x1FAD0, 0x1FAD9},
    {0x1FAE0, 0x1FAE7}, {0x1FAF0, 0x1FAF6}, {0x20000, 0x2FFFD},
    {0x30000, 0x3FFFD},
};

bool IsWide(uint32_t cp) {
  const Range* end = std::end(kWide);
  // upper_bound finds the first range starting above cp, so the range before it is the only one
  // that can hold cp. For cp 0x2615, the first range above starts at 0x2648, the one before is
  // {0x2614, 0x2615}, and 0x2615 <= 0x2615 gives true.
  const Range* it = std::upper_bound(std::begin(kWide), end, cp,
                                     [](uint32_t v, const Range& r) { return v < r.first; });
  // cp lies below the first range's start, which includes all of ASCII.
  if (it == std::begin(kWide)) return false;
  --it;
  return cp <= it->last;
}

// Length of the well-formed UTF-8 sequence at s[pos], with its code point;
// 0 when the byte there does not start one.
size_t DecodeAt(std::string_view s, size_t pos, uint32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  size_t len;
  uint32_t min;
  // 0xC0 and 0xC1 fall to the else branch, since they can only start overlong two-byte forms.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1Fu;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0Fu;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07u;
    min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of s is invalid rather than read past the end.
  if (s.size() - pos < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0u) != 0x80u) return 0;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  // min rejects overlong forms: E0 80 80 decodes to 0, below 0x800. ED A0 80 decodes to 0xD800, a
  // surrogate, and is refused as well.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Bytes and display columns of the character (or lone invalid byte) at pos.
size_t StepAt(std::string_view s, size_t pos, int& columns) {
  uint32_t cp = 0;
  const size_t len = DecodeAt(s, pos, cp);
  // Each invalid byte is skipped alone and counts one column, so a bad sequence costs as many
  // columns as it has bytes.
  if (len == 0) {
    columns = 1;
    return 1;
  }
  columns = IsWide(cp) ? 2 : 1;
  return len;
}

}  // namespace

int DisplayColumns(std::string_view utf8) {
  int total = 0;
  size_t pos = 0;
  while (pos < utf8.size()) {
    int w = 0;
    pos += StepAt(utf8, pos, w);
    total += w;
  }
  return total;
}

std::string PadToColumns(const std::string& s, int columns) {
  const int have = DisplayColumns(s);
  if (have >= columns) return s;
  return s + std::string(static_cast<size_t>(columns - have), ' ');
}

std::string CutToColumns(const std::string& s, int columns) {
  int used = 0;
  size_t pos = 0;
  while (pos < s.size()) {
    int w = 0;
    const size_t len = StepAt(s, pos, w);
    // Stops before a character that would overshoot. With columns 3 and two wide characters of
    // three bytes each, the first fits at 2, the second would make 4, so 3 bytes are kept.
    if (used + w > columns) break;
    used += w;
    pos += len;
  }
  // A zero or negative columns yields an empty string.
  return s.substr(0, pos);
}

std::string AsciiLower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::string AsciiUpper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

int CompareBytes(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    // The bytes are compared as unsigned, so 0x80 and above sort after ASCII even where char is
    // signed.
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // The strings are equal up to the shorter length, so the shorter is a prefix and sorts first,
  // e.g. "ab" before "abc".
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace platform

namespace platform {

namespace {

// An invalid byte b maps to kEscapeBase + b; only bytes 0x80..0xFF can be invalid, so escapes fall
// in U+DC80..U+DCFF.
constexpr char16_t kEscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence at the start of s (strict: no overlong
// forms, no surrogates, nothing above U+10FFFF), 0 when there is none.
size_t ValidSequence(std::string_view s, uint32_t& cp) {
  const auto b = [&s](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t len;
  uint32_t min;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2, min = 0x80, cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3, min = 0x800, cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4, min = 0x10000, cp = c & 0x07;
  } else {
    return 0;
  }
  // Here s starts at the sequence itself, so its size is the number of bytes left.
  if (s.size() < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Surrogates never reach this function from Utf16ToBytes, because they become U+FFFD first.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::u16string BytesToUtf16(std::string_view bytes) {
  std::u16string out;
  // Each byte gives at most one UTF-16 unit, so the input size bounds the output.
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    uint32_t cp = 0;
    size_t len = ValidSequence(bytes, cp);
    if (len == 0) {
      out += static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[0]));
      len = 1;
    } else if (cp >= 0x10000) {
      // Above the BMP, a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving a high unit of
      // 0xD83D and a low unit of 0xDE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    bytes.remove_prefix(len);
  }
  return out;
}

std::string Utf16ToBytes(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    // A proper pair is checked first, so a low surrogate in the escape range that follows a high
    // one belongs to the pair and is not taken as a byte.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((static_cast<uint32_t>(u - 0xD800) << 10) | (text[i + 1] - 0xDC00)));
      ++i;
    } else if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF) {
      // Only U+DC80..U+DCFF restore bytes; a unit that would stand for 0x00..0x7F, a byte that is
      // always valid, falls through to U+FFFD.
      out += static_cast<char>(u - kEscapeBase);
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

}  // namespace platform
