// The catalog's save and shrink commands, over a catalog state set up by
// the test and real files.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/startup.h"
#include "app/tovra1.h"
#include "catalog/catlog1.h"
#include "catalog/geometry.h"
#include "catalog/selection.h"
#include "formats/convert_fixture.h"
#include "forms/catlog.h"
#include "forms/form5.h"
#include "forms/form7.h"
#include "ui/dialogs.h"
#include "graphics/exif_orientation.h"
#include "support/exif_fixture.h"
#include "ui/guard.h"

namespace {

using exporttest::ChooseFolder;
using exporttest::Compression;

// The red, green and blue parts of one pixel, each from 0 to 255.
struct Rgb {
  int r, g, b;
};
// Unpacks a Color with red in the lowest byte, green in the next, and blue in the third.
Rgb At(const graphics::Bitmap& b, int x, int y) {
  const graphics::Color c = b.PixelColor(x, y);
  return {static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
          static_cast<int>((c >> 16) & 0xFF)};
}

class ExportTest : public exporttest::PictureWindowsTest {
 protected:
  void SetUp() override {
    exporttest::PictureWindowsTest::SetUp();
    src = dir.MakeDir("src");
    out = dir.MakeDir("out");
  }

  // The state a finished build leaves: geometry, a canvas whose first-row
  // cells are green and whose other pixels are white, nothing selected.
  void PretendBuilt(bool mode110) {
    // The geometry chosen by the mode sets ColumnCount, CellPitch and CellSize, which everything
    // below reads.
    catalog::ApplyGeometry(catalog::GeometryForMode(mode110));
    BuiltCount = ImageFileCount;
    CatalogBusy = 0;
    SelectedCount = 0;
    for (auto& s : SelectionTable) s = SelectionMark{};
    // The row count rounds up. For example, 12 pictures in 5 columns give (12 - 1) / 5 + 1 = 3
    // rows, and 12 in 8 columns give 2 rows.
    const int rows = (ImageFileCount - 1) / ColumnCount + 1;
    graphics::Bitmap& canvas = catlog_f->Canvas;
    canvas.SetSize(ColumnCount * CellPitch + 12, rows * CellPitch);
    canvas.FillRect({0, 0, canvas.Width(), canvas.Height()}, 0xFFFFFF);
    for (int k = 0; k < ImageFileCount && k < ColumnCount; ++k) {
      canvas.FillRect({k * CellPitch, 0, k * CellPitch + CellSize, CellSize}, 0x00FF00);
    }
  }

  // Places the hit point at the top-left corner of cell k and toggles that cell. Calling it twice
  // for the same k deselects the cell again. For example, k = 9 with 8 columns hits (110, 110).
  void Select(int k) {
    HitX = (k % ColumnCount) * CellPitch;
    HitY = (k / ColumnCount) * CellPitch;
    ToggleSelection();
  }

  void ListPictures(int n) {
    for (int i = 0; i < n; ++i) {
      // Three-digit names from p100 up keep the sorted list in creation order.
      exporttest::WriteBmp(src + "/p" + std::to_string(100 + i) + ".bmp", 4, 4);
    }
    Browse(src, "bmp,jpg,png");
    ASSERT_EQ(ImageFileCount, n);
  }

  std::string src, out;
};

TEST_F(ExportTest, SavedCatalogIsTheFirstRowWideAndTheCanvasHigh) {
  const struct {
    bool mode110;
    int count, width, height;
  } cases[] = {{true, 3, 330, 110}, {true, 12, 880, 220}, {false, 12, 875, 525}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    std::filesystem::remove_all(src);
    std::filesystem::create_directory(src);
    ListPictures(c.count);
    PretendBuilt(c.mode110);
    script.boxes.clear();
    // The path has no extension; the file is read back as catalog.jpg.
    script.savePaths = {out + "/catalog"};
    script.modalAnswers = {Compression(100)};
    catlog_f->Save1Click();
    graphics::Bitmap saved;
    graphics::LoadJpegFile(out + "/catalog.jpg", saved);
    EXPECT_EQ(saved.Width(), c.width);
    EXPECT_EQ(saved.Height(), c.height);
    // A point 20 pixels in from the right edge and 20 down lies in the last green cell of the
    // first row. The bounds are loose to allow for JPEG rounding at quality 100.
    const Rgb inside = At(saved, c.width - 20, 20);
    EXPECT_LT(inside.r, 40);
    EXPECT_GT(inside.g, 215);
    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0].text, "保存しました");
    EXPECT_EQ(script.boxes[0].caption, "報告");
  }
}

