#pragma once
// The save dialog as the real dialogs show it, built but not yet run, so its
// look can be checked without a user to answer it.
#include <memory>
#include <string>

class QFileDialog;
class QWidget;

namespace ui {

std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent, const std::string& title,
                                            const std::string& proposedName, const std::string& filter);

}  // namespace ui
