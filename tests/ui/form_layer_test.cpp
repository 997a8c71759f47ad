// The form layer: modal showings, activation, the exception guard, the
// dialog seam and the components Qt lacks.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QProxyStyle>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <memory>
#include <stdexcept>
#include <vector>

#include "support/dialog_script.h"
#include "support/temp_dir.h"
#include "ui/components.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/guard.h"
#include "ui/look.h"
#include "ui/scale.h"

namespace {

class RecordingForm : public ui::TForm {
 public:
  RecordingForm(std::vector<std::string>& log, std::string name)
      : ui::TForm(name, 200, 100), log_(log), name_(std::move(name)) {}
  void FormActivate() override { log_.push_back(name_ + ".activate"); }
  void FormClose() override { log_.push_back(name_ + ".close"); }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

TEST(FormLayer, ModalShowingActivatesThenReactivatesTheMainWindow) {
  std::vector<std::string> log;
  RecordingForm main(log, "main");
  RecordingForm dialog(log, "dialog");
  RecordingForm inner(log, "inner");
  ui::TForm::SetMainForm(&main);
  testsupport::DialogScript script;
  script.modalAnswers.push_back([&](ui::TForm& f) {
    EXPECT_EQ(&f, &dialog);
    EXPECT_TRUE(f.Showing());
    // A modal form opened from a modal form: the main window's activation
    // waits until the last one has closed.
    inner.ShowModal();
    f.SetModalResult(ui::mrOk);
    f.Close();
  });
  EXPECT_EQ(dialog.ShowModal(), ui::mrOk);
  EXPECT_EQ(log, (std::vector<std::string>{"dialog.activate", "inner.activate", "inner.close",
                                           "dialog.close", "main.activate"}));
  EXPECT_EQ(script.modalCaptions, (std::vector<std::string>{"dialog", "inner"}));
  EXPECT_FALSE(dialog.Showing());
  EXPECT_EQ(ui::TForm::ModalDepth(), 0);
  ui::TForm::SetMainForm(nullptr);
}

TEST(FormLayer, CloseBoxIsACancel) {
  std::vector<std::string> log;
  RecordingForm dialog(log, "d");
  testsupport::DialogScript script;  // no answer: closed by its close box
  EXPECT_EQ(dialog.ShowModal(), ui::mrCancel);
  EXPECT_EQ(log, (std::vector<std::string>{"d.activate", "d.close"}));
}

TEST(FormLayer, OnlyAWindowWithAMinimiseBoxStaysMinimised) {
  struct Case {
    ui::TForm::BorderIcons icons;
    bool staysMinimised;
  };
  const Case cases[] = {{ui::TForm::BorderIcons::MinimiseAndClose, true},
                        {ui::TForm::BorderIcons::CloseOnly, false},
                        {ui::TForm::BorderIcons::None, false}};
  for (const Case& c : cases) {
    std::vector<std::string> log;
    RecordingForm form(log, "f");
    form.SetBorderIcons(c.icons);
    form.show();
    // What a manager does when its own minimise box is clicked.
    form.setWindowState(form.windowState() | Qt::WindowMinimized);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.isMinimized(), c.staysMinimised) << static_cast<int>(c.icons);
    form.hide();
  }
}

TEST(FormLayer, GuardShowsTheExceptionAndGoesOn) {
  testsupport::DialogScript script;
  QAction action(nullptr);
  int after = 0;
  ui::OnTriggered(&action, [&] {
    throw std::runtime_error("Bitmap image is not valid");
  });
  ui::OnTriggered(&action, [&] { ++after; });
  action.trigger();
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_EQ(script.boxes[0].text, "Bitmap image is not valid");
  EXPECT_EQ(script.boxes[0].caption, "Tovra");
  EXPECT_EQ(after, 1);
}

TEST(FormLayer, ScriptAnswersBoxesInOrder) {
  testsupport::DialogScript script;
  script.answers = {ui::IDCANCEL};
  EXPECT_EQ(ui::MessageBox("削除しても良いですか　？", "注意", ui::MB_OKCANCEL), ui::IDCANCEL);
  EXPECT_EQ(ui::MessageBox("x", "y", ui::MB_OKCANCEL), ui::IDOK);
  ui::ShowMessage("plain");
  ASSERT_EQ(script.boxes.size(), 3u);
  EXPECT_EQ(script.boxes[0].caption, "注意");
  EXPECT_EQ(script.boxes[0].buttons, ui::MB_OKCANCEL);
  EXPECT_EQ(script.boxes[2].caption, "Tovra");
  EXPECT_EQ(script.boxes[2].buttons, ui::MB_OK);
}

TEST(FormLayer, DesignPixelsScaleFromOneHundredTwentyDpi) {
  ui::SetScaleFactorForTesting(96.0 / 120.0);
  EXPECT_EQ(ui::S(120), 96);
  EXPECT_EQ(ui::S(672), 538);
  ui::SetScaleFactorForTesting(1.0);
  EXPECT_EQ(ui::S(455), 455);
  ui::SetScaleFactorForTesting(0);
}

TEST(Components, ComboBoxReportsOnlyTheUsersChanges) {
  ui::TComboBox box(nullptr);
  int changes = 0;
  box.OnChange = [&] { ++changes; };
  box.SetText("bmp,jpg");
  box.AddItem("jpg");
  box.ClearItems();
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(box.Text(), "bmp,jpg");
  box.AddItem("png");
  emit box.activated(0);
  EXPECT_EQ(changes, 1);
}

TEST(FormLayer, WorkForTheFirstShowingRunsOnceBeforeTheWindowShows) {
  std::vector<std::string> log;
  RecordingForm form(log, "form");
  std::vector<bool> visibleWhenRun;
  form.WhenFirstShown([&] { visibleWhenRun.push_back(form.isVisible()); });
  form.WhenFirstShown([&] { visibleWhenRun.push_back(form.isVisible()); });
  EXPECT_TRUE(visibleWhenRun.empty());
  form.show();
  EXPECT_EQ(visibleWhenRun, (std::vector<bool>{false, false}));
  form.hide();
  form.show();
  EXPECT_EQ(visibleWhenRun.size(), 2u);
}

TEST(FormLayer, PreparingAHiddenWindowDoesItsFirstShowingWorkOnce) {
  std::vector<std::string> log;
  RecordingForm form(log, "form");
  int runs = 0;
  form.WhenFirstShown([&] { ++runs; });
  form.PrepareWhileHidden();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(form.isVisible());
  form.show();
  EXPECT_EQ(runs, 1);

  RecordingForm shown(log, "shown");
  shown.show();
  shown.WhenFirstShown([&] { ++runs; });
  shown.PrepareWhileHidden();
  EXPECT_EQ(runs, 1);
}

// The hidden windows are prepared only after the main window's first paint,
// and a window destroyed before then is passed over.
TEST(FormLayer, HiddenWindowsArePreparedAfterTheFirstPaint) {
  std::vector<std::string> log;
  RecordingForm main(log, "main");
  RecordingForm kept(log, "kept");
  auto* gone = new RecordingForm(log, "gone");
  std::vector<std::string> prepared;
  kept.WhenFirstShown([&] { prepared.push_back("kept"); });
  gone->WhenFirstShown([&] { prepared.push_back("gone"); });
  ui::PrepareWhenPainted(&main, {gone, &kept});
  QCoreApplication::processEvents();
  EXPECT_TRUE(prepared.empty());
  delete gone;
  main.show();
  QElapsedTimer wait;
  wait.start();
  while (prepared.empty() && wait.elapsed() < 5000) QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(prepared, std::vector<std::string>{"kept"});
  EXPECT_FALSE(kept.isVisible());
}

// A window with a design position appears there at once, not elsewhere
// first; moved away before it is placed again, it comes back.
TEST(FormLayer, ADesignPositionHoldsFromTheFirstShowing) {
  std::vector<std::string> log;
  RecordingForm form(log, "form");
  form.SetPosition(300, 200);
  form.show();
  EXPECT_EQ(form.pos(), QPoint(300, 200));
  form.move(40, 30);
  form.SetPosition(300, 200);
  EXPECT_EQ(form.pos(), QPoint(300, 200));
}

// Changes made together leave the menu bar as the same changes made one by
// one: titles measured again, states as set.
TEST(FormLayer, MenuBarChangedTogetherEndsAsChangedOneByOne) {
  std::vector<std::string> log;
  RecordingForm byOne(log, "one"), together(log, "together");
  std::vector<QAction*> actionsOf[2];
  for (ui::TForm* f : {static_cast<ui::TForm*>(&byOne), static_cast<ui::TForm*>(&together)}) {
    auto& actions = actionsOf[f == &byOne ? 0 : 1];
    for (const char* title : {"保存", "終了", "ヘルプ"}) actions.push_back(f->menuBar()->addAction(ui::Q(title)));
    f->show();
    QCoreApplication::processEvents();
  }
  const auto change = [](const std::vector<QAction*>& a) {
    a[0]->setEnabled(false);
    a[1]->setText(ui::Q("中断して一覧を閉じる"));
  };
  change(actionsOf[0]);
  const int shortWidth = together.menuBar()->actionGeometry(actionsOf[1][1]).width();
  together.ChangeMenuBar([&] { change(actionsOf[1]); });
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(actionsOf[1][i]->isEnabled(), actionsOf[0][i]->isEnabled());
    EXPECT_EQ(together.menuBar()->actionGeometry(actionsOf[1][i]),
              byOne.menuBar()->actionGeometry(actionsOf[0][i]));
  }
  EXPECT_GT(together.menuBar()->actionGeometry(actionsOf[1][1]).width(), shortWidth);
  // The bar hears of changes made afterwards as before.
  actionsOf[0][2]->setText(ui::Q("ヘルプと情報"));
  actionsOf[1][2]->setText(ui::Q("ヘルプと情報"));
  EXPECT_EQ(together.menuBar()->actionGeometry(actionsOf[1][2]),
            byOne.menuBar()->actionGeometry(actionsOf[0][2]));
}

