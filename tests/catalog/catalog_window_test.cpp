// The catalog window over real folders: building, stopping, selecting,
// describing, and the commands that only hand over to other windows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QImage>
#include <QMenuBar>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <sstream>

#include "app/startup.h"
#include "app/tovra1.h"
#include "catalog/builder.h"
#include "catalog/catlog1.h"
#include "catalog/read_ahead.h"
#include "catalog/selection.h"
#include "forms/catlog.h"
#include "forms/form1.h"
#include "forms/form4.h"
#include "forms/form8.h"
#include "graphics/bmp_codec.h"
#include "graphics/jpeg_codec.h"
#include "support/exif_fixture.h"
#include "support/special_files.h"
#include "support/windows_fixture.h"

namespace {

// Colours keep red in the low byte: a.bmp filled with 0xFF0000 reads back as blue in the Qt grab,
// and kRed is 0x0000FF.
constexpr graphics::Color kSilver = 0xC0C0C0;
constexpr graphics::Color kWhite = 0xFFFFFF;
constexpr graphics::Color kRed = 0x0000FF;

class CatalogTest : public testsupport::WindowsTest {
 protected:
  // Each test starts with only the built-in BMP and JPG formats, no load hooks and no pending
  // cancel.
  void SetUp() override {
    WindowsTest::SetUp();
    FormatTable[0] = {".BMP", ""};
    FormatTable[1] = {".JPG", ""};
    PictureLoadHook = nullptr;
    ThumbnailLoaderSeam = nullptr;
    CancelRequest = 0;
    // A viewer named on the command line keeps the main window's activation
    // (after each modal showing) away from the drives, and starts nothing.
    CommandLineText = "/nonexistent/viewer";
    ViewerPath = CommandLineText;
  }
  void TearDown() override {
    PictureLoadHook = nullptr;
    ThumbnailLoaderSeam = nullptr;
    CommandLineText.clear();
    WindowsTest::TearDown();
  }

  void WriteBmp(const std::string& name, int w, int h, graphics::Color c) {
    graphics::Bitmap b(w, h);
    b.FillRect({0, 0, w, h}, c);
    graphics::SaveBmpFile(dir / name, b);
  }

  // Opens the catalog; whileOpen runs once the build has ended, the window
  // still showing.
  void Open(const std::function<void()>& whileOpen = {}) {
    // The answer is queued for the next modal showing, which is the catalog's own.
    script.modalAnswers.push_back([whileOpen](ui::TForm&) {
      if (whileOpen) whileOpen();
    });
    catlog_f->ShowModal();
  }

  graphics::Color CanvasAt(int x, int y) const { return catlog_f->Canvas.PixelColor(x, y); }

  // Counts the pictures the builder starts to load.
  int CountLoads() {
    // The counter is shared, so the hook keeps it alive while Loads reads it; each call starts a
    // fresh count from 0.
    auto n = std::make_shared<int>(0);
    loads_ = n;
    PictureLoadHook = [n](const std::string&) { ++*n; };
    return 0;
  }
  int Loads() const { return loads_ ? *loads_ : 0; }