TEST_F(ExportTest, SelectionMarksAreSavedWithTheCatalog) {
  ListPictures(3);
  PretendBuilt(true);
  Select(1);
  // The typed ".png" is replaced, so the file is read back as marked.jpg.
  script.savePaths = {out + "/marked.png"};
  script.modalAnswers = {Compression(100)};
  catlog_f->Save1Click();
  graphics::Bitmap saved;
  graphics::LoadJpegFile(out + "/marked.jpg", saved);
  // The mark is the line just above the bottom of the first row, under cell 1.
  const Rgb mark = At(saved, 110 + 50, 108);
  EXPECT_GT(mark.r, mark.g + 50);
  const Rgb plain = At(saved, 220 + 50, 108);
  EXPECT_GT(plain.g, 200);
}

TEST_F(ExportTest, SaveNameRuleAndTheDialogProposesTheNameAsTyped) {
  ListPictures(2);
  PretendBuilt(true);
  const std::pair<std::string, std::string> cases[] = {
      {"catalog", "catalog.jpg"}, {"INDEX.JPG", "INDEX.jpg"}, {"index.png", "index.jpg"}};
  std::string previous;
  for (const auto& [typed, written] : cases) {
    script.savePaths = {out + "/" + typed};
    script.modalAnswers = {Compression()};
    catlog_f->Save1Click();
    EXPECT_TRUE(exporttest::IsJpegFile(out + "/" + written)) << typed;
    // The first proposal is whatever an earlier save in this run left.
    if (!previous.empty()) {
      // The proposal is the path exactly as typed last time, with ".png" or ".JPG" kept, not the
      // name actually written.
      EXPECT_EQ(script.saveDialogProposals.back(), previous);
    }
    previous = out + "/" + typed;
  }
  // A cancelled dialog does nothing, and the name stays proposed.
  const size_t boxes = script.boxes.size();
  // No save path is queued, so the save dialog is cancelled; no compression dialog or box follows.
  catlog_f->Save1Click();
  EXPECT_EQ(script.saveDialogProposals.back(), previous);
  EXPECT_EQ(script.boxes.size(), boxes);
}

TEST_F(ExportTest, SaveOffersThePitchAsAFixedSizeAndLeavesItForTheShrink) {
  ListPictures(2);
  PretendBuilt(false);
  bool editEnabled = true;
  std::string editText;
  script.savePaths = {out + "/c"};
  script.modalAnswers = {[&](ui::TForm& f) {
    auto& d = dynamic_cast<TForm7&>(f);
    editEnabled = d.LabeledEdit1->Edit()->isEnabled();
    editText = d.LabeledEdit1->Text();
    d.Button1Click();
  }};
  catlog_f->Save1Click();
  EXPECT_FALSE(editEnabled);
  // With the 175 geometry, the save shows the pitch in a disabled size field.
  EXPECT_EQ(editText, "175");
  // The field is enabled again once the save is over, and ScaleBox keeps 175 for the next command.
  EXPECT_TRUE(Form7->LabeledEdit1->Edit()->isEnabled());
  EXPECT_EQ(ScaleBox, 175.0f);

  // The shrink then offers 175 as its box side, enabled.
  Select(0);
  script.modalAnswers = {ChooseFolder(out), [&](ui::TForm& f) {
                           auto& d = dynamic_cast<TForm7&>(f);
                           editEnabled = d.LabeledEdit1->Edit()->isEnabled();
                           editText = d.LabeledEdit1->Text();
                           d.Button1Click();
                         }};
  // The shrink's compression dialog shows 175 in the now enabled field, carried over from the
  // save.
  catlog_f->N5Click();
  EXPECT_TRUE(editEnabled);
  EXPECT_EQ(editText, "175");
  graphics::Bitmap shrunk;
  graphics::LoadJpegFile(out + "/p100.jpg", shrunk);
  // The 4 x 4 picture is enlarged to fill the 175 box, so the shrink scales up as well as down.
  EXPECT_EQ(shrunk.Width(), 175);
  EXPECT_EQ(shrunk.Height(), 175);
}