// A fitted combo box shows its text at the largest size that fits the edit
// field, down to seven tenths of its font; a text that fits keeps the font.
TEST(Components, FittedComboBoxShrinksTheTextToTheLargestSizeThatFits) {
  struct Case {
    int boxWidth;
    const char* text;
  };
  const Case cases[] = {{300, "*.jpg"},
                        {160, "*.bmp;*.jpg;*.jpeg"},
                        {140, "*.bmp;*.jpg;*.jpeg;*.png"},
                        {120, "*.bmp;*.jpg;*.jpeg;*.png"},
                        {100, "*.bmp;*.jpg;*.jpeg;*.png;*.gif;*.tif"},
                        {150, "画像ファイル一覧"}};
  for (const Case& c : cases) {
    QWidget parent;
    auto* box = new ui::TComboBox(&parent);
    box->setFont(ui::MakeFont("ＭＳ Ｐゴシック", 24));
    box->setGeometry(0, 0, c.boxWidth, 30);
    box->SetFitText(true);
    parent.show();
    box->SetText(c.text);
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.boxWidth));
    const int full = box->font().pixelSize();
    const int floor = full * 7 / 10;
    const int px = box->lineEdit()->font().pixelSize();
    // The edit keeps two pixels each side of its text.
    const int room = box->lineEdit()->width() - 4;
    const auto widthAt = [&](int size) {
      QFont f = box->lineEdit()->font();
      f.setPixelSize(size);
      return QFontMetrics(f).horizontalAdvance(QString::fromUtf8(c.text));
    };
    ASSERT_GE(px, floor);
    ASSERT_LE(px, full);
    if (px > floor) {
      EXPECT_LE(widthAt(px), room);
    }
    for (int bigger = px + 1; bigger <= full; ++bigger) EXPECT_GT(widthAt(bigger), room) << bigger;
  }
}