  std::shared_ptr<int> loads_;
};

TEST_F(CatalogTest, BuildDrawsEveryCellAtTheRightPlace) {
  WriteBmp("a.bmp", 50, 40, 0xFF0000);
  WriteBmp("b.bmp", 3, 1, 0x00FF00);
  WriteBmp("c.bmp", 400, 300, 0x0000FF);
  WriteBmp("d.bmp", 200, 200, 0x808000);
  Browse(dir.path(), "bmp");
  ASSERT_EQ(ImageFileCount, 4);
  Open([&] {
    EXPECT_EQ(CatalogBusy, 0);
    EXPECT_EQ(BuiltCount, 4);
    EXPECT_EQ(catlog_f->Caption(), "一覧表示");
    EXPECT_EQ(catlog_f->StatusText(), "");
  });
  // Small mode: 106-pixel cells every 110 pixels in eight columns, so four pictures fill one row.
  EXPECT_EQ(CellPitch, 110);
  EXPECT_EQ(ColumnCount, 8);
  EXPECT_EQ(catlog_f->Canvas.Height(), 110);
  // Wider than eight pitches: the canvas has a strip right of the last column.
  EXPECT_GT(catlog_f->Canvas.Width(), 880);
  EXPECT_EQ(catlog_f->Image1->width(), catlog_f->Canvas.Width());
  EXPECT_EQ(catlog_f->Image1->height(), 110);
  EXPECT_EQ(catlog_f->ImList.Count(), 4);
  EXPECT_EQ(catlog_f->ImList.Width(), 106);

  // Each picture is scaled to about 100 pixels on its long side and centred in a silver 106-pixel
  // square; inside is exclusive at right and bottom, as the loop below reads it.
  const struct {
    int k;
    graphics::Color c;
    graphics::Rect inside;
    int w, h;
  } cells[] = {{0, 0xFF0000, {5, 15, 104, 94}, 50, 40},
               {1, 0x00FF00, {5, 38, 103, 70}, 3, 1},
               {2, 0x0000FF, {5, 17, 104, 91}, 400, 300},
               {3, 0x808000, {5, 5, 104, 104}, 200, 200}};
  for (const auto& c : cells) {
    SCOPED_TRACE(c.k);
    const CatalogEntry& e = CatalogTable[static_cast<size_t>(c.k)];
    EXPECT_EQ(e.Path, dir / ImageFileList[static_cast<size_t>(c.k)].FileName);
    EXPECT_EQ(e.Width, c.w);
    EXPECT_EQ(e.Height, c.h);
    EXPECT_EQ(e.ImageIndex, c.k);
    // Each entry keeps the file's path, its pixel size, its ImList index and its size from the
    // list.
    EXPECT_EQ(e.Size, ImageFileList[static_cast<size_t>(c.k)].FileSize);
    const int x0 = c.k * 110;
    int wrong = 0;
    for (int y = 0; y < 110; ++y) {
      for (int x = 0; x < 110; ++x) {
        graphics::Color want = kWhite;
        // The 4-pixel gutter right of and below each 106-pixel cell stays white; inside the cell
        // but outside the picture is silver.
        if (x < 106 && y < 106) {
          const bool in = x >= c.inside.left && x < c.inside.right && y >= c.inside.top &&
                          y < c.inside.bottom;
          want = in ? c.c : kSilver;
        }
        if (CanvasAt(x0 + x, y) != want) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  // The rest of the row stays white.
  EXPECT_EQ(CanvasAt(4 * 110 + 50, 50), kWhite);
  // What Image1 paints is the canvas.
  const QImage shown = catlog_f->Image1->grab(QRect(0, 0, 220, 110)).toImage();
  EXPECT_EQ(shown.pixel(50, 50), qRgb(0, 0, 255));
  EXPECT_EQ(shown.pixel(50, 10), qRgb(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(shown.pixel(108, 50), qRgb(255, 255, 255));
  EXPECT_EQ(shown.pixel(160, 50), qRgb(0, 255, 0));
}

TEST_F(CatalogTest, LargeModeOverrunIsCutAtTheCell) {
  Form1->RadioButton2->setChecked(true);
  WriteBmp("wide.bmp", 340, 170, 0x0000FF);
  Browse(dir.path(), "bmp");
  Open();
  // Large mode: 170-pixel cells every 175 pixels, five columns.
  EXPECT_EQ(CellPitch, 175);
  EXPECT_EQ(CellSize, 170);
  EXPECT_EQ(ColumnCount, 5);
  EXPECT_EQ(catlog_f->Canvas.Height(), 175);
  // The 340 x 170 picture is cut at the cell edge; column 170 is already the white gutter.
  EXPECT_EQ(CanvasAt(169, 60), 0x0000FFu);
  EXPECT_EQ(CanvasAt(170, 60), kWhite);
  // Rows 46 and 131 are silver, so the scaled picture spans rows 47 to 130.
  EXPECT_EQ(CanvasAt(100, 46), kSilver);
  EXPECT_EQ(CanvasAt(100, 130), 0x0000FFu);
  EXPECT_EQ(CanvasAt(100, 131), kSilver);
}

TEST_F(CatalogTest, JpegThumbnailKeepsThePicturesOwnSize) {
  graphics::Bitmap photo(1600, 1200);
  photo.FillRect({0, 0, 1600, 1200}, 0x3060C0);
  graphics::SaveJpegFile(dir / "photo.jpg", photo, 90);
  Browse(dir.path(), "jpg");
  Open();
  EXPECT_EQ(CatalogTable[0].Width, 1600);
  EXPECT_EQ(CatalogTable[0].Height, 1200);
  // 0.0625 scale: 100 x 75, drawn into (5, 17, 104, 91).
  const graphics::Color c = CanvasAt(50, 50);
  // JPEG is lossy, so each channel may be 4 off the written 0x3060C0, red in the low byte.
  EXPECT_NEAR(static_cast<int>(c & 0xFF), 0xC0, 4);
  EXPECT_NEAR(static_cast<int>((c >> 8) & 0xFF), 0x60, 4);
  EXPECT_NEAR(static_cast<int>((c >> 16) & 0xFF), 0x30, 4);
  EXPECT_EQ(CanvasAt(50, 16), kSilver);
  EXPECT_EQ(CanvasAt(50, 91), kSilver);
  EXPECT_EQ(CanvasAt(104, 50), kSilver);
}

TEST_F(CatalogTest, TaggedPhotosStandUprightInCellsSizesAndHints) {
  using testsupport::ByteOrder;
  using testsupport::ExifDamage;
  // Eight orientations of one upright 64 x 32 picture, then three photos
  // stored turned for orientation 6 whose Exif block cannot be trusted:
  // those are shown as stored, 32 x 64.
  struct File {
    std::string name;
    std::vector<uint8_t> bytes;
    int w, h;
    const char* layout;
  };
  std::vector<File> files;
  for (int o = 1; o <= 8; ++o) {
    // Odd orientations use Motorola order and even ones Intel, so both byte orders are covered.
    const ByteOrder order = o % 2 ? ByteOrder::Motorola : ByteOrder::Intel;
    files.push_back(
        {"o" + std::to_string(o) + ".jpg", testsupport::TaggedJpeg(64, 32, o, order), 64, 32, "RGBY"});
  }
  const struct {
    const char* name;
    ByteOrder order;
    ExifDamage damage;
  } lying[] = {{"x1.jpg", ByteOrder::Intel, ExifDamage::Truncated},
               {"x2.jpg", ByteOrder::Motorola, ExifDamage::IfdOutside},
               {"x3.jpg", ByteOrder::Intel, ExifDamage::HugeEntryCount}};
  for (const auto& l : lying) {
    files.push_back({l.name, testsupport::TaggedJpeg(64, 32, 6, l.order, l.damage), 32, 64, "GYRB"});
  }
  for (const File& f : files) dir.Write(f.name, testsupport::AsString(f.bytes));
  Browse(dir.path(), "jpg");
  ASSERT_EQ(ImageFileCount, 11);
  // Groups digits with a comma as the status text does, for sizes under a million.
  auto grouped = [](size_t n) {
    char text[32];
    if (n >= 1000) {
      std::snprintf(text, sizeof text, "%zu,%03zu", n / 1000, n % 1000);
    } else {
      std::snprintf(text, sizeof text, "%zu", n);
    }
    return std::string(text);
  };
  Open([&] {
    ASSERT_EQ(BuiltCount, 11);
    for (size_t k = 0; k < files.size(); ++k) {
      const File& f = files[k];
      SCOPED_TRACE(f.name);
      const CatalogEntry& e = CatalogTable[k];
      EXPECT_EQ(e.Width, f.w);
      EXPECT_EQ(e.Height, f.h);
      // 64 x 32: 100 x 50 from (5, 30); 32 x 64: 50 x 100 from (30, 5).
      const int x = static_cast<int>(k % 8) * 110, y = static_cast<int>(k / 8) * 110;
      const graphics::Rect drawn = f.w > f.h ? graphics::Rect{x + 5, y + 30, x + 104, y + 79}
                                             : graphics::Rect{x + 30, y + 5, x + 79, y + 104};
      // QuadrantLayout names the colour in each quarter of the drawn rectangle; every orientation
      // must give the same RGBY layout, the picture turned upright.
      EXPECT_EQ(testsupport::QuadrantLayout(catlog_f->Canvas, drawn), f.layout);
      EXPECT_EQ(CanvasAt(drawn.left - 1, drawn.top - 1), kSilver);
      EXPECT_EQ(CanvasAt(drawn.right, drawn.bottom), kSilver);
      // Hovering the cell's centre rewrites the status with the path, width x height as shown, and
      // the file's byte size.
      catlog_f->Image1MouseMove(x + 50, y + 50);
      EXPECT_EQ(catlog_f->StatusText(), dir / f.name + "  ( " + std::to_string(f.w) + " * " +
                                            std::to_string(f.h) + " )  " + grouped(f.bytes.size()) +
                                            " Byte");
    }
  });
}

TEST_F(CatalogTest, TextFileUnderAllGivesSilverCellAndTheBuildGoesOn) {
  dir.Write("a.txt", "not a picture");
  WriteBmp("b.bmp", 10, 10, 0xFF0000);
  Browse(dir.path(), "all");
  ASSERT_EQ(ImageFileCount, 2);
  Open();
  // A file that is not a picture raises no message: its entry gets 0 x 0 and size 13, the length
  // of its text, and its cell is plain silver.
  EXPECT_TRUE(script.boxes.empty());
  EXPECT_EQ(BuiltCount, 2);
  EXPECT_EQ(CatalogTable[0].Width, 0);
  EXPECT_EQ(CatalogTable[0].Height, 0);
  EXPECT_EQ(CatalogTable[0].Size, 13u);
  for (int y : {0, 50, 105}) {
    for (int x : {0, 50, 105}) EXPECT_EQ(CanvasAt(x, y), kSilver) << x << "," << y;
  }
  EXPECT_EQ(CanvasAt(160, 50), 0xFF0000u);
}

TEST_F(CatalogTest, DamagedJpegStopsTheBuildWithItsPath) {
  WriteBmp("a.bmp", 10, 10, 0xFF0000);
  dir.Write("b.jpg", std::string("\xFF\xD8\xFF\xE0 broken", 12));
  WriteBmp("c.bmp", 10, 10, 0xFF0000);
  Browse(dir.path(), "bmp,jpg");
  ASSERT_EQ(ImageFileCount, 3);
  // Filled beforehand so the test can see that the build never writes entry 1.
  CatalogTable[1] = CatalogEntry{"old", 7, 7, 7, 7};
  CountLoads();
  // When the callback runs the build has ended: the caption and Exit1 are restored and Save1 is
  // enabled even though the build failed.
  Open([&] {
    EXPECT_EQ(catlog_f->Caption(), "一覧表示");
    EXPECT_EQ(ui::U(catlog_f->Exit1->text()), "終了");
    EXPECT_TRUE(catlog_f->Save1->isEnabled());
    EXPECT_EQ(CatalogBusy, 0);
  });
  // The failure names the file and stops the build: a.bmp is built, b.jpg was read, and nothing
  // after it is.
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].text, dir / "b.jpg" + " が異常です，表示を中止します");
  EXPECT_EQ(script.boxes[0].caption, "");
  EXPECT_EQ(script.boxes[0].buttons, ui::MB_OK);
  EXPECT_EQ(Loads(), 2);  // c.bmp is never read
  EXPECT_EQ(BuiltCount, 1);
  EXPECT_EQ(CatalogTable[1].Path, "old");  // entry 1 not written
  // Cell 1 stays white and ImList holds only a.bmp's thumbnail.
  EXPECT_EQ(CanvasAt(160, 50), kWhite);
  EXPECT_EQ(catlog_f->ImList.Count(), 1);
}

TEST_F(CatalogTest, AFifoNamedLikeAPictureStopsTheBuildWithoutWaiting) {
  WriteBmp("a.bmp", 10, 10, 0xFF0000);
  ASSERT_EQ(::mkfifo((dir / "b.jpg").c_str(), 0644), 0);
  // Opening a FIFO for reading can block; the build must stop on b.jpg as it does for a damaged
  // file.
  testsupport::FifoUnblocker unblock(dir / "b.jpg");
  WriteBmp("c.bmp", 10, 10, 0xFF0000);
  Browse(dir.path(), "bmp,jpg");
  ASSERT_EQ(ImageFileCount, 3);
  Open([] {});
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].text, dir / "b.jpg" + " が異常です，表示を中止します");
  EXPECT_EQ(BuiltCount, 1);
}

// Esc pressed while the 3rd of 6 files loads: that cell is still drawn.
TEST_F(CatalogTest, EscDuringBuildStopsAfterTheFileInProgress) {
  for (const char* n : {"a", "b", "c", "d", "e", "f"}) WriteBmp(std::string(n) + ".bmp", 10, 10, 0xFF0000);
  Browse(dir.path(), "bmp");
  int loads = 0;
  std::string captionAtThird, exitAtThird;
  bool saveEnabled = true, helpEnabled = false;
  // The hook runs as each file's load starts; on the third, two cells are built, so it records the
  // window state, then posts Esc, which takes effect once that file is done.
  PictureLoadHook = [&](const std::string&) {
    if (++loads != 3) return;
    captionAtThird = catlog_f->Caption();
    exitAtThird = ui::U(catlog_f->Exit1->text());
    saveEnabled = catlog_f->Save1->isEnabled() || catlog_f->N3->isEnabled() ||
                  catlog_f->Delete1->isEnabled();
    helpEnabled = catlog_f->Help1->isEnabled() && catlog_f->INFO1->isEnabled() &&
                  catlog_f->Exit1->isEnabled();
    QCoreApplication::postEvent(catlog_f,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  };
  bool openAfter = false;
  Open([&] { openAfter = catlog_f->Showing(); });
  // During a build the caption carries the count built and the total, Exit1 reads 中断, and Save1
  // and Delete1 are disabled; all are restored afterwards.
  EXPECT_EQ(captionAtThird, "一覧表示    2 / 6");
  EXPECT_EQ(exitAtThird, "中断");
  EXPECT_FALSE(saveEnabled);
  EXPECT_TRUE(helpEnabled);
  EXPECT_EQ(loads, 3);
  EXPECT_EQ(BuiltCount, 3);
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].text, "Esc Key によりキャンセルされました");
  EXPECT_EQ(script.boxes[0].caption, "報告");
  EXPECT_TRUE(openAfter);
  EXPECT_EQ(catlog_f->Caption(), "一覧表示");
  EXPECT_EQ(ui::U(catlog_f->Exit1->text()), "終了");
  EXPECT_TRUE(catlog_f->Save1->isEnabled());
  EXPECT_EQ(CanvasAt(2 * 110 + 50, 50), 0xFF0000u);
  EXPECT_EQ(CanvasAt(3 * 110 + 50, 50), kWhite);
  // The build resets CancelRequest after it stops.
  EXPECT_EQ(CancelRequest, 0);
}

TEST_F(CatalogTest, StopItemDuringBuildThenExitCloses) {
  for (const char* n : {"a", "b", "c", "d"}) WriteBmp(std::string(n) + ".bmp", 10, 10, 0xFF0000);
  Browse(dir.path(), "bmp");
  int loads = 0;
  PictureLoadHook = [&](const std::string&) {
    // Exit1 stops the build while it runs and leaves the window open; afterwards the same item
    // closes it.
    if (++loads == 2) catlog_f->Exit1->trigger();
  };
  bool openAfterStop = false, closedByExit = false;
  std::string exitCaption;
  Open([&] {
    openAfterStop = catlog_f->Showing();
    exitCaption = ui::U(catlog_f->Exit1->text());
    catlog_f->Exit1->trigger();
    closedByExit = !catlog_f->Showing();
  });
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(BuiltCount, 2);
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].text, "中断します");
  EXPECT_EQ(script.boxes[0].caption, "報告");
  EXPECT_TRUE(openAfterStop);
  EXPECT_EQ(exitCaption, "終了");
  EXPECT_TRUE(closedByExit);
}

