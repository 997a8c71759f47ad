#pragma once
// The look of every window: Qt's own pieces (stock buttons, the save dialog,
// edit menus) in Japanese, and controls sized as the layouts expect.

namespace ui {

// Installs Qt's Japanese catalogue into the running application and makes
// Japanese the default locale of Qt's own pieces. Returns false, leaving
// Qt's English texts, when the catalogue is not installed.
bool LoadQtTranslations();

// Installs, once, the application style that sizes check and radio
// indicators and the combo box's drop button in design pixels, so captions
// and texts fit the rectangles the layouts give. Every form calls it.
void InstallFormStyle();

}  // namespace ui
