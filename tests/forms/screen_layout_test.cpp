// Every window, once activated, shows each caption, label, button and group
// title whole, keeps sibling controls apart and shows the start of each
// edit's text. Run at several densities (see tests/CMakeLists.txt).
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "app/tovra1.h"
#include "browser/network_dialogs.h"
#include "catalog/catlog1.h"
#include "forms/catlog.h"
#include "forms/form4.h"
#include "forms/form5.h"
#include "forms/form6.h"
#include "forms/form7.h"
#include "forms/form8.h"
#include "forms/help.h"
#include "forms/rendir.h"
#include "forms/takefile.h"
#include "support/windows_fixture.h"
#include "ui/scale.h"

namespace {

// Builds the label for a fault message: the object name, or the class name when it has none, any
// visible text of a button, label or group box, and the geometry in parent coordinates.
std::string Describe(const QWidget* w) {
  std::string name = w->objectName().toStdString();
  if (name.empty()) name = w->metaObject()->className();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) name += " \"" + b->text().toStdString() + "\"";
  if (auto* l = qobject_cast<const QLabel*>(w)) name += " \"" + l->text().toStdString() + "\"";
  if (auto* g = qobject_cast<const QGroupBox*>(w)) name += " \"" + g->title().toStdString() + "\"";
  const QRect r = w->geometry();
  return name + " (" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height()) + ")";
}

// Room the style leaves for a push button's text.
int PushButtonTextRoom(const QPushButton* b) {
  // initFrom copies the button's state, font and palette. Setting rect to the button's own
  // rectangle lets the style work out the contents area at the current size.
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.rect = b->rect();
  return b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
}

// Room for the text of a line edit: inside its frame and text margins.
int LineEditTextRoom(const QLineEdit* e) {
  QStyleOptionFrame opt;
  opt.initFrom(e);
  opt.rect = e->rect();
  // A frame width is passed only when the edit draws a frame, so the style leaves room for a
  // border that is actually there.
  opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
  const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
  const QMargins m = e->textMargins();
  // QLineEdit keeps two pixels each side of its text.
  return r.width() - m.left() - m.right() - 4;
}

// Collects layout faults for one form as text, each prefixed with the form's caption, instead of
// failing at once. Callers run Walk and any RequireWholeText checks first, then pass the checker
// to ExpectClean, which reports every fault.
class LayoutCheck {
 public:
  explicit LayoutCheck(const ui::TForm& form) : form_(form) {}

  void Walk() {
    Container(form_.Client());
    // findChildren searches recursively, so edits inside combo boxes, group boxes and panels are
    // reached as well.
    for (QLineEdit* e : form_.findChildren<QLineEdit*>()) {
      if (e->isVisibleTo(&form_)) TextFromFirstCharacter(e);
    }
  }

  // Stricter than TextFromFirstCharacter: the whole text must fit, whatever the cursor position.
  // It is used only for edits a test names.
  void RequireWholeText(const QLineEdit* e, const std::string& what) {
    const int need = e->fontMetrics().horizontalAdvance(e->text());
    if (need > LineEditTextRoom(e)) {
      Fault(what + " shows only part of \"" + e->text().toStdString() + "\" (" + std::to_string(need) +
            " px in " + std::to_string(LineEditTextRoom(e)) + ")");
    }
  }

  const std::vector<std::string>& Faults() const { return faults_; }

 private:
  void Fault(const std::string& text) { faults_.push_back(form_.Caption() + ": " + text); }