TEST_F(CatalogTest, ClosingTheWindowDuringBuildReadsNoFurtherFile) {
  for (const char* n : {"a", "b", "c", "d"}) WriteBmp(std::string(n) + ".bmp", 10, 10, 0xFF0000);
  Browse(dir.path(), "bmp");
  int loads = 0;
  PictureLoadHook = [&](const std::string&) {
    if (++loads == 2) catlog_f->close();  // the close box
  };
  bool answered = false;
  Open([&] { answered = true; });
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(BuiltCount, 2);
  EXPECT_FALSE(catlog_f->Showing());
  EXPECT_FALSE(answered);
  EXPECT_TRUE(script.boxes.empty());
  EXPECT_EQ(CatalogBusy, 0);
  EXPECT_EQ(ui::U(catlog_f->Exit1->text()), "終了");
  // The answer queued by Open was never used, since the window closed during the build; clearing
  // it keeps the next Open from running it.
  script.modalAnswers.clear();
  // The next opening builds everything again.
  PictureLoadHook = nullptr;
  Open();
  EXPECT_EQ(BuiltCount, 4);
  EXPECT_TRUE(script.boxes.empty());
}

TEST_F(CatalogTest, HelpAndResourcesDuringBuild) {
  for (const char* n : {"a", "b", "c"}) WriteBmp(std::string(n) + ".bmp", 10, 10, 0xFF0000);
  Browse(dir.path(), "bmp");
  int loads = 0;
  PictureLoadHook = [&](const std::string&) {
    if (++loads != 2) return;
    catlog_f->Help1->trigger();
    catlog_f->INFO1->trigger();
  };
  std::string helpCaption;
  // This answer serves Form8, the help window shown modally during the build, by clicking its
  // Button1.
  script.modalAnswers.push_back([&](ui::TForm& f) {
    helpCaption = f.Caption();
    Form8->Button1->click();
  });
  Open();
  EXPECT_EQ(helpCaption, "Help");
  EXPECT_EQ(BuiltCount, 3);  // the build went on after the help
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].caption, "");
  // rfind from position 0 tests the resource box's text for the Used : prefix.
  EXPECT_EQ(script.boxes[0].text.rfind("Used : ", 0), 0u);
}

