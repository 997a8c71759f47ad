#include "ui/form.h"

#include <QActionEvent>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <xcb/xcb.h>

#include "ui/components.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/look.h"
#include "ui/scale.h"

namespace ui {
namespace {
TForm* g_mainForm = nullptr;
int g_modalDepth = 0;
}  // namespace

TForm::TForm(const std::string& caption, int clientWidth, int clientHeight) {
  InstallFormStyle();
  SetCaption(caption);
  auto* client = new QWidget(this);
  SetClient(client);
  resize(S(clientWidth), S(clientHeight));
}

TForm::~TForm() {
  if (g_mainForm == this) g_mainForm = nullptr;
}

void TForm::SetClient(QWidget* client) {
  client_ = client;
  setCentralWidget(client);
}

void TForm::SetFixedBorder() {
  setFixedSize(size());
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
}

void TForm::SetBorderIcons(BorderIcons icons) {
  Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  switch (icons) {
    case BorderIcons::MinimiseAndClose:
      flags |= Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
               Qt::WindowCloseButtonHint;
      break;
    case BorderIcons::CloseOnly:
      // A dialog: managers that ignore the hints still leave out minimise.
      flags |= Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      break;
    case BorderIcons::None:
      flags |= Qt::Dialog;
      break;
  }
  setWindowFlags(flags);
  SetFixedBorder();
  minimisable_ = icons == BorderIcons::MinimiseAndClose;
}

void TForm::SetPosition(int left, int top) {
  position_ = QPoint(left, top);
  hasPosition_ = true;
  if (isVisible()) PlaceFrame(position_);
}

void TForm::SetFixedWindowSize(int width, int height) {
  const QSize wanted(width, height);
  if (minimumSize() == wanted && maximumSize() == wanted) return;
  setFixedSize(width, height);
  // Resized before the manager has framed it, Qt places the client area
  // instead of the frame: it is no longer where it was mapped.
  mappedAt_.reset();
  if (hasPosition_ && isVisible()) PlaceFrame(position_);
}

namespace {

xcb_connection_t* XConnection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  if (!reply) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  free(reply);
  return atom;
}

xcb_window_t RootWindow(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// The window a running manager names on the root window, or none: a bare X
// server frames nothing.
xcb_window_t ManagerWindow(xcb_connection_t* c) {
  xcb_window_t wm = XCB_WINDOW_NONE;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, RootWindow(c), Atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
      nullptr);
  if (reply && xcb_get_property_value_length(reply) >= 4) {
    wm = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
  }
  free(reply);
  return wm;
}

// Waiting for a frame where nobody frames would only delay every showing.
bool HasWindowManager() {
  const QString platform = QGuiApplication::platformName();
  if (platform == "offscreen" || platform == "minimal") return false;
  xcb_connection_t* c = XConnection();
  // Elsewhere (Wayland) a program does not place its windows.
  return c && ManagerWindow(c) != XCB_WINDOW_NONE;
}

// The window manager's name, as it gives it on its check window.
std::string ManagerName(xcb_connection_t* c) {
  const xcb_window_t wm = ManagerWindow(c);
  if (wm == XCB_WINDOW_NONE) return {};
  std::string name;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, wm, Atom(c, "_NET_WM_NAME"), XCB_ATOM_ANY, 0, 64), nullptr);
  if (reply) {
    name.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                static_cast<size_t>(xcb_get_property_value_length(reply)));
  }
  free(reply);
  return name;
}

// Until the manager has framed a new window its frame is unknown and a move
// would place the client area instead; wait a moment for it, asleep between
// events.
void WaitForFrame(QWidget* w) {
  if (w->frameGeometry() != w->geometry() || !HasWindowManager()) return;
  QElapsedTimer timer;
  timer.start();
  QTimer tick;
  tick.start(5);
  while (w->frameGeometry() == w->geometry() && timer.elapsed() < 500) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
  }
}

