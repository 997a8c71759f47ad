/*
 * Shows message boxes and the save-file dialog through a DialogSeam, the real Qt one unless
 * another has been installed with SetDialogSeam. The free functions at the end always go through
 * CurrentDialogSeam, and MakeSaveDialog builds the non-native save dialog the real seam runs.
 */
#include "ui/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QSpacerItem>
#include <QTreeView>
#include <memory>

#include "ui/form.h"
#include "ui/save_dialog.h"
#include "ui/scale.h"

#include "ui/components.h"

namespace ui {
namespace {

QWidget* ActiveParent() { return OpenerWindow(); }

// Wide enough that the title bar shows the whole caption beside the
// manager's buttons.
void MakeRoomForCaption(QMessageBox& box, const QString& caption) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid || caption.trimmed().isEmpty()) return;
  QFont titleFont = box.font();
  titleFont.setBold(true);
  const QFontMetrics fm(titleFont);
  // Five buttons each as wide as the bold font's height plus eight scaled pixels: with a font
  // height of 16 and S(8) = 8 that allows 120 pixels.
  const int buttons = 5 * (fm.height() + S(8));
  const int width = fm.horizontalAdvance(caption) + buttons;
  // A zero-height spacer in a new bottom row, spanning every column, sets the box's least width
  // without adding any height.
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                grid->columnCount());
}

// Every column of the detail view shown whole, the name column taking the rest.
void ShowColumnsWhole(QFileDialog& dlg) {
  for (QTreeView* view : dlg.findChildren<QTreeView*>()) {
    QHeaderView* header = view->header();
    if (header->count() == 0) continue;
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
}

}  // namespace

std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent, const std::string& title,
                                            const std::string& proposedName, const std::string& filter) {
  auto dlg = std::make_unique<QFileDialog>(parent, Q(title));
  dlg->setAcceptMode(QFileDialog::AcceptSave);
  // Only Qt's own dialog has child widgets that ShowColumnsWhole can find and resize.
  dlg->setOption(QFileDialog::DontUseNativeDialog, true);
  dlg->setViewMode(QFileDialog::Detail);
  // Wide enough for the size, type and date columns and a name beside them.
  dlg->resize(S(900), S(480));
  ShowColumnsWhole(*dlg);
  // Outputs replace files of the same name without asking.
  dlg->setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!filter.empty()) dlg->setNameFilter(Q(filter));
  if (!proposedName.empty()) dlg->selectFile(Q(proposedName));
  // The caller owns the dialog and decides when to run it.
  return dlg;
}

namespace {

class QtDialogs : public DialogSeam {
 public:
  int MessageBox(const std::string& text, const std::string& caption, int buttons) override {
    QMessageBox box(ActiveParent());
    // An empty title would be replaced by the program's name.
    const QString title = Q(caption);
    box.setWindowTitle(title.isEmpty() ? QStringLiteral(" ") : title);
    MakeRoomForCaption(box, title);
    box.setText(Q(text));
    if (buttons == MB_OKCANCEL) {
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    } else if (buttons == MB_YESNO) {
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    } else {
      box.setStandardButtons(QMessageBox::Ok);
    }
    switch (box.exec()) {
      case QMessageBox::Ok: return IDOK;
      case QMessageBox::Yes: return IDYES;
      case QMessageBox::No: return IDNO;
      // Closing the box without a button gives IDOK for an OK-only box and IDCANCEL for any other,
      // a yes/no box included.
      default: return buttons == MB_OK ? IDOK : IDCANCEL;
    }
  }

  std::string SaveFileDialog(const std::string& title, const std::string& proposedName,
                             const std::string& filter) override {
    std::unique_ptr<QFileDialog> dlg = MakeSaveDialog(ActiveParent(), title, proposedName, filter);
    // Cancelling, or accepting with no file chosen, gives an empty name.
    if (dlg->exec() != QDialog::Accepted || dlg->selectedFiles().isEmpty()) return {};
    return U(dlg->selectedFiles().first());
  }

  // The real dialogs never answer a form's modal run themselves.
  bool AnswerModal(TForm&) override { return false; }
};

QtDialogs& RealDialogs() {
  static QtDialogs real;
  return real;
}

DialogSeam* g_seam = nullptr;

}  // namespace

// Passing nullptr puts the real Qt dialogs back.
void SetDialogSeam(DialogSeam* seam) { g_seam = seam; }

DialogSeam* CurrentDialogSeam() { return g_seam ? g_seam : &RealDialogs(); }

int MessageBox(const std::string& text, const std::string& caption, int buttons) {
  return CurrentDialogSeam()->MessageBox(text, caption, buttons);
}

void ShowMessage(const std::string& text) { MessageBox(text, ApplicationTitle(), MB_OK); }

std::string SaveFileDialog(const std::string& title, const std::string& proposedName,
                           const std::string& filter) {
  return CurrentDialogSeam()->SaveFileDialog(title, proposedName, filter);
}

const std::string& ApplicationTitle() {
  static const std::string title = "Tovra";
  return title;
}

}  // namespace ui
