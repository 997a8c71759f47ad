#pragma once
// Qt's own pieces (stock buttons, the save dialog, edit menus) in Japanese.

namespace ui {

// Installs Qt's Japanese catalogue into the running application. Returns
// false, leaving Qt's English, when the catalogue is not installed.
bool LoadQtTranslations();

}  // namespace ui