// Against every size tried from the full one down, for widths that grow in
// step with the size, faster (hinting rounds up), slower (a fixed margin) and
// unevenly; each size's width is asked for at most a few times.
TEST(Components, FittingSizeIsTheLargestThatFitsWhateverTheWidthsDo) {
  const std::vector<std::function<int(int)>> widths = {
      [](int px) { return 10 * px; },
      [](int px) { return px * px; },
      [](int px) { return 60 + 4 * px; },
      [](int px) { return 9 * px + (px % 3 == 0 ? 7 : 0); },
  };
  for (size_t w = 0; w < widths.size(); ++w) {
    for (int full : {1, 2, 10, 18, 24}) {
      for (int room = -5; room <= 700; room += 7) {
        SCOPED_TRACE("widths " + std::to_string(w) + ", full " + std::to_string(full) + ", room " +
                     std::to_string(room));
        const int floor = std::max(1, full * 7 / 10);
        int expected = full;
        while (expected > floor && widths[w](expected) > room) --expected;
        int asked = 0;
        const int px = ui::LargestFittingSize(full, room, [&](int size) {
          ++asked;
          return widths[w](size);
        });
        if (w == 3) {
          // Uneven widths: whatever is chosen fits, or is the floor.
          EXPECT_TRUE(px == floor || widths[w](px) <= room) << px;
          EXPECT_GE(px, floor);
          EXPECT_LE(px, full);
        } else {
          EXPECT_EQ(px, expected);
        }
        // In step: the full size, the guess and the one above it at most.
        if (w == 0) {
          EXPECT_LE(asked, 3);
        }
      }
    }
  }
}