TEST_F(CatalogTest, RightClicksToggleSelection) {
  for (int i = 0; i < 10; ++i) WriteBmp("p" + std::to_string(i) + ".bmp", 10, 10, 0xFF0000);
  Browse(dir.path(), "bmp");
  SelectedCount = 5;  // the main list's count, replaced by the build
  Open([&] {
    EXPECT_EQ(SelectedCount, 0);
    auto right = [](int x, int y) { catlog_f->Image1MouseDown(Qt::RightButton, Qt::RightButton, x, y); };
    right(50, 50);
    EXPECT_EQ(SelectedCount, 1);
    EXPECT_EQ(SelectionTable[0].Selected, 255);
    // The mark: one red line 95 pixels long in the strip under the cell.
    for (int x = 5; x < 100; ++x) EXPECT_EQ(CanvasAt(x, 108), kRed) << x;
    EXPECT_EQ(CanvasAt(4, 108), kWhite);
    EXPECT_EQ(CanvasAt(100, 108), kWhite);
    EXPECT_EQ(CanvasAt(50, 107), kWhite);
    EXPECT_EQ(CanvasAt(50, 109), kWhite);

    // Cell 3 spans x 330 to 439: SelectionTable keeps the cell's origin, HitX and HitY the click
    // itself.
    right(3 * 110 + 20, 10);
    EXPECT_EQ(SelectedCount, 2);
    EXPECT_EQ(SelectionTable[3].Index, 3);
    EXPECT_EQ(SelectionTable[3].X, 330);
    EXPECT_EQ(SelectionTable[3].Y, 0);
    EXPECT_EQ(SelectionTable[3].Selected, 255);
    EXPECT_EQ(HitX, 350);
    EXPECT_EQ(HitY, 10);

    // The gap right of cell 0 belongs to it: a second toggle deselects.
    right(108, 50);
    EXPECT_EQ(SelectedCount, 1);
    EXPECT_EQ(SelectionTable[0].Selected, 0);
    for (int x = 5; x < 100; ++x) EXPECT_EQ(CanvasAt(x, 108), kWhite) << x;

    // Below the last entry of the short second row, and in the strip right
    // of the last column: nothing.
    right(2 * 110 + 5, 115);
    right(catlog_f->Canvas.Width() - 1, 50);
    EXPECT_EQ(SelectedCount, 1);

    right(110 + 5, 110 + 5);  // entry 9
    EXPECT_EQ(SelectionTable[9].Selected, 255);
    // (0, 0) toggles entry 0 back on: 0, 3 and 9 are selected.
    right(0, 0);
    EXPECT_EQ(SelectedCount, 3);

    // Inverting 3 of 10 selects the other 7.
    catlog_f->N3->trigger();
    EXPECT_EQ(SelectedCount, 7);
    for (int k = 0; k < 10; ++k) {
      const bool was = k == 0 || k == 3 || k == 9;
      EXPECT_EQ(SelectionTable[static_cast<size_t>(k)].Selected, was ? 0 : 255) << k;
    }
    EXPECT_EQ(SelectionTable[3].Index, 3);
    // N3Click, called directly, gives back the same three.
    catlog_f->N3Click();
    EXPECT_EQ(SelectedCount, 3);
  });
}