// Qt places windows in pixels divided by the screen's scale, which at a
// scale such as 1.5 cannot name every screen pixel. The manager can be asked
// for an exact frame position instead (_NET_MOVERESIZE_WINDOW with
// north-west gravity: the position is that of the frame's outer corner).
void MoveFrameOnX(QWidget* w, const QPoint& topLeft) {
  xcb_connection_t* c = XConnection();
  // Openbox takes this request as the client's place for a window shown
  // again, which would drop the frame by its title bar; there Qt's own move,
  // at most a pixel off, is the better one.
  if (!c || ManagerName(c) == "Openbox") return;
  const xcb_atom_t type = Atom(c, "_NET_MOVERESIZE_WINDOW");
  if (type == XCB_ATOM_NONE) return;
  xcb_client_message_event_t msg{};
  msg.response_type = XCB_CLIENT_MESSAGE;
  msg.format = 32;
  msg.window = static_cast<xcb_window_t>(w->winId());
  msg.type = type;
  const uint32_t kNorthWest = 1, kHasX = 1u << 8, kHasY = 1u << 9, kFromApplication = 1u << 12;
  msg.data.data32[0] = kNorthWest | kHasX | kHasY | kFromApplication;
  msg.data.data32[1] = static_cast<uint32_t>(topLeft.x());
  msg.data.data32[2] = static_cast<uint32_t>(topLeft.y());
  xcb_send_event(c, 0, RootWindow(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&msg));
  xcb_flush(c);
}

}  // namespace

void TForm::PlaceFrame(const QPoint& topLeft) {
  // Mapped with its frame asked to be here and not moved since: the manager
  // puts the frame there itself, and there is nothing to wait for.
  if (mappedAt_ == topLeft && pos() == topLeft) return;
  mappedAt_.reset();
  WaitForFrame(this);
  move(QtPoint(topLeft));
  // Qt also rounds the frame's margins to its own pixels on the way.
  if (ScreenRatio() != 1.0 && HasWindowManager()) MoveFrameOnX(this, topLeft);
}

qreal TForm::ScreenRatio() const { return devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0; }

// A window's position is that of its frame, in the screen's own pixels.
QPoint TForm::QtPoint(const QPoint& screen) const {
  const qreal ratio = ScreenRatio();
  return QPoint(qRound(screen.x() / ratio), qRound(screen.y() / ratio));
}

void TForm::CentreOver(const QWidget* opener) {
  WaitForFrame(this);
  const QScreen* screen = opener ? opener->screen() : this->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const QRect frame = frameGeometry();
  QPoint centre = opener ? opener->frameGeometry().center() : area.center();
  QPoint topLeft(centre.x() - frame.width() / 2, centre.y() - frame.height() / 2);
  topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())));
  topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
  move(topLeft);
}

std::string TForm::Caption() const { return caption_; }

void TForm::SetCaption(const std::string& caption) {
  caption_ = caption;
  // The platform would put the program's name into an empty title.
  setWindowTitle(caption.empty() ? QStringLiteral(" ") : Q(caption));
}

void TForm::Activate() {
  Guard([this] { FormActivate(); });
}

int TForm::ShowModal() {
  modalResult_ = mrNone;
  closing_ = false;
  showing_ = true;
  ++g_modalDepth;
  setWindowModality(Qt::ApplicationModal);
  QWidget* opener = OpenerWindow();
  if (opener == this) opener = nullptr;
  Guard([this] { FormShow(); });
  show();
  if (hasPosition_) {
    PlaceFrame(position_);
  } else {
    CentreOver(opener);
  }
  Activate();
  FitLabels(Client());
  // The activation may already have closed the form (a cancelled build).
  if (showing_ && !CurrentDialogSeam()->AnswerModal(*this) && showing_) {
    QEventLoop loop;
    loop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    loop_ = nullptr;
  }
  if (showing_) Close();
  --g_modalDepth;
  if (g_modalDepth == 0 && g_mainForm && g_mainForm != this) g_mainForm->Activate();
  return modalResult_;
}

void TForm::Close() {
  if (closing_) return;
  closing_ = true;
  Guard([this] { FormClose(); });
  showing_ = false;
  hide();
  if (loop_) loop_->quit();
  closing_ = false;
}

void TForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || minimisable_) return;
  if (windowState() & Qt::WindowMinimized) {
    // A hidden modal window would leave its opener blocked with nothing to
    // answer.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    if (isVisible()) {
      raise();
      activateWindow();
    }
  }
}

void TForm::closeEvent(QCloseEvent* event) {
  if (this == g_mainForm && !showing_) {
    QMainWindow::closeEvent(event);
    return;
  }
  if (modalResult_ == mrNone) modalResult_ = mrCancel;
  event->ignore();
  Close();
}

void TForm::WhenFirstShown(std::function<void()> step) { firstShown_.push_back(std::move(step)); }