  // Looks only at direct children that are visible within the form and are not windows of their
  // own. It recurses into group boxes and TPanels, so overlaps are compared among siblings only.
  void Container(QWidget* parent) {
    std::vector<QWidget*> kids;
    for (QObject* o : parent->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (!w || w->isWindow() || !w->isVisibleTo(&form_)) continue;
      kids.push_back(w);
    }
    for (QWidget* w : kids) {
      Whole(w);
      // The lists' heights follow the window's resize arithmetic; what
      // carries text must lie inside.
      const bool text = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                        qobject_cast<QGroupBox*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w);
      // parent->rect() is in the parent's own coordinates, the same ones as a child's geometry.
      if (text && !parent->rect().contains(w->geometry())) {
        Fault(Describe(w) + " reaches outside " + Describe(parent));
      }
      if (qobject_cast<QGroupBox*>(w) || qobject_cast<ui::TPanel*>(w)) Container(w);
    }
    // Each unordered pair of siblings is compared exactly once.
    for (size_t i = 0; i < kids.size(); ++i) {
      for (size_t j = i + 1; j < kids.size(); ++j) Apart(kids[i], kids[j]);
    }
  }

  void Apart(const QWidget* a, const QWidget* b) {
    const QRect ra = a->geometry(), rb = b->geometry();
    if (!ra.intersects(rb)) return;
    // A group frame holds the controls it frames.
    if (qobject_cast<const QGroupBox*>(a) && ra.contains(rb)) return;
    if (qobject_cast<const QGroupBox*>(b) && rb.contains(ra)) return;
    Fault(Describe(a) + " and " + Describe(b) + " overlap");
  }

  void Whole(const QWidget* w) {
    const QSize size = w->size();
    if (auto* l = qobject_cast<const QLabel*>(w)) {
      if (l->text().isEmpty()) return;
      const QSize hint = l->sizeHint();
      // A word-wrapping label is judged by the height it needs at its current width; any other
      // label must hold its whole size hint.
      const bool fits = l->wordWrap() ? l->heightForWidth(size.width()) <= size.height()
                                      : hint.width() <= size.width() && hint.height() <= size.height();
      if (!fits) Fault(Describe(w) + " is cut");
    } else if (auto* b = qobject_cast<const QPushButton*>(w)) {
      const int need = b->fontMetrics().horizontalAdvance(b->text());
      // The text's width is compared with the room the style leaves inside the button, and the
      // line height with the button's height.
      if (need > PushButtonTextRoom(b) || b->fontMetrics().height() > size.height()) {
        Fault(Describe(w) + " is cut");
      }
    } else if (qobject_cast<const QRadioButton*>(w) || qobject_cast<const QCheckBox*>(w)) {
      const QSize hint = w->sizeHint();
      if (hint.width() > size.width() || hint.height() > size.height()) {
        Fault(Describe(w) + " is cut: it needs " + std::to_string(hint.width()) + "x" + std::to_string(hint.height()));
      }
    } else if (auto* g = qobject_cast<const QGroupBox*>(w)) {
      const QFontMetrics fm(g->font());
      // The title starts a few pixels in from the frame's left edge.
      const int need = fm.horizontalAdvance(g->title()) + ui::S(3) + 2 * std::max(1, ui::S(1));
      if (need > size.width() || fm.height() > size.height()) {
        Fault(Describe(w) + " title is cut: it needs " + std::to_string(need));
      }
    }
  }

  void TextFromFirstCharacter(const QLineEdit* e) {
    if (e->text().isEmpty()) return;
    const int need = e->fontMetrics().horizontalAdvance(e->text());
    // A text too long for its edit is accepted only while the cursor sits at 0, because then its
    // start is on show.
    if (need > LineEditTextRoom(e) && e->cursorPosition() != 0) {
      // An edit belonging to a combo box is reported under the combo box, whose name and geometry
      // are easier to find.
      const QWidget* owner = qobject_cast<const QComboBox*>(e->parentWidget()) ? e->parentWidget() : e;
      Fault(Describe(owner) + " hides the start of \"" + e->text().toStdString() + "\"");
    }
  }

  const ui::TForm& form_;
  std::vector<std::string> faults_;
};

void ExpectClean(const LayoutCheck& check) {
  // Every fault gets its own ADD_FAILURE, so all of them are reported, not only the first.
  for (const std::string& f : check.Faults()) ADD_FAILURE() << f;
}

// The design's own scale on top: layouts built at 96, 120 and 144 dpi.
class ScreenLayout : public testsupport::WindowsTest, public ::testing::WithParamInterface<double> {
 protected:
  // The factor is set before the base SetUp builds the windows. The three files, with ASCII,
  // Japanese and mixed names, give the lists real text; their contents are not pictures.
  void SetUp() override {
    ui::SetScaleFactorForTesting(GetParam());
    testsupport::WindowsTest::SetUp();
    for (const char* name : {"sunset.jpg", "写真１.jpg", "mixed名前_2024.jpg"}) {
      std::ofstream(dir.path() + "/" + name) << "not a picture";
    }
    Browse(dir.path(), "bmp,jpg,gif,png");
  }

