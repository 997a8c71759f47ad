// Qt's own pieces speak Japanese; the program's own texts stay as written.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "ui/look.h"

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

}  // namespace
