// The four conversion commands of the main window and the compression
// dialog, on real folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "app/startup.h"
#include "app/tovra1.h"
#include "catalog/catlog1.h"
#include "formats/convert.h"
#include "forms/form1.h"
#include "forms/form7.h"
#include "formats/convert_fixture.h"
#include "ui/dialogs.h"
#include "support/exif_fixture.h"
#include "ui/guard.h"
#include "support/special_files.h"

namespace {

using exporttest::ChooseFolder;
using exporttest::Compression;

// Lists the plain names in a folder without descending into subfolders, then sorts them byte-wise.
// The order of directory_iterator is unspecified, so sorting lets the tests compare against fixed
// vectors. Upper case sorts before lower case, which is why "B.jpg" comes before "a.jpg" in the
// expected lists.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class ConvertTest : public exporttest::PictureWindowsTest {
 protected:
  void SetUp() override {
    exporttest::PictureWindowsTest::SetUp();
    // The two PNG commands depend on entry 2 of the format table being PNG. Checking it here makes
    // a missing plug-in fail once, in set-up, with a clear message.
    ASSERT_EQ(FormatTable[2].Extension, ".PNG") << "the PNG plug-in was not found";
    src = dir.MakeDir("src");
    out = dir.MakeDir("out");
    exporttest::WriteBmp(src + "/a.bmp", 40, 30);
    exporttest::WriteBmp(src + "/B.BMP", 20, 10);
    exporttest::WriteJpeg(src + "/c.jpg", 64, 48);
    exporttest::WriteJpeg(src + "/D.JPG", 16, 32);
    exporttest::WritePng(src + "/e.png", 12, 8);
    // The file's content is text, but its name makes the list take it as a PNG, so it is counted
    // among the six. The PNG-to-BMP test relies on it being listed but undecodable.
    dir.Write("src/bad.png", "this is no picture");
    Browse(src, "bmp,jpg,png");
    ASSERT_EQ(ImageFileCount, 6);
  }

  std::string src, out;
};

// The name and pixel size an output file must have once it is decoded again.
struct Output {
  std::string name;
  int width, height;
};

// One row of the command table. handler is called on Form1 through a member pointer. asksQuality
// says whether the compression dialog follows the folder dialog, which decides how many answers to
// queue and how many dialogs must be seen.
struct CommandCase {
  const char* title;
  void (TForm1::*handler)();
  bool asksQuality;
  std::vector<Output> outputs;  // sorted by name
};

TEST_F(ConvertTest, EachCommandConvertsItsFormatIntoTheChosenFolder) {
  // Each command takes only its source format, matching the extension in either case. For example,
  // B.BMP and a.bmp become B.jpg and a.jpg: the base name is kept and the new extension is lower
  // case. The bad PNG yields nothing.
  const CommandCase cases[] = {
      {"BMP to JPG", &TForm1::N7Click, true, {{"B.jpg", 20, 10}, {"a.jpg", 40, 30}}},
      {"JPG to BMP", &TForm1::N8Click, false, {{"D.bmp", 16, 32}, {"c.bmp", 64, 48}}},
      {"PNG to BMP", &TForm1::PNGBMP1Click, false, {{"e.bmp", 12, 8}}},
      {"PNG to JPG", &TForm1::PNGJPG1Click, true, {{"e.jpg", 12, 8}}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.title);
    // out is emptied for each case, so FilesIn sees only what this command wrote.
    std::filesystem::remove_all(out);
    std::filesystem::create_directory(out);
    script.boxes.clear();
    script.modalCaptions.clear();
    // Answers are consumed in the order the dialogs are shown: the destination folder first, then
    // the compression dialog when there is one.
    script.modalAnswers.push_back(ChooseFolder(out));
    if (c.asksQuality) script.modalAnswers.push_back(Compression());
    (Form1->*c.handler)();

    // All queued answers being used up, together with the dialog count, shows that no dialog was
    // skipped or shown twice.
    EXPECT_EQ(script.modalCaptions.size(), c.asksQuality ? 2u : 1u);
    EXPECT_TRUE(script.modalAnswers.empty());
    std::vector<std::string> names;
    for (const Output& o : c.outputs) names.push_back(o.name);
    EXPECT_EQ(FilesIn(out), names);
    ASSERT_EQ(script.boxes.size(), 1u);
    // The report begins with the number of files written, so a skipped or doubled file would
    // change it.
    EXPECT_EQ(script.boxes[0].text, std::to_string(c.outputs.size()) + "　Ｆｉｌｅを変換しました");
    EXPECT_EQ(script.boxes[0].caption, "報告");
    EXPECT_EQ(script.boxes[0].buttons, ui::MB_OK);
    for (const Output& o : c.outputs) {
      const std::string path = out + "/" + o.name;
      graphics::Bitmap b;
      // BMP outputs must be 24-bit. A JPEG output is checked by its signature before loading, so a
      // wrongly named file fails with its name instead of a decode error.
      if (o.name.ends_with(".bmp")) {
        EXPECT_EQ(exporttest::BmpBitCount(path), 24) << o.name;
        graphics::LoadBmpFile(path, b);
      } else {
        ASSERT_TRUE(exporttest::IsJpegFile(path)) << o.name;
        graphics::LoadJpegFile(path, b);
      }
      EXPECT_EQ(b.Width(), o.width) << o.name;
      EXPECT_EQ(b.Height(), o.height) << o.name;
    }
  }
}