// The menu bar's overflow button gets its icon only when it is drawn, and
// then draws the native style's own.
TEST(Look, OverflowIconsAreTheNativeStylesOnceDrawn) {
  ui::InstallFormStyle();
  const auto* proxy = qobject_cast<const QProxyStyle*>(QApplication::style());
  ASSERT_NE(proxy, nullptr);
  for (const auto which : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
    const QIcon icon = QApplication::style()->standardIcon(which);
    const QIcon native = proxy->baseStyle()->standardIcon(which);
    ASSERT_FALSE(native.isNull());
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.actualSize(QSize(16, 16)), native.actualSize(QSize(16, 16)));
    const QImage drawn = icon.pixmap(16, 16).toImage();
    EXPECT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn, native.pixmap(16, 16).toImage());
  }
}

// Windows built under a form's face look as if built under the default: a
// window with its own font and its children keep theirs, a menu follows the
// default again, and the default is back afterwards, also when the building
// fails.
TEST(Look, WindowsBuiltUnderAFormFaceEndWithTheDefaultFontBack) {
  const QFont before = QApplication::font();
  QFont face = before;
  face.setFamilies({QStringLiteral("IPAGothic")});
  face.setPixelSize(before.pixelSize() > 0 ? before.pixelSize() + 7 : 23);
  face.setBold(!before.bold());
  const QFont own = ui::MakeFont("Terminal", 18);

  std::unique_ptr<QWidget> form;
  std::unique_ptr<QMenu> menu;
  QLineEdit* edit = nullptr;
  QFont fontWhileBuilding;
  ui::BuildUnderFont(face, [&] {
    fontWhileBuilding = QFont();
    form = std::make_unique<QWidget>();
    form->setFont(own);
    edit = new QLineEdit(form.get());
    edit->setText(QStringLiteral("abc"));
    menu = std::make_unique<QMenu>();
  });
  EXPECT_EQ(fontWhileBuilding, face);
  EXPECT_EQ(QApplication::font(), before);
  EXPECT_EQ(menu->font(), QApplication::font(menu.get()));
  EXPECT_NE(menu->font(), face);
  EXPECT_EQ(form->font(), own.resolve(before));
  EXPECT_EQ(edit->font(), form->font());

  EXPECT_THROW(ui::BuildUnderFont(face, [] { throw std::runtime_error("no window"); }), std::runtime_error);
  EXPECT_EQ(QApplication::font(), before);
}

TEST(Components, FolderListShowsPathThenSubfolders) {
  testsupport::TempDir dir;
  dir.MakeDir("sub/deeper");
  dir.MakeDir("b");
  dir.MakeDir(".hidden");
  dir.Write("file.jpg", "x");
  ui::TFolderList list(nullptr);
  int changes = 0;
  list.OnChange = [&] { ++changes; };
  ASSERT_TRUE(list.SetDirectory(dir.path() + "/sub/.."));
  EXPECT_EQ(list.Directory(), dir.path());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(list.ItemPath(0), "/");
  const int current = list.ItemIndex();
  EXPECT_EQ(list.ItemPath(current), dir.path());
  EXPECT_EQ(list.count(), current + 3);
  EXPECT_EQ(list.ItemPath(current + 1), dir / "b");
  EXPECT_EQ(list.ItemPath(current + 2), dir / "sub");
  // The same folder again fires nothing; Update re-reads and fires.
  list.SetDirectory(dir.path());
  EXPECT_EQ(changes, 1);
  dir.MakeDir("c");
  list.Update();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(list.count(), current + 4);
  // Opening a subfolder moves there; an unreadable one is refused.
  list.OpenItem(current + 3 - 1);
  EXPECT_EQ(changes, 3);
  EXPECT_FALSE(list.SetDirectory(dir / "missing"));
  EXPECT_EQ(changes, 3);
}

}  // namespace

