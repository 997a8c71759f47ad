// Names are bytes: every dialog gives back the very bytes it was shown, and
// a typed name that would reach outside the folder is refused.
#include <gtest/gtest.h>

#include "fileops/file_error.h"
#include "fileops/folder_commands.h"
#include "fileops/rename.h"
#include "forms/form5.h"
#include "forms/rendir.h"
#include "forms/takefile.h"
#include "ui/components.h"
#include "window_fixture.h"

namespace {

using fileops_test::Names;
using testsupport::ReadFile;

// Names no lossy conversion survives: invalid UTF-8, a Shift-JIS pair with
// trail byte 0x5C, an encoded surrogate, CR and LF inside the name.
const std::vector<std::string> kOddNames = {
    "bad\xff.jpg", "sjis\x83\x5c.jpg", "surr\xed\xb2\x80.jpg", "cr\rin.jpg", "lf\nin.jpg", "both\r\n.jpg",
    "nbsp\xc2\xa0.jpg"};

// The trailing underscore keeps the fixture's name apart from the Names function brought in by the
// using-declaration in this namespace.
class Names_ : public fileops_test::WindowTest {
 protected:
  // A name beside the listed folder that only this test uses, typed as
  // "../name", and whether anything landed there.
  std::string Up() const { return "../" + src.path().substr(src.path().rfind('/') + 1) + "-out"; }
  // The three tails cover where a refused name could land: the bare name for a folder or a file
  // without extension, ".jpg" for a single rename that keeps its extension, and "1.jpg" for the
  // first file of a series.
  bool OutsideHas() const {
    for (const char* tail : {"", ".jpg", "1.jpg"}) {
      if (testsupport::Exists(src.path() + "-out" + tail)) return true;
    }
    return false;
  }
  // Clicking OK without touching the edit checks that the bytes put into the dialog come back
  // unchanged.
  void ConfirmUnedited() {
    script.modalAnswers.push_back([](ui::TForm&) { TakeFile->Button1Click(); });
  }
  // The name is captured by value because the lambda runs later, inside the dialog, after the
  // caller's argument may be gone.
  void Type(const std::string& name) {
    script.modalAnswers.push_back([name](ui::TForm&) {
      TakeFile->Edit1->setText(ui::Q(name));
      TakeFile->Button1Click();
    });
  }
};

// Each odd name is renamed to itself. Afterwards the target must equal the name byte for byte, the
// folder must hold only that name, and no box may appear. The file is unlinked at the end so that
// the next name is checked alone.
TEST_F(Names_, TheRenameDialogConfirmedUneditedKeepsEveryByteOfTheName) {
  for (const std::string& name : kOddNames) {
    SCOPED_TRACE(testing::PrintToString(name));
    src.Write(name, "x");
    Select({name});
    ConfirmUnedited();
    Form1->Rename1Click();
    EXPECT_EQ(DialogTarget, name);
    EXPECT_EQ(Names(src.path()), std::set<std::string>{name});
    EXPECT_TRUE(script.boxes.empty());
    ASSERT_EQ(::unlink((src / name).c_str()), 0);
  }
}

// The edit holds the name without its extension, as the result "bad\xff2.jpg" shows. Appending "2"
// keeps the 0xff byte, and ".jpg" is added back afterwards.
TEST_F(Names_, ATypedNameKeepsTheUntouchedBytesAroundTheEdit) {
  src.Write("bad\xff.jpg", "x");
  Select({"bad\xff.jpg"});
  script.modalAnswers.push_back([](ui::TForm&) {
    TakeFile->Edit1->setText(TakeFile->Edit1->text() + "2");
    TakeFile->Button1Click();
  });
  Form1->Rename1Click();
  EXPECT_EQ(Names(src.path()), std::set<std::string>{"bad\xff"
                                                     "2.jpg"});
}

// A series gives each file the typed base name, then its number, then its own extension, so the
// 0xfe and CR bytes of the base appear unchanged in both new names.
TEST_F(Names_, ASerialRenameKeepsTheBytesOfTheBaseName) {
  src.Write("a.jpg", "A");
  src.Write("b.jpg", "B");
  Select({"a.jpg", "b.jpg"});
  Type("\xfe\r");
  Form1->Rename1Click();
  EXPECT_EQ(Names(src.path()), (std::set<std::string>{"\xfe\r"
                                                      "1.jpg",
                                                      "\xfe\r"
                                                      "2.jpg"}));
}

// Each typed name would either leave the folder (via "..", an absolute path or a subfolder) or
// name the folder itself ("." or ".."). Every one draws a single "Bad PathName !", and neither the
// folder, sub nor the sibling outside changes.
TEST_F(Names_, ANameReachingOutOfTheFolderIsRefusedAndNothingMoves) {
  src.MakeDir("sub");
  src.Write("a.jpg", "A");
  src.Write("noext", "N");
  struct Case {
    std::string file, typed;
  } cases[] = {{"a.jpg", Up()}, {"a.jpg", "sub/x"}, {"a.jpg", src.path() + "/sub/abs"},
               {"noext", "."},    {"noext", ".."},    {"noext", "sub/"}};
  const std::set<std::string> before = Names(src.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " -> " + c.typed);
    script.boxes.clear();
    // Every activation sets the filter back; "all" lists the name without a dot.
    Form1->ComboBox1->SetText("all");
    Select({c.file});
    Type(c.typed);
    Form1->Rename1Click();
    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0].text, "Bad PathName !");
    EXPECT_EQ(FileOpKind, fileop_kind::Rename);
    EXPECT_EQ(Names(src.path()), before);
    EXPECT_TRUE(Names(src / "sub").empty());
    EXPECT_FALSE(OutsideHas());
  }
  // A series whose base name holds '/' stops at its first file.
  script.boxes.clear();
  Form1->ComboBox1->SetText("all");
  Select({"a.jpg", "noext"});
  Type("sub/s");
  Form1->Rename1Click();
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].text, "Bad PathName !");
  EXPECT_EQ(Names(src.path()), before);
  EXPECT_TRUE(Names(src / "sub").empty());
}