TEST_F(ConvertTest, TaggedPhotosAreWrittenUprightAndUntaggedOnesAsBefore) {
  using testsupport::AsString;
  using testsupport::ByteOrder;
  using testsupport::ExifPayload;
  using testsupport::InsertApp1;
  const std::string photos = dir.MakeDir("photos");
  for (int o = 1; o <= 8; ++o) {
    // Odd orientations use Intel byte order and even ones use Motorola, so both byte orders of the
    // tag block are read.
    const ByteOrder order = o % 2 ? ByteOrder::Intel : ByteOrder::Motorola;
    dir.Write("photos/t" + std::to_string(o) + ".jpg",
              testsupport::AsString(testsupport::TaggedJpeg(64, 32, o, order)));
  }
  // The same stored pixels without a block, with orientation 1, and with
  // a block whose entry count runs past its end.
  const std::vector<uint8_t> plain = graphics::EncodeJpeg(testsupport::StoredQuadrants(64, 32, 1), 95);
  dir.Write("photos/plain.jpg", AsString(plain));
  dir.Write("photos/one.jpg", AsString(InsertApp1(plain, ExifPayload(1, ByteOrder::Intel))));
  const auto huge = testsupport::ExifDamage::HugeEntryCount;
  dir.Write("photos/lying.jpg", AsString(InsertApp1(plain, ExifPayload(6, ByteOrder::Motorola, huge))));
  Browse(photos, "jpg");
  // Eleven files: the eight tagged photos plus plain, one and lying.
  ASSERT_EQ(ImageFileCount, 11);
  script.modalAnswers.push_back(ChooseFolder(out));
  // JPG to BMP asks only for the folder, so one answer is enough.
  Form1->N8Click();
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].text, "11　Ｆｉｌｅを変換しました");
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE(o);
    const std::string path = out + "/t" + std::to_string(o) + ".bmp";
    EXPECT_EQ(exporttest::BmpBitCount(path), 24);
    graphics::Bitmap b;
    graphics::LoadBmpFile(path, b);
    EXPECT_EQ(b.Width(), 64);
    EXPECT_EQ(b.Height(), 32);
    // Every orientation from 1 to 8 must come out 64 x 32 with the same quadrant layout. This
    // means the tag was applied before writing.
    EXPECT_EQ(testsupport::QuadrantLayout(b), "RGBY");
  }
  const std::string untagged = testsupport::ReadFile(out + "/plain.bmp");
  ASSERT_FALSE(untagged.empty());
  // A byte-for-byte match with the untagged output shows that orientation 1 and a damaged block
  // both leave the pixels as stored.
  EXPECT_TRUE(testsupport::ReadFile(out + "/one.bmp") == untagged);
  EXPECT_TRUE(testsupport::ReadFile(out + "/lying.bmp") == untagged);
}

TEST_F(ConvertTest, QualityComesFromTheTrackBarAndStartsAtThirtyEachTime) {
  graphics::Bitmap source;
  graphics::LoadBmpFile(src + "/a.bmp", source);
  const std::vector<uint8_t> at30 = graphics::EncodeJpeg(source, 30);
  const std::vector<uint8_t> at85 = graphics::EncodeJpeg(source, 85);
  // Both encodings are made from the same source. They must differ so that the byte comparisons
  // below can tell which quality the command used.
  ASSERT_NE(at30, at85);
  auto written = [&] {
    const std::string s = testsupport::ReadFile(out + "/a.jpg");
    return std::vector<uint8_t>(s.begin(), s.end());
  };

  script.modalAnswers = {ChooseFolder(out), Compression(85)};
  Form1->N7Click();
  // The value the track bar was moved to is the value left in JpegQuality after OK.
  EXPECT_EQ(JpegQuality, 85);
  EXPECT_EQ(written(), at85);

  // The next showing starts again at 30, whatever was chosen before.
  script.modalAnswers = {ChooseFolder(out), Compression()};
  // Compression() without an argument leaves the track bar where activation put it.
  Form1->N7Click();
  EXPECT_EQ(JpegQuality, 30);
  EXPECT_EQ(written(), at30);
}