TEST_F(ExportTest, CancellingTheCompressionDialogInTheSaveWritesNothing) {
  ListPictures(2);
  PretendBuilt(true);
  script.savePaths = {out + "/catalog"};
  catlog_f->Save1Click();  // the compression dialog closed by its close box
  EXPECT_FALSE(testsupport::Exists(out + "/catalog.jpg"));
  ASSERT_EQ(script.boxes.size(), 1u);
  // Cancelling the compression dialog in the save shows this box with the application title. The
  // size field is re-enabled on this path too.
  EXPECT_EQ(script.boxes[0].text, "中止します");
  EXPECT_EQ(script.boxes[0].caption, ui::ApplicationTitle());
  EXPECT_TRUE(Form7->LabeledEdit1->Edit()->isEnabled());
}

TEST_F(ExportTest, SavedCatalogShowsTaggedPhotosUpright) {
  for (int o = 1; o <= 8; ++o) {
    const auto order = o % 2 ? testsupport::ByteOrder::Intel : testsupport::ByteOrder::Motorola;
    dir.Write("src/t" + std::to_string(o) + ".jpg",
              testsupport::AsString(testsupport::TaggedJpeg(64, 32, o, order)));
  }
  Browse(src, "jpg");
  ASSERT_EQ(ImageFileCount, 8);
  // This answer does nothing with the dialog; per the comment, the catalog closes once it is
  // built.
  script.modalAnswers = {[](ui::TForm&) {}};  // the catalog closes once built
  catlog_f->ShowModal();
  ASSERT_EQ(BuiltCount, 8);
  script.savePaths = {out + "/catalog"};
  script.modalAnswers = {Compression(100)};
  catlog_f->Save1Click();
  graphics::Bitmap saved;
  graphics::LoadJpegFile(out + "/catalog.jpg", saved);
  // Eight pictures fill one row of the 110 geometry, 8 x 110 = 880 pixels.
  ASSERT_EQ(saved.Width(), 880);
  for (int k = 0; k < 8; ++k) {
    // 64 x 32 in the 100 box: 100 x 50 from (5, 30) in the cell.
    EXPECT_EQ(testsupport::QuadrantLayout(saved, {k * 110 + 5, 30, k * 110 + 104, 79}), "RGBY") << k;
  }
}

TEST_F(ExportTest, ShrinkFitsTaggedPhotosUprightAndWritesNoTag) {
  using testsupport::AsString;
  using testsupport::ByteOrder;
  using testsupport::ExifPayload;
  using testsupport::InsertApp1;
  for (int o = 1; o <= 8; ++o) {
    // This mapping is the reverse of the conversion test: odd orientations use Motorola and even
    // ones use Intel.
    const ByteOrder order = o % 2 ? ByteOrder::Motorola : ByteOrder::Intel;
    dir.Write("src/t" + std::to_string(o) + ".jpg",
              testsupport::AsString(testsupport::TaggedJpeg(64, 32, o, order)));
  }
  // A photo large enough for the reduced decode: stored 960 x 480, upright
  // 480 x 960.
  dir.Write("src/tall.jpg", testsupport::AsString(testsupport::TaggedJpeg(480, 960, 6, ByteOrder::Intel)));
  // The same stored pixels without a block, with orientation 1, and with a
  // block that points outside itself.
  const std::vector<uint8_t> plain = graphics::EncodeJpeg(testsupport::StoredQuadrants(64, 32, 1), 95);
  dir.Write("src/u-plain.jpg", AsString(plain));
  dir.Write("src/u-one.jpg", AsString(InsertApp1(plain, ExifPayload(1, ByteOrder::Motorola))));
  const auto outside = testsupport::ExifDamage::IfdOutside;
  dir.Write("src/u-lying.jpg", AsString(InsertApp1(plain, ExifPayload(8, ByteOrder::Intel, outside))));
  Browse(src, "jpg");
  // Twelve files: eight tagged photos, tall.jpg, and the three untagged variants.
  ASSERT_EQ(ImageFileCount, 12);
  PretendBuilt(true);
  for (int k = 0; k < 12; ++k) Select(k);
  // Quality 90 with a box of 100 pixels. The size text is given explicitly here.
  script.modalAnswers = {ChooseFolder(out), Compression(90, "100")};
  catlog_f->N5Click();
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].text, "選択された12 ファイル を縮小しＳａｖｅ　しました");

  const struct {
    std::string name;
    int w, h;
  } outputs[] = {{"t1.jpg", 100, 50}, {"t2.jpg", 100, 50}, {"t3.jpg", 100, 50},  {"t4.jpg", 100, 50},
                 {"t5.jpg", 100, 50}, {"t6.jpg", 100, 50}, {"t7.jpg", 100, 50},  {"t8.jpg", 100, 50},
                 {"tall.jpg", 49, 99}, {"u-plain.jpg", 100, 50}};  // 100 / 960 as a float: 49, 99
  // u-one and u-lying are left out of this table; they are compared byte for byte with u-plain
  // below.
  for (const auto& o : outputs) {
    SCOPED_TRACE(o.name);
    const std::string bytes = testsupport::ReadFile(out + "/" + o.name);
    graphics::Bitmap b;
    graphics::LoadJpegMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), b);
    EXPECT_EQ(b.Width(), o.w);
    EXPECT_EQ(b.Height(), o.h);
    EXPECT_EQ(testsupport::QuadrantLayout(b), "RGBY");
    // Nothing that would turn it a second time.
    EXPECT_EQ(bytes.find("Exif"), std::string::npos);
    EXPECT_EQ(graphics::JpegOrientation(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 1);
  }
  const std::string untagged = testsupport::ReadFile(out + "/u-plain.jpg");
  EXPECT_TRUE(testsupport::ReadFile(out + "/u-one.jpg") == untagged);
  EXPECT_TRUE(testsupport::ReadFile(out + "/u-lying.jpg") == untagged);
}

class ShrinkTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    // In sorted order the indices are big.jpg 0, small.bmp 1, sq.bmp 2, tiny.bmp 3 and wide.jpg 4.
    exporttest::WriteJpeg(src + "/big.jpg", 1600, 1200);
    exporttest::WriteBmp(src + "/small.bmp", 50, 40);
    exporttest::WriteBmp(src + "/sq.bmp", 100, 100);
    exporttest::WriteBmp(src + "/tiny.bmp", 3, 2);
    exporttest::WriteJpeg(src + "/wide.jpg", 1920, 1080);
    Browse(src, "bmp,jpg,png");
    ASSERT_EQ(ImageFileCount, 5);
    PretendBuilt(true);
  }
};

TEST_F(ShrinkTest, SelectedPicturesAreScaledIntoTheBoxAndDeselected) {
  // All pictures except sq.bmp (index 2) are selected.
  for (int k : {0, 1, 3, 4}) Select(k);
  ASSERT_EQ(SelectedCount, 4);
  script.modalAnswers = {ChooseFolder(out), Compression(90)};
  catlog_f->N5Click();

  ASSERT_GE(script.modalCaptions.size(), 1u);
  // The first dialog shown by the shrink is Form5, and its caption is checked here as well as in
  // the recorded list.
  EXPECT_EQ(script.modalCaptions[0], "縮少");
  EXPECT_EQ(Form5->Caption(), "縮少");
  const struct {
    const char* name;
    int w, h;
  } outputs[] = {{"big.jpg", 100, 75}, {"small.jpg", 100, 80}, {"tiny.jpg", 99, 66},
                 {"wide.jpg", 99, 56}};
  for (const auto& o : outputs) {
    graphics::Bitmap b;
    graphics::LoadJpegFile(out + "/" + o.name, b);
    EXPECT_EQ(b.Width(), o.w) << o.name;
    EXPECT_EQ(b.Height(), o.h) << o.name;
    // The picture itself, not a blank: red on the left, blue on the right.
    const Rgb left = At(b, 2, o.h / 2), right = At(b, o.w - 3, o.h / 2);
    EXPECT_GT(left.r, 180) << o.name;
    EXPECT_LT(left.b, 80) << o.name;
    EXPECT_GT(right.b, 180) << o.name;
    EXPECT_LT(right.r, 80) << o.name;
  }
  // sq.bmp was not selected, so nothing is written for it.
  EXPECT_FALSE(testsupport::Exists(out + "/sq.jpg"));
  EXPECT_EQ(SelectedCount, 0);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(SelectionTable[k].Selected, 0) << k;
  // (5, 108) lies on the mark line under cell 0, which must be white again once the cell is
  // deselected.
  EXPECT_EQ(catlog_f->Canvas.PixelColor(5, 108), 0xFFFFFFu) << "the mark is erased";
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].text, "選択された4 ファイル を縮小しＳａｖｅ　しました");
  EXPECT_EQ(script.boxes[0].caption, "報告");
  // ScaleBox is zeroed after the command finishes.
  EXPECT_EQ(ScaleBox, 0.0f);
}

