#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

TEST(TextTest, DisplayColumns) {
  const std::pair<std::string, int> cases[] = {
      {"", 0},
      {"a.jpg", 5},
      {"写真.jpg", 8},            // two wide characters
      {"ｱｲｳ.jpg", 7},             // half-width katakana are narrow
      {"ＡＢ", 4},                // fullwidth letters
      {"\xE3\x80\x80", 2},        // ideographic space
      {"caf\xC3\xA9", 4},         // é
      {"\xF0\x9F\x98\x80", 2},    // emoji
      {"\xF0\xA0\x80\x80", 2},    // CJK extension B
      {"a\xFF" "b", 3},           // invalid byte
      {"\xE5\x86", 2},            // truncated sequence: two bytes
      {"\xC0\xAF", 2},            // overlong form
      {"\xED\xA0\x80", 3},        // surrogate
  };
  for (const auto& [text, columns] : cases) EXPECT_EQ(DisplayColumns(text), columns) << text;
}

TEST(TextTest, PadAndCut) {
  struct Case {
    std::string text;
    int columns;
    std::string padded, cut;
  };
  const Case cases[] = {
      {"abc", 5, "abc  ", "abc"},
      {"abcdef", 3, "abcdef", "abc"},
      {"写真.jpg", 10, "写真.jpg  ", "写真.jpg"},
      {"写真.jpg", 3, "写真.jpg", "写"},  // never half of 真
      {"写真.jpg", 4, "写真.jpg", "写真"},
      {"写真", 1, "写真", ""},
      {"a\xFF" "b", 2, "a\xFF" "b", "a\xFF"},
      {"", 2, "  ", ""},
      {"abc", 0, "abc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + std::to_string(c.columns));
    EXPECT_EQ(PadToColumns(c.text, c.columns), c.padded);
    EXPECT_EQ(CutToColumns(c.text, c.columns), c.cut);
  }
  // Padded names end in the same column, wide characters or not.
  EXPECT_EQ(DisplayColumns(PadToColumns("写真.jpg", 25)), DisplayColumns(PadToColumns("photo.jpg", 25)));
}

TEST(TextTest, AsciiCaseOnlyTouchesAsciiLetters) {
  EXPECT_EQ(AsciiLower("Photo.JPG"), "photo.jpg");
  EXPECT_EQ(AsciiUpper("photo.jpg"), "PHOTO.JPG");
  EXPECT_EQ(AsciiLower("\xC3\x84" "B"), "\xC3\x84" "b");    // Ä stays
  EXPECT_EQ(AsciiUpper("ａb\xE5\x86\x99"), "ａB\xE5\x86\x99");  // fullwidth a stays
  EXPECT_EQ(AsciiLower(std::string("A\0B", 3)), std::string("a\0b", 3));
}

TEST(TextTest, CompareBytesIsUnsignedWithPrefixFirst) {
  struct Case {
    std::string a, b;
    int sign;
  };
  const Case cases[] = {
      {"C.jpg", "a.bmp", -1}, {"a.bmp", "b.JPG", -1}, {"a.jpg", "a1.jpg", -1}, {"a", "a.jpg", -1},
      {"abc", "abc", 0},      {"", "", 0},             {"\xE5\x86\x99", "z", 1}, {"b", "a", 1},
      {"a.jpg", "a", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " vs " + c.b);
    const int r = CompareBytes(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
}

}  // namespace

namespace {

TEST(TextTest, BytesSurviveTheTripThroughUtf16) {
  std::vector<std::string> cases = {
      "",
      "a.jpg",
      "写真.jpg",
      "bad\xff.jpg",
      "\xf0\x9f\x98\x80",       // a pair of surrogates
      "\xf0\x90\x82\x80",       // U+10080: its low half lies in the escape range
      "\xed\xb2\x80",           // an encoded surrogate is three bad bytes
      "\xc0\xaf",               // overlong
      "\xe5\x86",               // truncated
      "\xf4\x90\x80\x80",       // above U+10FFFF
      "\x83\x5c\x82\xa0",       // Shift-JIS
      "cr\rlf\n\0nul",
  };
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  cases.push_back(all);
  uint32_t seed = 12345;
  for (int n = 0; n < 200; ++n) {
    std::string random;
    for (int i = 0; i < 40; ++i) {
      seed = seed * 1103515245 + 12345;
      random += static_cast<char>(seed >> 16);
    }
    cases.push_back(random);
  }
  for (const std::string& bytes : cases) {
    EXPECT_EQ(Utf16ToBytes(BytesToUtf16(bytes)), bytes) << testing::PrintToString(bytes);
  }
}

TEST(TextTest, ValidTextIsPlainUtf16AndBadBytesAreLoneSurrogates) {
  EXPECT_EQ(BytesToUtf16("a\xe5\x86\x99"), u"a写");
  EXPECT_EQ(BytesToUtf16("\xf0\x9f\x98\x80"), u"\U0001F600");
  EXPECT_EQ(BytesToUtf16("bad\xff.jpg"), (std::u16string{u'b', u'a', u'd', 0xDCFF, u'.', u'j', u'p', u'g'}));
  EXPECT_EQ(BytesToUtf16("\xe5\x86."), (std::u16string{0xDCE5, 0xDC86, u'.'}));
  // Only the escapes turn back into bytes; another lone surrogate cannot.
  EXPECT_EQ(Utf16ToBytes(std::u16string{0xD800, u'x', 0xDC20}), "\xef\xbf\xbdx\xef\xbf\xbd");
  EXPECT_EQ(Utf16ToBytes(u"\u00e9\u30a2"), "\xc3\xa9\xe3\x82\xa2");
}

}  // namespace
