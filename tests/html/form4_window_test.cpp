// The HTML source window: commands, page wrapping, saving the text's bytes.
#include <gtest/gtest.h>

#include <QTextCursor>
#include <functional>

#include "app/startup.h"
#include "app/tovra1.h"
#include "forms/form1.h"
#include "forms/form4.h"
#include "html/html_source.h"
#include "support/windows_fixture.h"

namespace {

// Puts a CR before every LF, so "a\nb" becomes "a\r\nb". This makes the widget's plain text
// comparable with the generated source.
std::string Crlf(std::string s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The default names mix ASCII, CJK characters with a space and an ampersand, and a .bmp name. This
// way, escaping and encoding show up in every comparison.
class HtmlWindowTest : public testsupport::WindowsTest {
 protected:
  void SetUp() override {
    testsupport::WindowsTest::SetUp();
    SetNames({"a.jpg", "写真 1&2.jpg", "c.bmp"});
  }

  // Fills ImageFileCount and the first entries of ImageFileList from names. It keeps a copy in
  // names_ so that tests can build the expected source with the same list.
  void SetNames(const std::vector<std::string>& names) {
    ImageFileCount = static_cast<int>(names.size());
    for (size_t i = 0; i < names.size(); ++i) ImageFileList[i].FileName = names[i];
    names_ = names;
  }

  // The text area's content with CR LF line ends.
  std::string Shown() const { return Crlf(Form4->RichEdit1->toPlainText().toStdString()); }

  std::vector<std::string> names_;
};

// RadioButton1 picks the small layout, matching LayoutFor(true), and RadioButton2 the large one.
// Each pass checks that FormActivate empties the text, and that N3 then shows the map and N4 the
// table, built with the default edit values "indx.jpg", "3" and "-3".
TEST_F(HtmlWindowTest, MapAndTableFragmentsFollowTheThumbnailSize) {
  for (bool small : {true, false}) {
    (small ? Form1->RadioButton1 : Form1->RadioButton2)->setChecked(true);
    Form4->FormActivate();
    EXPECT_TRUE(Form4->RichEdit1->toPlainText().isEmpty());
    const html::HtmlLayout layout = html::LayoutFor(small);
    Form4->N3Click();
    EXPECT_EQ(Shown(), html::MapSource(names_, layout, "indx.jpg"));
    Form4->N4Click();
    EXPECT_EQ(Shown(), html::TableSource(names_, layout, "3", "-3"));
  }
}

// The image name comes from Edit4, the table border from Edit3 and the font size from Edit2. That
// is why "+2" and "0" show up as FONT SIZE=+2 and BORDER=0.
TEST_F(HtmlWindowTest, TheEditsGoIntoTheSource) {
  Form4->FormActivate();
  Form4->Edit4->setText("cat.jpg");
  Form4->Edit3->setText("0");
  Form4->Edit2->setText("+2");
  Form4->N3Click();
  EXPECT_NE(Shown().find("<IMG SRC=\"cat.jpg\" ALIGN=BOTTOM"), std::string::npos);
  Form4->N4Click();
  // rfind with a start position of 0 only matches at the very beginning, so this checks that the
  // table source starts with those lines.
  EXPECT_EQ(Shown().rfind("<CENTER>\r\n<TABLE BORDER=0>\r\n", 0), 0u);
  EXPECT_NE(Shown().find("<TD><FONT SIZE=+2>a.jpg</FONT></TD>\r\n"), std::string::npos);
}

// The page-wrapping commands add PageHead and PageFoot to their own output only. WrapInPage is
// false again afterwards, so the bare N3 and N4 commands that follow come out unwrapped.
TEST_F(HtmlWindowTest, HtmlCommandsWrapOnlyTheirOwnResult) {
  Form4->FormActivate();
  const html::HtmlLayout layout = html::LayoutFor(true);
  const std::string map = html::MapSource(names_, layout, "indx.jpg");
  Form4->MapHTML1Click();
  EXPECT_EQ(Shown(), html::PageHead() + map + html::PageFoot());
  EXPECT_FALSE(Form4->WrapInPage);
  Form4->N3Click();
  EXPECT_EQ(Shown(), map);
  const std::string table = html::TableSource(names_, layout, "3", "-3");
  Form4->TableHTML1Click();
  EXPECT_EQ(Shown(), html::PageHead() + table + html::PageFoot());
  Form4->N4Click();
  EXPECT_EQ(Shown(), table);
}

TEST_F(HtmlWindowTest, SaveWritesTheBytesAndRemembersTheName) {
  Form4->FormActivate();
  Form4->TableHTML1Click();
  const std::string expected = html::WrapInPageText(
      html::TableSource(names_, html::LayoutFor(true), "3", "-3"));
  const std::string path = dir / "page.html";
  // The three queued answers serve three dialogs: save to path, cancel (the empty answer), then
  // save to path again.
  script.savePaths = {path, "", path};
  Form4->Save1Click();
  EXPECT_EQ(testsupport::ReadFile(path), expected);
  EXPECT_FALSE(Form4->RichEdit1->document()->isModified());
  EXPECT_EQ(Form4->LastHtmlFileName, path);
  // Cancelled, then saved again: the last name is offered both times.
  Form4->Save1Click();
  Form4->Save1Click();
  // The first proposal comes before any save, so only entries 1 and 2 must carry the remembered
  // name.
  ASSERT_EQ(script.saveDialogProposals.size(), 3u);
  EXPECT_EQ(script.saveDialogProposals[1], path);
  EXPECT_EQ(script.saveDialogProposals[2], path);
  EXPECT_TRUE(script.boxes.empty());
}

// Text typed with a bare LF, then saved, must come out with CR LF line ends. Saving must also
// clear the document's modified flag.
TEST_F(HtmlWindowTest, AnEditedTextIsSavedAsShownWithCrLf) {
  Form4->FormActivate();
  Form4->N3Click();
  QTextCursor end = Form4->RichEdit1->textCursor();
  end.movePosition(QTextCursor::End);
  end.insertText("<P>extra line</P>\nlast");
  Form4->RichEdit1->setTextCursor(end);
  EXPECT_TRUE(Form4->RichEdit1->document()->isModified());
  const std::string path = dir / "edited.html";
  script.savePaths = {path};
  Form4->Save1Click();
  const std::string bytes = testsupport::ReadFile(path);
  EXPECT_EQ(bytes, html::MapSource(names_, html::LayoutFor(true), "indx.jpg") +
                       "<P>extra line</P>\r\nlast");
  EXPECT_FALSE(Form4->RichEdit1->document()->isModified());
}

// The folder does not exist, so the write fails. Exactly one message box must appear, with caption
// "警告" and a text that contains the full path.
TEST_F(HtmlWindowTest, AFailedSaveIsReported) {
  Form4->FormActivate();
  Form4->N3Click();
  const std::string path = dir / "missing-folder/page.html";
  script.savePaths = {path};
  Form4->Save1Click();
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].caption, "警告");
  EXPECT_NE(script.boxes[0].text.find(path), std::string::npos);
}