TEST_F(ShrinkTest, NothingSelectedIsRefused) {
  catlog_f->N5Click();
  ASSERT_EQ(script.boxes.size(), 1u);
  // With no selection the command only warns; no folder or compression dialog is shown.
  EXPECT_EQ(script.boxes[0].text, "選択されたフｱイルがありません");
  EXPECT_EQ(script.boxes[0].caption, "警告");
  EXPECT_TRUE(script.modalCaptions.empty());
}

TEST_F(ShrinkTest, CancelsAndEmptyBoxesWriteNothingAndSayNothing) {
  Select(1);
  // The runs go in order against the same single selection: the folder dialog cancelled, the
  // compression dialog cancelled, then a box of 0 and a negative box. Each must leave the
  // selection and ScaleBox as they were and write nothing.
  const std::vector<std::function<void()>> runs = {
      [] {},  // the destination dialog closed
      [&] { script.modalAnswers = {ChooseFolder(out)}; },  // the compression dialog closed
      [&] { script.modalAnswers = {ChooseFolder(out), Compression(0, "0")}; },
      [&] { script.modalAnswers = {ChooseFolder(out), Compression(0, "-40")}; },
  };
  for (const auto& prepare : runs) {
    prepare();
    catlog_f->N5Click();
    EXPECT_TRUE(script.boxes.empty());
    EXPECT_TRUE(std::filesystem::is_empty(out));
    EXPECT_EQ(SelectedCount, 1);
    EXPECT_EQ(SelectionTable[1].Selected, 255);
    EXPECT_EQ(ScaleBox, 0.0f);
  }
}

TEST_F(ShrinkTest, BusyCatalogIgnoresBothCommands) {
  Select(0);
  // Any nonzero CatalogBusy makes both commands return before their first dialog. It is set back
  // to 0 after the checks.
  CatalogBusy = 255;
  catlog_f->N5Click();
  catlog_f->Save1Click();
  EXPECT_TRUE(script.modalCaptions.empty());
  EXPECT_TRUE(script.saveDialogProposals.empty());
  EXPECT_TRUE(script.boxes.empty());
  CatalogBusy = 0;
}

TEST_F(ShrinkTest, APictureThatIsNeitherJpegNorBmpEndsTheCommand) {
  exporttest::WritePng(src + "/sn.png", 10, 10);  // sorts between small.bmp and sq.bmp
  Browse(src, "bmp,jpg,png");
  ASSERT_EQ(ImageFileList[2].FileName, "sn.png");
  PretendBuilt(true);
  // small.bmp (1), sn.png (2) and tiny.bmp (4) are selected, in list order.
  for (int k : {1, 2, 4}) Select(k);
  script.modalAnswers = {ChooseFolder(out), Compression()};
  ui::Guard([] { catlog_f->N5Click(); });
  // small.bmp is written and deselected before sn.png raises the error. tiny.bmp after it is never
  // reached, so it and sn.png stay selected, and the count drops to 2.
  EXPECT_TRUE(testsupport::Exists(out + "/small.jpg"));
  EXPECT_FALSE(testsupport::Exists(out + "/sn.jpg"));
  EXPECT_FALSE(testsupport::Exists(out + "/tiny.jpg"));
  EXPECT_EQ(SelectionTable[1].Selected, 0);
  EXPECT_EQ(SelectionTable[2].Selected, 255);
  EXPECT_EQ(SelectionTable[4].Selected, 255);
  EXPECT_EQ(SelectedCount, 2);
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].caption, ui::ApplicationTitle());
  // ScaleBox is zeroed even when the command ends with an error.
  EXPECT_EQ(ScaleBox, 0.0f);
}

}  // namespace
