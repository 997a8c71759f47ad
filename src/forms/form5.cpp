/*
 * Folder picker for a destination. The drive combo drives the folder list, and each folder change
 * copies the path into the read-only labelled edit and refills the right-hand list with that
 * folder's plain files. OK stores the path from the edit in DialogTarget, passed through
 * FolderWithSeparator, and closes with mrOk. Cancel, or any other close, leaves DialogTarget
 * empty. Callers read DialogTarget after the dialog closes.
 */
#include "forms/form5.h"

#include <QLabel>
#include <algorithm>
#include <unistd.h>

#include "app/tovra1.h"
#include "fileops/copy_move_delete.h"
#include "platform/dir_search.h"
#include "ui/guard.h"
#include "ui/scale.h"

namespace {

// Falls back to "/" when getcwd fails, for example when the path does not fit in 4096 bytes.
std::string ProcessFolder() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
}

}  // namespace

TForm5::TForm5() : ui::TForm("", 509, 339) {
  SetPosition(282, 208);
  setFont(ui::MakeFont("ＭＳ Ｐゴシック", 15));
  QWidget* p = Client();
  // The folder list, the file list and the edit share this one font.
  const QFont listFont = ui::MakeFont("ＭＳ Ｐゴシック", 17);

  DriveComboBox1 = new ui::TDriveComboBox(p);
  ui::Place(DriveComboBox1, 16, 16, 113, 23);

  DirectoryListBox1 = new ui::TFolderList(p);
  DirectoryListBox1->setFont(listFont);
  ui::Place(DirectoryListBox1, 16, 50, 209, 255);

  Button1 = new QPushButton(QString::fromUtf8("OK"), p);
  ui::Place(Button1, 400, 314, 73, 25);
  Button2 = new QPushButton(QString::fromUtf8("中止"), p);
  ui::Place(Button2, 264, 314, 73, 25);

  ListBox1 = new ui::TListBox(p);
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox1->setFont(listFont);
  ui::Place(ListBox1, 232, 50, 265, 255);

  LabeledEdit1 = new ui::TLabeledEdit(p, "保存先", 4);
  LabeledEdit1->SetReadOnly(true);
  LabeledEdit1->Edit()->setFont(listFont);
  LabeledEdit1->Edit()->setStyleSheet("QLineEdit { background-color: #e3e3e3; }");  // cl3DLight
  LabeledEdit1->PlaceEdit(136, 18, 361, 25);
  // The label stands above the edit.
  WhenFirstShown([this] {
    // This runs at first show, so adjustSize measures the label with its bold font as actually
    // shown.
    QLabel* label = LabeledEdit1->Label();
    label->setFont(ui::MakeFont("ＭＳ Ｐゴシック", 15, true));
    label->adjustSize();
    // Never above the window's top edge: a taller fall-back font eats the gap first.
    const int editTop = LabeledEdit1->Edit()->y();
    // For example, an edit top of 18 with a 14-high label and a 2-pixel gap puts the label at 2; a
    // 20-high label would give -4 and is held at 0.
    label->move(LabeledEdit1->Edit()->x(), std::max(0, editTop - label->height() - ui::S(2)));
  });

  setTabOrder(DriveComboBox1, DirectoryListBox1);
  setTabOrder(DirectoryListBox1, Button1);
  setTabOrder(Button1, Button2);
  setTabOrder(Button2, ListBox1);
  setTabOrder(ListBox1, LabeledEdit1->Edit());

  // The dialog opens first on the folder the process was started in.
  DirectoryListBox1->SetDirectory(ProcessFolder());
  DriveComboBox1->SetFolderList(DirectoryListBox1);
  // Set after SetDirectory, so the folder chosen at construction does not run
  // DirectoryListBox1Change.
  DirectoryListBox1->OnChange = [this] { DirectoryListBox1Change(); };
  ui::OnClicked(Button1, [this] { Button1Click(); });
  ui::OnClicked(Button2, [this] { Button2Click(); });
}

void TForm5::FormActivate() {
  // The folder list is refreshed first so that the file list is read from its current folder.
  DirectoryListBox1->Update();
  FillDestinationFileList();
}

void TForm5::FormClose() {
  // Any way out but OK is a cancel.
  if (ModalResult() != ui::mrOk) DialogTarget.clear();
}

void TForm5::DirectoryListBox1Change() {
  LabeledEdit1->SetText(DirectoryListBox1->Directory());
  // Keeps the edit, the drive combo and the file list on the folder the list now shows.
  DriveComboBox1->SyncToFolderList();
  FillDestinationFileList();
}

void TForm5::Button1Click() {
  DialogTarget = FolderWithSeparator(LabeledEdit1->Text());
  // The result is set before Close so that FormClose sees mrOk and keeps DialogTarget.
  SetModalResult(ui::mrOk);
  Close();
}

void TForm5::Button2Click() {
  DialogTarget.clear();
  SetModalResult(ui::mrCancel);
  Close();
}

void TForm5::FillDestinationFileList() {
  ListBox1->Clear();
  std::vector<platform::FindEntry> entries;
  // The list was cleared first, so if the folder cannot be read, the list stays empty.
  if (!platform::FindFiles(DirectoryListBox1->Directory(), entries)) return;
  for (const auto& e : entries) {
    if (e.directory || e.hidden) continue;
    ListBox1->Add(e.name);
  }
}
