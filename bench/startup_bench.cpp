// Start-up to the first painted main window, as a whole process, for the
// program and for a minimal Qt Widgets program; time each from outside
// (several runs, side by side):
//
//   startup_bench --tovra   the program's own start: windows, first
//                           activation, first paint of the main window
//   startup_bench --peer    QApplication and one QMainWindow, first paint
//
// Each mode ends the process as soon as its main window has painted once,
// without tearing anything down: what comes after the first paint is no part
// of the start. (--whole in front of the mode tears down as usual, for the
// cost of the whole process.)
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QWidget>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <xcb/xcb.h>
#include <string>

#include "app/startup.h"
#include "forms/form1.h"
#include "platform/heap_pages.h"
#include "platform/paths.h"
#include "ui/font_load.h"
#include "ui/look.h"

namespace {

bool tearDown = false;

// The measured start is over once the painted pixels have left for the
// display server.
void EndAfterFirstPaint() {
  if (tearDown) return;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 && x11->connection()) xcb_flush(x11->connection());
  std::fflush(nullptr);
  std::_Exit(0);
}

// Ends the measured start once the watched window has been painted: at the
// first paint of any widget in it an event is posted ahead of all others,
// which comes after the rest of that paint. The window itself may get no
// paint event of its own when its children cover it (as on X11).
// The window is named by a function, since it may not exist yet.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(std::function<QWidget*()> window) : window_(std::move(window)) {
    qApp->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Paint && !painted_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window_()) {
      painted_ = true;
      QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
    }
    return QObject::eventFilter(watched, e);
  }
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    EndAfterFirstPaint();
    QCoreApplication::quit();
    return true;
  }
  // A paint inside a loop of the program's own (waiting for the window
  // manager's frame) quits no loop: exec is then not needed.
  bool Painted() const { return painted_; }

 private:
  std::function<QWidget*()> window_;
  bool painted_ = false;
};

int Peer(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow w;
  w.setWindowTitle("peer");
  w.setCentralWidget(new QLabel("peer"));
  w.resize(640, 480);
  FirstPaint watch([&w] { return &w; });
  w.show();
  if (!watch.Painted()) app.exec();
  EndAfterFirstPaint();
  return 0;
}

// The steps of RunTovra, with the loop ended at the first paint.
int Tovra(int argc, char** argv) {
  // Plug-in discovery looks beside the program, where the plug-ins are built.
  platform::SetExecutablePathForTesting(std::string(TOVRA_BIN_DIR) + "/tovra");
  platform::KeepFreedMemory();
  ui::FontConfigLoad fonts;
  QApplication app(argc, argv);
  ui::LoadQtTranslations();
  fonts.Wait();
  // Watching from before the windows exist: the hidden windows'
  // preparation follows the first paint, and so the end of the measure.
  FirstPaint watch([]() -> QWidget* { return Form1; });
  ShowMainWindow();
  if (!watch.Painted()) app.exec();
  EndAfterFirstPaint();
  DestroyWindows();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--whole") == 0) {
    tearDown = true;
    --argc;
    ++argv;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--peer") == 0) return Peer(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "--tovra") == 0) return Tovra(argc, argv);
  std::fprintf(stderr, "usage: %s [--whole] --tovra | --peer\n", argv[0]);
  return 2;
}
