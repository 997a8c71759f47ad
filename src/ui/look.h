#pragma once
// The look of every window: Qt's own pieces (stock buttons, the save dialog,
// edit menus) in Japanese, and controls sized as the layouts expect.

#include <functional>

class QFont;

namespace ui {

// Installs Qt's Japanese catalogue into the running application and makes
// Japanese the default locale of Qt's own pieces. Returns false, leaving
// Qt's English texts, when the catalogue is not installed.
bool LoadQtTranslations();

// Installs, once, the application style that sizes check and radio
// indicators and the combo box's drop button in design pixels, so captions
// and texts fit the rectangles the layouts give. Every form calls it.
void InstallFormStyle();

// Runs build with the application's default font set to formFont, then
// puts the default back and lets the windows that follow the default
// (menus) take it up again. Qt lays out a new edit's empty line in the
// default font before the edit has its own; windows whose forms all name
// their fonts thus never load the default face for it.
void BuildUnderFont(const QFont& formFont, const std::function<void()>& build);

}  // namespace ui