void TForm::RunFirstShownSteps() {
  auto steps = std::move(firstShown_);
  firstShown_.clear();
  for (const auto& step : steps) step();
}

void TForm::PrepareWhileHidden() {
  if (isVisible()) return;
  RunFirstShownSteps();
  ensurePolished();
  // Measuring the layout loads the faces and glyph sizes its texts need.
  if (QLayout* l = layout()) l->activate();
}

namespace {

// Prepares the given windows one per turn of the loop, once the watched
// window has painted for the first time: the start is not held up, and a
// key or click waits for one window's preparation at most.
class PrepareAfterPaint : public QObject {
 public:
  PrepareAfterPaint(QWidget* watched, std::vector<QPointer<TForm>> forms)
      : QObject(qApp), watched_(watched), forms_(std::move(forms)) {
    qApp->installEventFilter(this);
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && o->isWidgetType() && static_cast<QWidget*>(o)->window() == watched_) {
      qApp->removeEventFilter(this);
      QTimer::singleShot(0, this, &PrepareAfterPaint::Next);
    }
    return QObject::eventFilter(o, e);
  }

 private:
  void Next() {
    while (next_ < forms_.size() && !forms_[next_]) ++next_;
    if (next_ >= forms_.size()) {
      deleteLater();
      return;
    }
    forms_[next_++]->PrepareWhileHidden();
    QTimer::singleShot(0, this, &PrepareAfterPaint::Next);
  }

  QWidget* watched_;
  std::vector<QPointer<TForm>> forms_;
  size_t next_ = 0;
};

}  // namespace

void PrepareWhenPainted(QWidget* watched, const std::vector<TForm*>& forms) {
  std::vector<QPointer<TForm>> kept(forms.begin(), forms.end());
  new PrepareAfterPaint(watched, std::move(kept));
}

void TForm::setVisible(bool visible) {
  if (visible && !firstShown_.empty()) RunFirstShownSteps();
  if (visible && !mapped_ && hasPosition_) PlaceBeforeMapping();
  if (!visible) mappedAt_.reset();
  QMainWindow::setVisible(visible);
  if (visible) mapped_ = true;
}

// Asked for before the first mapping, the frame's position is where the
// manager puts the window: it is never seen elsewhere first, and its
// placement need not wait for the frame.
void TForm::PlaceBeforeMapping() {
  move(QtPoint(position_));
  if (ScreenRatio() == 1.0) mappedAt_ = position_;
}

namespace {

// Holds back the bar's notices of changed actions, noting that one came.
class HeldActionChanges : public QObject {
 public:
  bool held = false;
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::ActionChanged) return QObject::eventFilter(watched, e);
    held = true;
    return true;
  }
};

}  // namespace

void TForm::ChangeMenuBar(const std::function<void()>& changes) {
  QMenuBar* bar = menuBar();
  HeldActionChanges hold;
  bar->installEventFilter(&hold);
  try {
    changes();
  } catch (...) {
    bar->removeEventFilter(&hold);
    throw;
  }
  bar->removeEventFilter(&hold);
  const QList<QAction*> actions = bar->actions();
  if (hold.held && !actions.isEmpty()) {
    // One notice makes the bar measure all its titles again.
    QActionEvent changed(QEvent::ActionChanged, actions.first());
    QCoreApplication::sendEvent(bar, &changed);
  }
}

TForm* TForm::MainForm() { return g_mainForm; }
void TForm::SetMainForm(TForm* form) { g_mainForm = form; }
int TForm::ModalDepth() { return g_modalDepth; }

QWidget* OpenerWindow() {
  QWidget* w = QApplication::activeModalWidget();
  if (!w) w = QApplication::activeWindow();
  if (!w && g_mainForm && g_mainForm->isVisible()) w = g_mainForm;
  return w ? w->window() : nullptr;
}

void ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

HourglassCursor::HourglassCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
HourglassCursor::~HourglassCursor() { QApplication::restoreOverrideCursor(); }

bool RepaintWindowTitled(const std::string& caption) {
  const QString title = Q(caption);
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->windowTitle() != title || !w->isVisible()) continue;
    if (auto* form = qobject_cast<TForm*>(w)) {
      Guard([form] { form->FormPaint(); });
    } else {
      w->repaint();
    }
    return true;
  }
  return false;
}

}  // namespace ui