TEST_F(CatalogTest, ClicksDuringBuildAndOtherButtons) {
  for (const char* n : {"a", "b", "c"}) WriteBmp(std::string(n) + ".bmp", 10, 10, 0xFF0000);
  Browse(dir.path(), "bmp");
  int loads = 0;
  std::string viewedDuringBuild, notYetBuilt;
  int selectedDuringBuild = -1;
  PictureLoadHook = [&](const std::string&) {
    if (++loads != 2) return;
    CurrentFilePath = "unchanged";
    catlog_f->Image1MouseDown(Qt::LeftButton, Qt::LeftButton, 160, 50);  // entry 1 not drawn yet
    notYetBuilt = CurrentFilePath;
    catlog_f->Image1MouseDown(Qt::LeftButton, Qt::LeftButton, 50, 50);  // entry 0 drawn
    viewedDuringBuild = CurrentFilePath;
    // Right clicks are ignored during the build, so the count stays 0.
    catlog_f->Image1MouseDown(Qt::RightButton, Qt::RightButton, 50, 50);
    selectedDuringBuild = SelectedCount;
  };
  Open([&] {
    CurrentFilePath.clear();
    // The middle button views as the left one does; (3 * 110 + 3, 3) lies past the last of three
    // entries.
    catlog_f->Image1MouseDown(Qt::MiddleButton, Qt::MiddleButton, 2 * 110 + 3, 3);
    EXPECT_EQ(CurrentFilePath, dir / "c.bmp");
    CurrentFilePath.clear();
    catlog_f->Image1MouseDown(Qt::MiddleButton, Qt::MiddleButton, 3 * 110 + 3, 3);
    EXPECT_EQ(CurrentFilePath, "");
  });
  EXPECT_EQ(notYetBuilt, "unchanged");
  EXPECT_EQ(viewedDuringBuild, dir / "a.bmp");
  EXPECT_EQ(selectedDuringBuild, 0);
  EXPECT_EQ(SelectedCount, 0);
}

TEST_F(CatalogTest, HoverDescribesTheEntryInRed) {
  WriteBmp("a.bmp", 50, 40, 0xFF0000);
  WriteBmp("b.bmp", 2, 2, 0xFF0000);
  Browse(dir.path(), "bmp");
  Open([&] {
    EXPECT_EQ(LastHintIndex, -1);
    catlog_f->Image1MouseMove(20, 20);
    // 54 + 40 rows of 152 bytes.
    EXPECT_EQ(catlog_f->StatusText(), dir / "a.bmp" + "  ( 50 * 40 )  6,134 Byte");
    EXPECT_EQ(LastHintIndex, 0);
    EXPECT_EQ(catlog_f->StatusBar1->font().pointSize(), 12);
    EXPECT_EQ(catlog_f->StatusBar1->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // And it is drawn in red.
    const QImage shown = catlog_f->StatusBar1->grab().toImage();
    int red = 0;
    // Counts strongly red pixels to see that the text is painted in red, not only set in the
    // palette.
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        const QColor c = shown.pixelColor(x, y);
        if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
      }
    }
    EXPECT_GT(red, 20);
    catlog_f->SetStatusText("other");
    // LastHintIndex remembers the entry described, so another point in cell 0 leaves the replaced
    // status alone, as does a point past the last entry.
    catlog_f->Image1MouseMove(30, 30);  // same entry: nothing rebuilt
    EXPECT_EQ(catlog_f->StatusText(), "other");
    catlog_f->Image1MouseMove(300, 30);  // past the last entry
    EXPECT_EQ(catlog_f->StatusText(), "other");
    catlog_f->Image1MouseMove(115, 30);
    // A 2 x 2 BMP: 54 header bytes and two rows padded to 8 bytes, 70 in all.
    EXPECT_EQ(catlog_f->StatusText(), dir / "b.bmp" + "  ( 2 * 2 )  70 Byte");
    EXPECT_EQ(LastHintIndex, 1);
  });
}

