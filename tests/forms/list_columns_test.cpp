// The file list's size column lines up for ASCII, Japanese and mixed names:
// measured on the fixed-pitch fall-back font and on the painted lines.
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <fstream>

#include "browser/file_list.h"
#include "support/windows_fixture.h"
#include "ui/scale.h"

namespace {

// Screen densities relative to the 120-dpi design: 96, 120 and 144 dpi.
const double kFactors[] = {0.8, 1.0, 1.2};

// The scale factor comes from the test parameter. It is set before the base SetUp, so the windows
// built there are laid out at that density, and it is reset to 0 only after the base TearDown.
class ListColumns : public testsupport::WindowsTest, public ::testing::WithParamInterface<double> {
 protected:
  void SetUp() override {
    ui::SetScaleFactorForTesting(GetParam());
    testsupport::WindowsTest::SetUp();
  }
  void TearDown() override {
    testsupport::WindowsTest::TearDown();
    ui::SetScaleFactorForTesting(0);
  }
};

// Asking for "Terminal" at size 18 must resolve to IPAGothic. One cell is the width of 'a': narrow
// glyphs, half-width katakana included, take one cell, and full-width glyphs take exactly two. The
// list's size column lines up only because of this.
TEST_P(ListColumns, TerminalFallsBackToIpaGothicWhoseWideCharactersAreTwoCells) {
  const QFont font = ui::MakeFont("Terminal", 18);
  EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAGothic"));
  const QFontMetricsF fm(font);
  const qreal cell = fm.horizontalAdvance(QLatin1Char('a'));
  // If the cell were zero, every width comparison below would pass trivially.
  ASSERT_GT(cell, 0);
  for (const char* narrow : {"0", "9", ",", ".", " ", "W", "i", "_", "ｶ", "ﾟ"}) {
    EXPECT_EQ(fm.horizontalAdvance(QString::fromUtf8(narrow)), cell) << narrow;
  }
  for (const char* wide : {"写", "真", "１", "ｆ", "の", "ア", "ー", "－", "　", "（", "年"}) {
    EXPECT_EQ(fm.horizontalAdvance(QString::fromUtf8(wide)), 2 * cell) << wide;
  }
}

// The last painted column of a row, or -1 when the row is blank.
int LastInkColumn(const QImage& image, const QRect& row, QRgb background) {
  // Columns are scanned from right to left, so the first pixel that differs from the background is
  // the rightmost ink in the row.
  for (int x = row.right(); x >= row.left(); --x) {
    for (int y = row.top(); y <= row.bottom(); ++y) {
      if (image.pixel(x, y) != background) return x;
    }
  }
  return -1;
}

// All files hold 123456 bytes, so every line ends in the same size text. With names padded to a
// common column count, every row's ink must stop at the same pixel.
TEST_P(ListColumns, SizeTextOfEveryLineEndsAtTheSamePixel) {
  // Equal sizes give equal size texts, so aligned columns end at one pixel.
  const std::vector<std::string> names = {
      "a.jpg",
      "abcdefghijklmnopqrstu.jpg",     // 25 columns
      "写真１.jpg",
      "夏の海と花火大会写真.jpg",      // 24 columns
      "ファイル名の長い写真x.jpg",     // 25 columns
      "mixed名前_2024年.jpg",
      "ｶﾀｶﾅ名.jpg",
      "ＡＢＣ abc（１）.jpg",
  };
  for (const std::string& name : names) {
    std::ofstream(dir.path() + "/" + name) << std::string(123456, 'x');
  }
  Browse(dir.path(), "jpg");
  ui::TListBox* list = Form1->ListBox1;
  ASSERT_EQ(list->Count(), static_cast<int>(names.size()));
  // Clearing the selection and the current row removes any highlight, which would otherwise paint
  // the row's full width and be taken for ink.
  list->clearSelection();
  list->setCurrentRow(-1, QItemSelectionModel::Clear);
  list->resize(list->width() * 2, list->height());
  Form1->show();
  QImage image = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const qreal dpr = image.devicePixelRatio();
  // The bottom-right pixel is taken as the background. This holds only while the rows do not reach
  // that corner.
  const QRgb background = image.pixel(image.width() - 1, image.height() - 1);

  int first = -1;
  for (int i = 0; i < list->Count(); ++i) {
    SCOPED_TRACE(list->Line(i));
    const QRect logical = list->visualItemRect(list->item(i));
    // visualItemRect is in logical pixels and the grab is in device pixels, so each edge is scaled
    // by dpr. QRect's right() is left+width-1, hence the +1 before scaling and the -1 after. At
    // dpr 1.2, logical rows 0..19 become device rows 0..23.
    const QRect row(QPoint(static_cast<int>(logical.left() * dpr), static_cast<int>(logical.top() * dpr)),
                    QPoint(static_cast<int>((logical.right() + 1) * dpr) - 1,
                           static_cast<int>((logical.bottom() + 1) * dpr) - 1));
    const int last = LastInkColumn(image, row.intersected(image.rect()), background);
    // A blank row returns -1. Ink only at column 0 also fails, because a size text cannot end
    // there.
    ASSERT_GT(last, 0);
    if (first < 0) first = last;
    EXPECT_EQ(last, first);
  }
  Form1->hide();
}

// The files hold 3340, 120138, 7, 99 and 1000 bytes, so the size texts differ in length. Each
// length comes from the expected text with its commas removed.
TEST_P(ListColumns, SizeTextBeginsAtTheSamePixelInTheListFont) {
  // The text engine's own measure, with size texts of differing lengths.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"写真１.jpg", "3,340"}, {"abc.jpg", "120,138"}, {"mixed名前_2024年.jpg", "7"},
      {"ファイル名の長い写真x.jpg", "99"}, {"ｶﾀｶﾅ名.jpg", "1,000"}};
  std::vector<QString> sizeTexts;
  for (const auto& [name, sizeText] : files) {
    std::string digits = sizeText;
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    std::ofstream(dir.path() + "/" + name) << std::string(std::stoul(digits), 'x');
  }
  Browse(dir.path(), "jpg");
  ui::TListBox* list = Form1->ListBox1;
  ASSERT_EQ(list->Count(), static_cast<int>(files.size()));
  const QFontMetricsF fm(list->font());
  qreal first = -1;
  for (int i = 0; i < list->Count(); ++i) {
    const QString line = list->item(i)->text();
    SCOPED_TRACE(line.toStdString());
    // The list order need not match the vector, so each line is paired with its file by name
    // prefix.
    const auto it = std::find_if(files.begin(), files.end(), [&](const auto& f) {
      return line.startsWith(QString::fromUtf8(f.first.c_str()));
    });
    ASSERT_NE(it, files.end());
    const QString sizeText = QString::fromUtf8(it->second.c_str());
    ASSERT_TRUE(line.endsWith(QLatin1Char(' ') + sizeText));
    // This measures everything before the size text: the name padded to its column, plus one
    // blank.
    const qreal x = fm.horizontalAdvance(line.left(line.size() - sizeText.size()));
    if (first < 0) first = x;
    EXPECT_EQ(x, first);
    // 25 columns of name and one blank, every cell as wide as a blank.
    EXPECT_EQ(x, 26 * fm.horizontalAdvance(QLatin1Char(' ')));
  }
}

// Every ListColumns test runs once at each factor in kFactors.
INSTANTIATE_TEST_SUITE_P(Densities, ListColumns, ::testing::ValuesIn(kFactors));

}  // namespace