// Whether the first part exists ("sub") or not ("a"), a name containing '/' is refused, as are "."
// and "..". Once those are refused, a name holding 0xff and LF is made with exactly those bytes.
TEST_F(Names_, AFolderNameReachingOutIsRefusedAndNothingIsMade) {
  src.MakeDir("sub");
  for (const std::string& typed : {Up(), std::string("a/b"), std::string("sub/inner"), std::string("."), std::string("..")}) {
    SCOPED_TRACE(typed);
    script.boxes.clear();
    Type(typed);
    Form1->MkDir1Click();
    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0].text, "Bad PathName !");
    EXPECT_EQ(FileOpKind, fileop_kind::MakeFolder);
    EXPECT_EQ(Names(src.path()), std::set<std::string>{"sub"});
    EXPECT_TRUE(Names(src / "sub").empty());
    EXPECT_FALSE(OutsideHas());
  }
  // The bytes typed are the bytes made.
  Type("new\xff\n");
  Form1->MkDir1Click();
  EXPECT_EQ(Names(src.path()), (std::set<std::string>{"sub", "new\xff\n"}));
}

// The loop checks a name that reaches out, a move into a sibling folder, and "." and ".."; each is
// refused and both folders keep their names.
TEST_F(Names_, TheFolderRenameDialogKeepsBytesAndRefusesNamesReachingOut) {
  const std::string odd = "dir\xff\r";
  src.MakeDir(odd);
  src.MakeDir("other");
  // Update runs first so that renamed folders show under their current names before the matching
  // item is selected.
  const auto highlight = [this](const std::string& path) {
    Form1->DirectoryListBox1->Update();
    for (int i = 0; i < Form1->DirectoryListBox1->count(); ++i) {
      if (Form1->DirectoryListBox1->ItemPath(i) == path) Form1->DirectoryListBox1->SetItemIndex(i);
    }
  };
  for (const std::string& typed : {Up(), std::string("other/in"), std::string("."), std::string("..")}) {
    SCOPED_TRACE(typed);
    script.boxes.clear();
    highlight(src / odd);
    const std::string name = typed;
    script.modalAnswers.push_back([name](ui::TForm&) {
      RENDIR->Edit1->setText(ui::Q(name));
      RENDIR->Button1Click();
    });
    Form1->RENDIR1Click();
    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0].text, "Bad PathName !");
    EXPECT_EQ(Names(src.path()), (std::set<std::string>{odd, "other"}));
    EXPECT_TRUE(Names(src / "other").empty());
    EXPECT_FALSE(OutsideHas());
  }
  // Unedited: the folder keeps its name, shown and given back byte for byte.
  script.boxes.clear();
  highlight(src / odd);
  std::string shown;
  script.modalAnswers.push_back([&shown](ui::TForm&) {
    shown = ui::U(RENDIR->Edit1->text());
    RENDIR->Button1Click();
  });
  Form1->RENDIR1Click();
  EXPECT_EQ(shown, odd);
  EXPECT_TRUE(script.boxes.empty());
  EXPECT_EQ(Names(src.path()), (std::set<std::string>{odd, "other"}));
  // Edited around the odd bytes: the rest of the name is kept.
  highlight(src / odd);
  script.modalAnswers.push_back([](ui::TForm&) {
    RENDIR->Edit1->setText("x" + RENDIR->Edit1->text());
    RENDIR->Button1Click();
  });
  Form1->RENDIR1Click();
  EXPECT_EQ(Names(src.path()), (std::set<std::string>{"x" + odd, "other"}));
}

// The chosen folder comes back with a separator appended and with its 0xfe and CR bytes intact,
// and the copy lands inside that folder.
TEST_F(Names_, TheDestinationDialogGivesBackAFolderNameByteForByte) {
  const std::string odd = dst.MakeDir("to\xfe\r");
  src.Write("bad\xff.jpg", "B");
  Select({"bad\xff.jpg"});
  script.modalAnswers.push_back([odd](ui::TForm&) {
    ASSERT_TRUE(Form5->DirectoryListBox1->SetDirectory(odd));
    Form5->Button1Click();
  });
  Form1->Copy1Click();
  EXPECT_EQ(DialogTarget, odd + "/");
  EXPECT_EQ(ReadFile(odd + "/bad\xff.jpg"), "B");
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].text, "1　Ｆｉｌｅをコピ－しました");
}

}  // namespace