  void TearDown() override {
    testsupport::WindowsTest::TearDown();
    ui::SetScaleFactorForTesting(0);
  }

  // Shows the form modally and checks it once its activation has run.
  void CheckShown(ui::TForm& form, const std::function<void(LayoutCheck&)>& extra = {}) {
    // The check runs inside the modal answer, while the form is shown and its activation has run.
    // The flag proves that answer was actually invoked; it and form outlive the lambda because
    // ShowModal returns before this method does.
    bool checked = false;
    script.modalAnswers.push_back([&](ui::TForm& shown) {
      LayoutCheck check(shown);
      check.Walk();
      if (extra) extra(check);
      ExpectClean(check);
      checked = true;
    });
    form.ShowModal();
    EXPECT_TRUE(checked) << form.Caption();
  }
};

TEST_P(ScreenLayout, RunsAtTheDensityAsked) {
  // Qt turns a screen's density into a device-pixel ratio over 96 dpi.
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  // The logical density must stay at 96 dpi. When TOVRA_EXPECT_DPR is set, both the screen's and
  // the main window's device-pixel ratios must equal it.
  EXPECT_EQ(screen->logicalDotsPerInch(), 96);
  if (const char* dpr = std::getenv("TOVRA_EXPECT_DPR")) {
    EXPECT_DOUBLE_EQ(screen->devicePixelRatio(), std::atof(dpr));
    EXPECT_DOUBLE_EQ(Form1->devicePixelRatioF(), std::atof(dpr));
  }
  EXPECT_DOUBLE_EQ(ui::ScaleFactor(), GetParam());
}

TEST_P(ScreenLayout, MainWindow) {
  // The main window is not modal, so it is shown and activated directly, and the filter text is
  // set before the walk.
  Form1->show();
  Form1->Activate();
  // With both decoder plug-ins beside the program the filter reads so.
  Form1->ComboBox1->SetText("bmp,jpg,gif,png");
  LayoutCheck check(*Form1);
  check.Walk();
  check.RequireWholeText(Form1->ComboBox1->lineEdit(), "the filter box");
  check.RequireWholeText(Form1->LabeledEdit1->Edit(), "the file count");
  ExpectClean(check);
  Form1->hide();
}

TEST_P(ScreenLayout, HelpWindows) {
  CheckShown(*Help);
  CheckShown(*Form8);
}

TEST_P(ScreenLayout, CatalogAndHtmlWindows) {
  CheckShown(*catlog_f);
  CheckShown(*Form4);
}

TEST_P(ScreenLayout, FileDialogs) {
  CheckShown(*Form5);
  // TakeFile is checked twice: once with DialogTarget "MKDIR" and a directory value, once with a
  // current file and two selected. The globals are reset afterwards so later checks start clean.
  DialogTarget = "MKDIR";
  DialogValue = dir.path() + "/";
  CheckShown(*TakeFile);
  DialogTarget.clear();
  CurrentFilePath = dir.path() + "/写真１.jpg";
  SelectedCount = 2;
  CheckShown(*TakeFile);
  SelectedCount = 0;
  DialogValue = dir.path();
  CheckShown(*RENDIR);
}

TEST_P(ScreenLayout, PictureDialogs) {
  CheckShown(*Form7);
  // Form6 reads its file from CurrentFilePath, so the path must be set before it is shown.
  CurrentFilePath = dir.path() + "/sunset.jpg";
  CheckShown(*Form6);
}

TEST_P(ScreenLayout, NetworkDialogs) {
  TNetConnectDialog connect;
  CheckShown(connect);
  TNetDisconnectDialog disconnect;
  CheckShown(disconnect);
}

// The same three factors as ListColumns, written out here instead of taken from kFactors.
INSTANTIATE_TEST_SUITE_P(Densities, ScreenLayout, ::testing::Values(0.8, 1.0, 1.2));

}  // namespace
