// pelmo.exe: Tovra's default viewer.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "viewer/viewer_core.h"
#include "viewer/viewer_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The file dialog and the message box's buttons speak Japanese like the
  // viewer's own texts, when Qt's catalogue is installed.
  QTranslator qtJapanese;
  if (qtJapanese.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtJapanese);
  }
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  std::unique_ptr<viewer::ViewerWindow> window(
      viewer::OpenViewer(viewer::JoinArguments(args), platform::ExecutableFolder()));
  if (!window) return 1;
  window->show();
  return app.exec();
}