// The 1000 names run from picture1000.jpg to picture1999.jpg. The shown text and the saved file
// must both match the full generated page, so nothing may be cut off on the way.
TEST_F(HtmlWindowTest, TheTextAreaHoldsAThousandEntries) {
  std::vector<std::string> many;
  for (int i = 0; i < 1000; ++i) many.push_back("picture" + std::to_string(1000 + i) + ".jpg");
  SetNames(many);
  Form1->RadioButton2->setChecked(true);
  Form4->FormActivate();
  Form4->TableHTML1Click();
  const std::string expected =
      html::WrapInPageText(html::TableSource(many, html::LayoutFor(false), "3", "-3"));
  EXPECT_EQ(Shown(), expected);
  const std::string path = dir / "all.html";
  script.savePaths = {path};
  Form4->Save1Click();
  EXPECT_EQ(testsupport::ReadFile(path), expected);
}

// Undo reverses only the last step, the paste, so the text is empty again, as it was right after
// the cut.
TEST_F(HtmlWindowTest, EditCommandsWorkOnTheSelection) {
  Form4->FormActivate();
  Form4->RichEdit1->setPlainText("alpha beta");
  Form4->RichEdit1->selectAll();
  Form4->Cut1Click();
  EXPECT_TRUE(Form4->RichEdit1->toPlainText().isEmpty());
  Form4->Paste2Click();
  EXPECT_EQ(Form4->RichEdit1->toPlainText().toStdString(), "alpha beta");
  Form4->Undo1Click();
  EXPECT_TRUE(Form4->RichEdit1->toPlainText().isEmpty());
}

}  // namespace

namespace {

// The names carry bytes that text widgets and codecs tend to alter. The saved file must hold
// exactly the generated bytes, with a CR or LF inside a name left as a lone byte and not turned
// into CR LF.
TEST_F(HtmlWindowTest, TheSavedFileHoldsTheBytesGeneratedForEveryName) {
  // Bytes no text conversion keeps: invalid UTF-8, CR and LF inside names,
  // a no-break space, a Shift-JIS pair ending in 0x5C.
  SetNames({"bad\xff.jpg", "cr\rin.jpg", "lf\nin.jpg", "both\r\n.jpg", "nbsp\xc2\xa0.jpg", "sjis\x83\x5c.jpg"});
  Form4->FormActivate();
  const html::HtmlLayout layout = html::LayoutFor(true);
  // Each case pairs a command with the bytes it must save. The lambdas capture nothing because
  // they reach the window through the global Form4.
  struct Case {
    std::function<void()> command;
    std::string expected;
  } cases[] = {
      {[] { Form4->MapHTML1Click(); }, html::WrapInPageText(html::MapSource(names_, layout, "indx.jpg"))},
      {[] { Form4->N3Click(); }, html::MapSource(names_, layout, "indx.jpg")},
      {[] { Form4->TableHTML1Click(); }, html::WrapInPageText(html::TableSource(names_, layout, "3", "-3"))},
      {[] { Form4->N4Click(); }, html::TableSource(names_, layout, "3", "-3")},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    cases[i].command();
    // Each case saves to its own file, odd0.html to odd3.html, so no save overwrites another
    // case's result.
    const std::string path = dir / ("odd" + std::to_string(i) + ".html");
    script.savePaths = {path};
    Form4->Save1Click();
    const std::string bytes = testsupport::ReadFile(path);
    EXPECT_EQ(bytes, cases[i].expected);
    // The searched byte sequence must appear nowhere, which would show that some byte of a name
    // was replaced during saving.
    EXPECT_EQ(bytes.find("\xef\xbf\xbd"), std::string::npos);
    EXPECT_NE(bytes.find("cr\rin.jpg"), std::string::npos);
    EXPECT_NE(bytes.find("lf\nin.jpg"), std::string::npos);
  }
  EXPECT_TRUE(script.boxes.empty());
}

}  // namespace
