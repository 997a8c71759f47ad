// The road from the list to the map: build the catalog, save it as
// index.jpg in the listed folder, make the map over it.
#include <gtest/gtest.h>

#include "app/startup.h"
#include "app/tovra1.h"
#include "catalog/catlog1.h"
#include "catalog/selection.h"
#include "ui/dialogs.h"
#include "formats/convert_fixture.h"
#include "forms/catlog.h"
#include "forms/form1.h"
#include "forms/form4.h"
#include "html/html_source.h"

namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class CatalogRoad : public exporttest::PictureWindowsTest {
 protected:
  void SetUp() override {
    exporttest::PictureWindowsTest::SetUp();
    CommandLineText = "/opt/view/show";  // keeps the drive set-up out of it
    src = dir.MakeDir("pics");
    // index.jpg sorts between the a's and the z's.
    for (const char* stem : {"a1", "a2", "a3", "a4", "a5", "z1", "z2", "z3", "z4", "z5"}) {
      exporttest::WriteBmp(src + "/" + stem + ".bmp", 8, 6);
      names.push_back(std::string(stem) + ".bmp");
    }
    Browse(src, "bmp,jpg");
    Form1->RadioButton1->setChecked(true);
    ASSERT_EQ(ImageFileCount, 10);
  }
  void TearDown() override {
    CommandLineText.clear();
    exporttest::PictureWindowsTest::TearDown();
  }

  std::vector<std::string> Listed() const {
    std::vector<std::string> listed;
    for (int i = 0; i < ImageFileCount; ++i) listed.push_back(ImageFileList[static_cast<size_t>(i)].FileName);
    return listed;
  }

  std::string src;
  std::vector<std::string> names;
};

TEST_F(CatalogRoad, TheMapHasOneAreaPerThumbnailAfterTheCatalogIsSavedBesideThem) {
  std::string source;
  std::vector<std::string> listedAfterSave, listedAfterPaint;
  script.modalAnswers.push_back([&](ui::TForm& form) {
    ASSERT_EQ(&form, catlog_f);
    ASSERT_EQ(BuiltCount, 10);
    script.savePaths = {src + "/index.jpg"};
    catlog_f->Save1Click();
    listedAfterSave = Listed();
    // The main window behind repaints while the catalog is open.
    Form1->FormPaint();
    listedAfterPaint = Listed();
    catlog_f->N4Click();
    form.close();
  });
  script.modalAnswers.push_back(exporttest::Compression(90));
  script.modalAnswers.push_back([&](ui::TForm& form) {
    ASSERT_EQ(&form, Form4);
    Form4->N3Click();
    source = Form4->SourceBytes();
    form.close();
  });
  Form1->N1Click();
  ASSERT_TRUE(testsupport::Exists(src + "/index.jpg"));
  EXPECT_EQ(listedAfterSave, names);
  EXPECT_EQ(listedAfterPaint, names);
  EXPECT_EQ(source, html::MapSource(names, html::LayoutFor(true), "indx.jpg"));
  EXPECT_EQ(Count(source, "<AREA "), 10u);
  EXPECT_EQ(source.find("index.jpg"), std::string::npos);
  // Closed, the catalog gives the list back to the folder.
  EXPECT_EQ(ImageFileCount, 11);
  EXPECT_EQ(ImageFileList[5].FileName, "index.jpg");
  EXPECT_EQ(Form1->ListBox1->Count(), 11);
}

TEST_F(CatalogRoad, TheCatalogsOwnCommandsAfterTheSaveKeepItsEntriesInStep) {
  std::vector<std::string> listed;
  int entries = -1;
  script.modalAnswers.push_back([&](ui::TForm&) {
    script.savePaths = {src + "/index.jpg"};
    catlog_f->Save1Click();
    // Delete the first thumbnail: the list follows the catalog, not the folder.
    HitX = 0;
    HitY = 0;
    ToggleSelection();
    script.answers.push_back(ui::IDOK);
    catlog_f->Delete1Click();
    listed = Listed();
    entries = BuiltCount;
    catlog_f->close();
  });
  script.modalAnswers.push_back(exporttest::Compression(90));
  Form1->N1Click();
  std::vector<std::string> expected(names.begin() + 1, names.end());
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(entries, 9);
}

}  // namespace