TEST_F(CatalogTest, MenuCaptionsAndHints) {
  const struct {
    QAction* a;
    const char* caption;
  } items[] = {{catlog_f->Exit1, "終了"}, {catlog_f->Save1, "保存"},     {catlog_f->N1, "コピ－"},
               {catlog_f->GoTo1, "移動"}, {catlog_f->N2, "名前の変更"}, {catlog_f->Delete1, "削除"},
               {catlog_f->N3, "選択"},    {catlog_f->N4, "作成"},       {catlog_f->N5, "縮小"},
               {catlog_f->Help1, "Help"}, {catlog_f->INFO1, "リソ－ス"}};
  // All 11 commands sit directly on the menu bar, in this order, with no submenus.
  ASSERT_EQ(catlog_f->menuBar()->actions().size(), 11);
  for (size_t i = 0; i < 11; ++i) {
    EXPECT_EQ(catlog_f->menuBar()->actions()[static_cast<qsizetype>(i)], items[i].a);
    EXPECT_EQ(ui::U(items[i].a->text()), items[i].caption);
    EXPECT_TRUE(items[i].a->menu() == nullptr);
  }
  // Hovering an item shows its hint in the status bar; Exit1 has none and clears it.
  catlog_f->N4->hover();
  EXPECT_EQ(catlog_f->StatusText(), "表示されている画像からＨＴＭＬのＭａｐ，Ｔａｂｌｅのソ－スを作成");
  catlog_f->Save1->hover();
  EXPECT_EQ(catlog_f->StatusText(), "表示されている画像をＭＡＰ用のＪＰＧ　Ｆｉｌｅとして保存");
  catlog_f->Exit1->hover();
  EXPECT_EQ(catlog_f->StatusText(), "");
  EXPECT_EQ(ui::U(catlog_f->Image1->toolTip()), "左画像表示，右選択");
  EXPECT_EQ(catlog_f->Caption(), "一覧表示");
}

TEST_F(CatalogTest, OpensFromTheMainWindowAtItsPlace) {
  WriteBmp("a.bmp", 10, 10, 0xFF0000);
  Browse(dir.path(), "bmp");
  QPoint pos;
  script.modalAnswers.push_back([&](ui::TForm&) { pos = catlog_f->pos(); });
  Form1->N1Click();
  // N1Click on the main window opens the catalog modally at (100, 20) and builds it.
  EXPECT_EQ(pos, QPoint(100, 20));
  EXPECT_EQ(script.modalCaptions.size(), 1u);
  EXPECT_EQ(BuiltCount, 1);
}

TEST_F(CatalogTest, RedrawFromCacheAfterTheTableChanged) {
  WriteBmp("a.bmp", 10, 10, 0xFF0000);
  WriteBmp("b.bmp", 10, 10, 0x00FF00);
  WriteBmp("c.bmp", 10, 10, 0x0000FF);
  Browse(dir.path(), "bmp");
  Open([&] {
    catlog_f->Image1MouseDown(Qt::RightButton, Qt::RightButton, 5, 5);
    EXPECT_EQ(SelectedCount, 1);
    // Drop entry 0 as the file commands do: compact and lower the count.
    CatalogTable[0] = CatalogTable[1];
    CatalogTable[1] = CatalogTable[2];
    ImageFileCount = 2;
    CountLoads();
    // RedrawCatalog draws from the kept thumbnails without loading files, clears the selection
    // mark and count, and draws only the first ImageFileCount entries; ImList still holds all
    // three images.
    RedrawCatalog();
    EXPECT_EQ(Loads(), 0);
    EXPECT_EQ(SelectedCount, 0);
    EXPECT_EQ(BuiltCount, 2);
    // The cells now hold b's green and c's blue, and entry 0's selection mark is gone.
    EXPECT_EQ(CanvasAt(50, 50), 0x00FF00u);
    EXPECT_EQ(CanvasAt(160, 50), 0x0000FFu);
    EXPECT_EQ(CanvasAt(50, 108), kWhite);
    EXPECT_EQ(catlog_f->ImList.Count(), 3);
    EXPECT_EQ(catlog_f->Caption(), "一覧表示");
    EXPECT_EQ(ui::U(catlog_f->Exit1->text()), "終了");
    EXPECT_EQ(CatalogBusy, 0);
  });
}