namespace {

TEST(Components, LabeledEditShowsAndEnablesBothParts) {
  QWidget parent;
  ui::TLabeledEdit edit(&parent, "Size", 8);
  edit.PlaceEdit(100, 10, 50, 20);
  parent.show();
  EXPECT_TRUE(edit.Edit()->isVisible());
  EXPECT_TRUE(edit.Label()->isVisible());
  edit.hide();
  EXPECT_FALSE(edit.Edit()->isVisible());
  EXPECT_FALSE(edit.Label()->isVisible());
  edit.show();
  EXPECT_TRUE(edit.Edit()->isVisible());
  edit.setEnabled(false);
  EXPECT_FALSE(edit.Edit()->isEnabled());
  EXPECT_FALSE(edit.Label()->isEnabled());
  // The label stands left of the edit, 8 design pixels apart.
  EXPECT_LT(edit.Label()->x() + edit.Label()->width(), edit.Edit()->x());
}

}  // namespace

namespace {

TEST(Components, ANameShownInAnyWidgetComesBackAsTheSameBytes) {
  const std::string names[] = {"bad\xff.jpg", "sjis\x83\x5c", "\xed\xa0\x80\xc0\xaf", "写真\xfe.jpg",
                               "\xf0\x90\x82\x80", "a\rb"};
  for (const std::string& name : names) {
    SCOPED_TRACE(testing::PrintToString(name));
    EXPECT_EQ(ui::U(ui::Q(name)), name);
    QLineEdit edit;
    edit.setText(ui::Q(name));
    EXPECT_EQ(ui::U(edit.text()), name);
    ui::TComboBox box(nullptr);
    box.SetText(name);
    box.AddItem(name);
    EXPECT_EQ(box.Text(), name);
    EXPECT_EQ(box.Items(), std::vector<std::string>{name});
    ui::TListBox list(nullptr);
    list.Add(name);
    EXPECT_EQ(list.Line(0), name);
    ui::TLabeledEdit labeled(nullptr, "x", 4);
    labeled.SetText(name);
    EXPECT_EQ(labeled.Text(), name);
  }
}

TEST(Components, FolderListKeepsTheBytesOfAnOddFolderName) {
  testsupport::TempDir dir;
  const std::string odd = dir.MakeDir("odd\xff\x83\x5c");
  ui::TFolderList list(nullptr);
  ASSERT_TRUE(list.SetDirectory(dir.path()));
  list.OpenItem(list.ItemIndex() + 1);
  EXPECT_EQ(list.Directory(), odd);
  const std::string shown = ui::U(list.item(list.ItemIndex())->text());
  ASSERT_GE(shown.size(), 6u);
  EXPECT_EQ(shown.substr(shown.size() - 6), "odd\xff\x83\x5c");
}

}  // namespace

namespace {

// Lines given to a hidden memo wait for its showing or a read; an edit
// made meanwhile wins over them.
TEST(Components, MemoLinesGivenWhileHiddenAppearWhenShownOrRead) {
  QWidget parent;
  ui::TMemo memo(&parent);
  memo.SetLines({"first", "", "third"});
  EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"first", "", "third"}));

  memo.SetLines({"waiting"});
  memo.setPlainText("typed\nover");
  EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"typed", "over"}));

  memo.SetLines({"shown", "text"});
  parent.show();
  EXPECT_EQ(memo.toPlainText(), "shown\ntext");
  memo.SetLines({"while", "visible"});
  EXPECT_EQ(memo.toPlainText(), "while\nvisible");
}

}  // namespace