TEST_F(ConvertTest, NoFileOfTheFormatIsReportedAfterTheDialogs) {
  const std::string only = dir.MakeDir("only");
  exporttest::WriteJpeg(only + "/x.jpg", 8, 8);
  Browse(only, "bmp,jpg,png");
  script.modalAnswers = {ChooseFolder(out), Compression()};
  // x.jpg is the only file, so BMP to JPG finds nothing to convert.
  Form1->N7Click();
  // Both dialogs are still shown; the search for files happens only after them.
  EXPECT_EQ(script.modalCaptions.size(), 2u);
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].text, "変換するＦｉｌｅがありませんでした");
  EXPECT_EQ(script.boxes[0].caption, "報告");
  EXPECT_TRUE(FilesIn(out).empty());
}

TEST_F(ConvertTest, APngItsPlugInCannotDecodeIsNeitherWrittenNorCounted) {
  script.modalAnswers = {ChooseFolder(out)};
  // bad.png is listed but cannot be decoded, so only e.bmp is written and the count is 1.
  Form1->PNGBMP1Click();
  EXPECT_EQ(FilesIn(out), std::vector<std::string>{"e.bmp"});
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].text, "1　Ｆｉｌｅを変換しました");
}

TEST_F(ConvertTest, CancellingEitherDialogConvertsNothingAndSaysNothing) {
  // The destination dialog closed by its close box.
  Form1->N7Click();
  EXPECT_EQ(script.modalCaptions.size(), 1u);
  // The compression dialog closed by its close box, then by 中止.
  script.modalAnswers = {ChooseFolder(out)};
  Form1->N7Click();
  EXPECT_EQ(JpegQuality, 0);
  script.modalAnswers = {ChooseFolder(out),
                         [](ui::TForm& f) { dynamic_cast<TForm7&>(f).Button2Click(); }};
  Form1->PNGJPG1Click();
  EXPECT_EQ(JpegQuality, 0);
  EXPECT_EQ(ScaleBox, 0.0f);
  // 1 + 2 + 2 dialogs: the folder dialog alone, then folder and compression twice.
  EXPECT_EQ(script.modalCaptions.size(), 5u);
  EXPECT_TRUE(script.boxes.empty());
  EXPECT_TRUE(FilesIn(out).empty());
}

TEST_F(ConvertTest, AnEmptyListAsksNothing) {
  Browse(dir.MakeDir("empty"), "bmp,jpg,png");
  ASSERT_EQ(ImageFileCount, 0);
  // The command returns before any dialog when the list is empty.
  Form1->N8Click();
  EXPECT_TRUE(script.modalCaptions.empty());
  EXPECT_TRUE(script.boxes.empty());
}

TEST_F(ConvertTest, ConvertingIntoTheListedFolderAddsTheOutputsToTheList) {
  // Browsing after this write lists the stale a.jpg, so the count before the command is 7.
  dir.Write("src/a.jpg", "old content");  // replaced without asking
  Browse(src, "bmp,jpg,png");
  const int before = ImageFileCount;
  script.modalAnswers = {ChooseFolder(src), Compression()};
  Form1->N7Click();
  EXPECT_TRUE(exporttest::IsJpegFile(src + "/a.jpg"));
  EXPECT_TRUE(exporttest::IsJpegFile(src + "/B.jpg"));
  // The list is refreshed after converting into the folder it shows, but only B.jpg adds an entry.
  EXPECT_EQ(ImageFileCount, before + 1);  // B.jpg is new, a.jpg was listed
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].text, "2　Ｆｉｌｅを変換しました");
}

TEST_F(ConvertTest, AFaultyPictureEndsTheCommandWithTheErrorAndNoReport) {
  dir.Write("src/B0.bmp", "BM broken");
  Browse(src, "bmp,jpg,png");
  script.modalAnswers = {ChooseFolder(out), Compression()};
  // Guard catches the error the command raises and shows it in a box titled with the application
  // name, in place of the report.
  ui::Guard([] { Form1->N7Click(); });
  // B.BMP sorts first and is written; B0.bmp fails; a.bmp after it is not reached.
  EXPECT_EQ(FilesIn(out), std::vector<std::string>{"B.jpg"});
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].caption, ui::ApplicationTitle());
  EXPECT_TRUE(script.boxes[0].text.starts_with("Bitmap image is not valid")) << script.boxes[0].text;
}