TEST_F(CatalogTest, ThousandEntriesInTheLargeModeGiveATallCanvas) {
  Form1->RadioButton2->setChecked(true);
  for (int i = 0; i < 1000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%04d.txt", i);
    dir.Write(name, "x");
  }
  Browse(dir.path(), "all");
  ASSERT_EQ(ImageFileCount, 1000);
  Open([&] {
    // 1000 entries in five columns make 200 rows of 175 pixels, 35000 in all; the last cell is
    // column 4 of row 199.
    EXPECT_EQ(catlog_f->Canvas.Height(), 35000);
    EXPECT_EQ(catlog_f->Image1->height(), 35000);
    EXPECT_EQ(catlog_f->ScrollBox1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(CanvasAt(4 * 175 + 10, 199 * 175 + 10), kSilver);
    EXPECT_EQ(BuiltCount, 1000);
    const QImage bottom = catlog_f->Image1->grab(QRect(4 * 175, 199 * 175, 175, 175)).toImage();
    EXPECT_EQ(bottom.pixel(10, 10), qRgb(0xC0, 0xC0, 0xC0));
    // 172 lies in the gutter right of the 170-pixel cell.
    EXPECT_EQ(bottom.pixel(172, 10), qRgb(255, 255, 255));
  });
}

TEST_F(CatalogTest, EscWhenIdleStaysPendingUntilTheNextBuildClearsIt) {
  WriteBmp("a.bmp", 10, 10, 0xFF0000);
  Browse(dir.path(), "bmp");
  // 27 is Esc: FormKeyDown consumes it by zeroing the key and marks a cancel with 255 even with no
  // build running; other keys pass through unchanged.
  int key = 27;
  catlog_f->FormKeyDown(key);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(CancelRequest, 255);
  int other = 'A';
  catlog_f->FormKeyDown(other);
  EXPECT_EQ(other, 'A');
  // The next build clears the pending request, so it runs to the end without a cancel box.
  Open();
  EXPECT_TRUE(script.boxes.empty());
  EXPECT_EQ(BuiltCount, 1);
}

TEST_F(CatalogTest, CreateDoesNothingWhileBusyAndOpensTheHtmlWindowOtherwise) {
  CatalogBusy = 255;
  // N4Click does nothing while CatalogBusy is set; once it is clear it shows Form4 modally.
  catlog_f->N4Click();
  EXPECT_TRUE(script.modalCaptions.empty());
  CatalogBusy = 0;
  catlog_f->N4Click();
  ASSERT_EQ(script.modalCaptions.size(), 1u);
  EXPECT_EQ(script.modalCaptions[0], Form4->Caption());
}

// Closing makes the main window check its list at once.
TEST_F(CatalogTest, ClosingRepaintsTheMainWindow) {
  WriteBmp("a.bmp", 10, 10, 0xFF0000);
  Browse(dir.path(), "bmp");
  Form1->show();
  // b.bmp appears while the catalog is open; on closing, Form1's repaint check notices it and
  // rebuilds.
  Open([&] { WriteBmp("b.bmp", 10, 10, 0xFF0000); });
  EXPECT_EQ(ImageFileCount, 2);
}

// The real loader made slow, early files slowest, so that the workers
// finish out of order; records every file begun.
class SlowCatalogTest : public CatalogTest {
 protected:
  void SetUp() override {
    CatalogTest::SetUp();
    const char* colours[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    for (int i = 0; i < 8; ++i) {
      WriteBmp(std::string(colours[i]) + ".bmp", 10, 10, Colour(i));
    }
    Browse(dir.path(), "bmp");
    auto begun = begun_;
    // Runs on worker threads, so the record of begun paths is kept under the mutex; the letter
    // before .bmp picks the delay, 30 ms for even letters and 3 ms for odd ones.
    ThumbnailLoaderSeam = [begun](const catalog::ThumbnailJob& job) {
      {
        std::lock_guard<std::mutex> lock(begun->m);
        begun->paths.push_back(job.path);
      }
      const int k = job.path[job.path.size() - 5] - 'a';
      std::this_thread::sleep_for(std::chrono::milliseconds(k % 2 == 0 ? 30 : 3));
      return catalog::MakeThumbnail(job);
    };
  }
  // Each index gets its own colour, so a cell's colour tells which file it holds.
  static graphics::Color Colour(int i) { return 0x101010u * static_cast<unsigned>(i + 1) + 0x400000u; }
  size_t Begun() {
    std::lock_guard<std::mutex> lock(begun_->m);
    return begun_->paths.size();
  }
  // No file may be begun once the window's build has returned.
  void ExpectNothingBegunAfterTheBuild() {
    const size_t atEnd = Begun();
    // Waits past the slow loads; any file begun meanwhile would raise the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    EXPECT_EQ(Begun(), atEnd);
  }
  struct Begun_ {
    std::mutex m;
    std::vector<std::string> paths;
  };
  // The seam captures this pointer by value and shares the record with the fixture.
  std::shared_ptr<Begun_> begun_ = std::make_shared<Begun_>();
};

TEST_F(SlowCatalogTest, CellsAppearInGridOrderWithTheProgress) {
  std::vector<std::string> captions;
  std::vector<int> builtAtHook;
  PictureLoadHook = [&](const std::string&) {
    captions.push_back(catlog_f->Caption());
    // At the hook for file k exactly k cells are built and the caption shows k / 8, so cells are
    // drawn in grid order even though workers finish out of order.
    builtAtHook.push_back(BuiltCount);
  };
  Open();
  EXPECT_EQ(BuiltCount, 8);
  ASSERT_EQ(captions.size(), 8u);
  EXPECT_EQ(captions[0], "一覧表示");
  for (int k = 1; k < 8; ++k) {
    EXPECT_EQ(captions[static_cast<size_t>(k)], "一覧表示    " + std::to_string(k) + " / 8");
    EXPECT_EQ(builtAtHook[static_cast<size_t>(k)], k);
  }
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(CanvasAt(k * 110 + 50, 50), Colour(k)) << k;
    EXPECT_EQ(CatalogTable[static_cast<size_t>(k)].Path, dir / (std::string(1, static_cast<char>('a' + k)) + ".bmp"));
    EXPECT_EQ(CatalogTable[static_cast<size_t>(k)].Size, ImageFileList[static_cast<size_t>(k)].FileSize);
  }
  // Eight files begun in all, for eight files.
  EXPECT_EQ(Begun(), 8u);
}

TEST_F(SlowCatalogTest, EscStopsAfterTheFileInProgressAndBeginsNoMore) {
  int loads = 0;
  PictureLoadHook = [&](const std::string&) {
    if (++loads == 3) {
      QCoreApplication::postEvent(catlog_f, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    }
  };
  Open();
  EXPECT_EQ(BuiltCount, 3);
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].text, "Esc Key によりキャンセルされました");
  EXPECT_EQ(CanvasAt(2 * 110 + 50, 50), Colour(2));
  EXPECT_EQ(CanvasAt(3 * 110 + 50, 50), kWhite);
  // Read ahead by at most one file per core past the one in progress.
  EXPECT_LE(Begun(), 3u + static_cast<size_t>(catalog::ReadAhead::DefaultAhead()));
  ExpectNothingBegunAfterTheBuild();
}

