// Qt's own pieces speak Japanese; the program's own texts stay as written.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>
#include <memory>

#include "support/temp_dir.h"
#include "ui/look.h"
#include "ui/save_dialog.h"

namespace {

TEST(StockDialogs, QtCatalogueMakesStandardButtonsAndEditMenusJapanese) {
  ASSERT_TRUE(ui::LoadQtTranslations());
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text().toStdString(), "キャンセル");
  EXPECT_EQ(box.button(QMessageBox::Yes)->text().toStdString(), "はい(&Y)");
  EXPECT_EQ(box.button(QMessageBox::No)->text().toStdString(), "いいえ(&N)");
  QLineEdit edit(QStringLiteral("abc"));
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  bool japanese = false;
  for (QAction* a : menu->actions()) {
    if (a->text().startsWith(QString::fromUtf8("コピー"))) japanese = true;
  }
  EXPECT_TRUE(japanese);
}

// The row of a name in the dialog's detail view, once the folder has been
// read (the dialog reads it in the background).
QModelIndex RowOf(QTreeView* view, const QString& name) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QAbstractItemModel* model = view->model();
    const QModelIndex root = view->rootIndex();
    for (int r = 0; model && r < model->rowCount(root); ++r) {
      const QModelIndex i = model->index(r, 0, root);
      if (i.data().toString() == name) return i;
    }
  }
  return {};
}

TEST(StockDialogs, SaveDialogIsJapaneseAndShowsItsColumnsWhole) {
  ASSERT_TRUE(ui::LoadQtTranslations());
  testsupport::TempDir dir;
  const QString name = QString::fromUtf8("mixed名前_2024.jpg");
  dir.Write(name.toStdString(), std::string("\xFF\xD8\xFF\xE0", 4) + std::string(2000, 'x'));
  // The program's save commands give no title: Qt names the dialog itself.
  std::unique_ptr<QFileDialog> dlg = ui::MakeSaveDialog(nullptr, "", "", "");
  dlg->setDirectory(QString::fromStdString(dir.path()));
  dlg->show();
  EXPECT_EQ(dlg->windowTitle().toStdString(), "名前を付けて保存");
  QTreeView* view = nullptr;
  for (QTreeView* v : dlg->findChildren<QTreeView*>()) {
    if (v->isVisible()) view = v;
  }
  ASSERT_NE(view, nullptr);
  const QModelIndex row = RowOf(view, name);
  ASSERT_TRUE(row.isValid());
  QAbstractItemModel* model = view->model();
  const char* headers[] = {"名前", "サイズ", "タイプ", "更新日"};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString().toStdString(), headers[c]);
  }
  const QString type = row.siblingAtColumn(2).data().toString();
  EXPECT_TRUE(type.contains(QString::fromUtf8("画像"))) << type.toStdString();
  QCoreApplication::processEvents();
  // Each column at least as wide as its heading and its text (the name
  // beside its icon).
  QHeaderView* header = view->header();
  for (int c = 0; c < 4; ++c) {
    const QString text = row.siblingAtColumn(c).data().toString();
    const int need = view->fontMetrics().horizontalAdvance(text) + (c == 0 ? view->iconSize().width() : 0);
    EXPECT_GE(header->sectionSize(c), std::max(need, header->sectionSizeHint(c)))
        << "column " << c << " " << text.toStdString();
  }
}

}  // namespace