// The list holds a.jpg plus special files with picture names. Each one must stop the command with
// an error message rather than block on reading it.
TEST_F(ConvertTest, SpecialFilesNamedLikePicturesEndTheCommandWithoutWaiting) {
  const std::string sp = dir.MakeDir("special");
  exporttest::WriteJpeg(sp + "/a.jpg", 8, 8);
  auto specials = testsupport::MakeSpecialFiles(sp, ".jpg");  // f.jpg, z.jpg, n.jpg
  ASSERT_GE(specials.size(), 2u);
  // Sorting by path makes the order in which the specials are met the same on every run.
  std::sort(specials.begin(), specials.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  for (const auto& [what, path] : specials) {
    SCOPED_TRACE(what);
    // Only the FIFO case is given its real path; the other kinds get a path that does not exist.
    testsupport::FifoUnblocker unblock(what == "FIFO" ? path : dir / "none");
    Browse(sp, "bmp,jpg,png");
    script.boxes.clear();
    script.modalAnswers = {ChooseFolder(out)};
    ui::Guard([] { Form1->N8Click(); });
    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0].text, "Cannot read file \"" + path + "\": " +
                                        (what == "FIFO" ? "is a FIFO, not a picture file" : "is a device, not a picture file"));
    // a.jpg sorts before every special file, so it is converted before the error stops the
    // command.
    EXPECT_TRUE(testsupport::Exists(out + "/a.bmp"));
    // The next special file is met once this one is gone.
    ASSERT_EQ(std::remove(path.c_str()), 0);
  }
}

class CompressionDialogTest : public testsupport::WindowsTest {};

// The track bar is moved to 77 before each showing, so reading 30 proves that activation reset it.
// With a box of 0 the size fields are hidden, and OK leaves ScaleBox as it was.
TEST_F(CompressionDialogTest, ActivationResetsTheTrackBarAndShowsTheSizeOnlyForABox) {
  for (float box : {0.0f, 100.0f}) {
    ScaleBox = box;
    Form7->TrackBar1->setValue(77);
    bool sizeShown = true;
    script.modalAnswers.push_back([&](ui::TForm& f) {
      auto& d = dynamic_cast<TForm7&>(f);
      EXPECT_EQ(d.TrackBar1->value(), 30);
      EXPECT_EQ(d.Label2->text().toStdString(), "30");
      sizeShown = d.LabeledEdit1->Edit()->isVisible() && d.LabeledEdit1->Label()->isVisible();
      d.Button1Click();
    });
    Form7->ShowModal();
    EXPECT_EQ(sizeShown, box != 0) << box;
    EXPECT_EQ(JpegQuality, 30);
    EXPECT_EQ(ScaleBox, box == 0 ? 0.0f : 100.0f);
  }
}

TEST_F(CompressionDialogTest, TrackBarMovesTheValueAndOkReadsTheSize) {
  ScaleBox = 100;
  // The size text has surrounding spaces; it must still parse to 48.5, and it is kept exactly as
  // typed.
  script.modalAnswers.push_back(Compression(64, " 48.5 "));
  Form7->ShowModal();
  EXPECT_EQ(Form7->Label2->text().toStdString(), "64");
  EXPECT_EQ(JpegQuality, 64);
  EXPECT_EQ(ScaleBox, 48.5f);
  // The size text carries over to the next showing.
  EXPECT_EQ(Form7->LabeledEdit1->Text(), " 48.5 ");
}

TEST_F(CompressionDialogTest, ASizeThatIsNoNumberKeepsTheDialogOpen) {
  // Each text is refused, including an empty one, a trailing letter, "nan", and "1e99", which is
  // too large for a float. The lambda holds text by reference; this is sound because ShowModal
  // runs it within the same iteration.
  for (const std::string text : {"abc", "", "12x", "nan", "1e99"}) {
    ScaleBox = 100;
    script.modalAnswers.push_back([&](ui::TForm& f) {
      auto& d = dynamic_cast<TForm7&>(f);
      d.LabeledEdit1->SetText(text);
      EXPECT_THROW(d.Button1Click(), std::invalid_argument) << text;
      EXPECT_TRUE(d.Showing()) << text;
      // JpegQuality is already 30 when the parse fails, so OK stores the quality before it reads
      // the size.
      EXPECT_EQ(JpegQuality, 30) << "the quality is taken before the size";
      EXPECT_EQ(ScaleBox, 100.0f);
    });
    Form7->ShowModal();
    // Closed afterwards by its close box: a cancel.
    EXPECT_EQ(ScaleBox, 0.0f);
  }
}

TEST_F(CompressionDialogTest, TheCloseBoxCancelsLikeTheCancelButton) {
  ScaleBox = 100;
  JpegQuality = 55;
  // The close box zeroes both values, even the 55 set beforehand.
  Form7->ShowModal();  // no answer: the close box
  EXPECT_EQ(ScaleBox, 0.0f);
  EXPECT_EQ(JpegQuality, 0);
}

}  // namespace