TEST_F(SlowCatalogTest, StopCommandAndClosingTheWindowBeginNoMore) {
  // Runs once stopping with Exit1 and once with the close box; boxes and answers are cleared each
  // round.
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "close" : "stop");
    script.boxes.clear();
    script.modalAnswers.clear();
    int loads = 0;
    PictureLoadHook = [&](const std::string&) {
      if (++loads != 2) return;
      if (close) {
        catlog_f->close();
      } else {
        catlog_f->Exit1->trigger();
      }
    };
    const size_t before = Begun();
    bool openAfter = false;
    Open([&] { openAfter = catlog_f->Showing(); });
    // The stop leaves the window open with one message; closing leaves it shut with none.
    EXPECT_EQ(openAfter, !close);
    EXPECT_EQ(BuiltCount, 2);
    EXPECT_EQ(CanvasAt(110 + 50, 50), Colour(1));
    EXPECT_EQ(CanvasAt(2 * 110 + 50, 50), kWhite);
    EXPECT_EQ(script.boxes.size(), close ? 0u : 1u);
    // In each round at most the two files reached plus the read-ahead may have been begun.
    EXPECT_LE(Begun() - before, 2u + static_cast<size_t>(catalog::ReadAhead::DefaultAhead()));
    // Both the stop and the close leave CatalogBusy at 0.
    EXPECT_EQ(CatalogBusy, 0);
    ExpectNothingBegunAfterTheBuild();
  }
}

// A failure at file 3 stops there, even though later files were loaded.
TEST_F(SlowCatalogTest, LoadFailureStopsAtItsFileAndDrawsNothingLater) {
  auto real = ThumbnailLoaderSeam;
  ThumbnailLoaderSeam = [real](const catalog::ThumbnailJob& job) {
    catalog::ThumbnailResult r = real(job);
    // The real load runs, then d.bmp's result is marked failed; files after it may already be
    // loaded but must not be drawn.
    if (job.path.ends_with("/d.bmp")) r.failed = true;
    return r;
  };
  CatalogTable[3] = CatalogEntry{"old", 7, 7, 7, 7};
  Open();
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].text, dir / "d.bmp" + " が異常です，表示を中止します");
  EXPECT_EQ(BuiltCount, 3);
  EXPECT_EQ(catlog_f->ImList.Count(), 3);
  EXPECT_EQ(CatalogTable[3].Path, "old");
  for (int k = 3; k < 8; ++k) EXPECT_EQ(CanvasAt(k * 110 + 50, 50), kWhite) << k;
  EXPECT_EQ(catlog_f->Caption(), "一覧表示");
  ExpectNothingBegunAfterTheBuild();
}

// Plug-in outcomes reach the user from the window thread in file order.
TEST_F(SlowCatalogTest, PluginMessagesInFileOrder) {
  // Slots 2 and 3 name plug-in files that the seam never loads; it only reports a status for each
  // file.
  FormatTable[2] = {".PNG", "first.spi"};
  FormatTable[3] = {".GIF", "second.spi"};
  for (const char* n : {"p1.png", "p2.gif", "p3.png"}) dir.Write(n, "x");
  Browse(dir.path(), "png,gif");
  ASSERT_EQ(ImageFileCount, 3);
  std::vector<std::thread::id> loaders;
  std::mutex m;
  ThumbnailLoaderSeam = [&](const catalog::ThumbnailJob& job) {
    {
      std::lock_guard<std::mutex> lock(m);
      loaders.push_back(std::this_thread::get_id());
    }
    catalog::ThumbnailResult r;
    r.cell = graphics::Bitmap(job.cellSize, job.cellSize);
    if (job.path.ends_with("p1.png")) {
      // p1.png is delayed so the later files finish first, yet its message must still come first.
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      r.pluginStatus = graphics::PluginStatus::NoIsSupported;
      EXPECT_EQ(job.pluginFile, "first.spi");
    } else if (job.path.ends_with("p2.gif")) {
      r.pluginStatus = graphics::PluginStatus::NoGetPicture;
      EXPECT_EQ(job.pluginFile, "second.spi");
    } else {
      r.pluginStatus = graphics::PluginStatus::LibraryNotLoaded;
    }
    return r;
  };
  std::vector<std::string> pluginAtHook;
  PictureLoadHook = [&](const std::string&) { pluginAtHook.push_back(CurrentPluginPath); };
  CurrentPluginPath = "before";
  Open();
  ASSERT_EQ(script.boxes.size(), 3u);
  EXPECT_EQ(script.boxes[0].text, "サポ－トしていないＦｏｒｍａｔのようです");
  EXPECT_EQ(script.boxes[1].text, "ＧｅｔＰｉｃｔｕｒｅが見つかりません");
  EXPECT_EQ(script.boxes[2].text, "InPng.spiが見つかりません");
  // At each file's hook CurrentPluginPath still holds the previous file's plug-in; after the build
  // it holds first.spi, the plug-in of p3.png.
  EXPECT_EQ(pluginAtHook, (std::vector<std::string>{"before", "first.spi", "second.spi"}));
  EXPECT_EQ(CurrentPluginPath, "first.spi");
  EXPECT_EQ(BuiltCount, 3);
}

}  // namespace
