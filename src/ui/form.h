#pragma once
// The base of every window: built hidden once, shown modally by whoever
// needs it, hidden again on close. Closing by the close box is a cancel.
#include <QMainWindow>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QEventLoop;

namespace ui {

enum : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

class TForm : public QMainWindow {
  Q_OBJECT
 public:
  // Caption and client size in design pixels.
  TForm(const std::string& caption, int clientWidth, int clientHeight);
  ~TForm() override;

  // Shows the form, runs its activation handler, then a modal loop until it
  // closes. Afterwards, once no modal form is left open, the main window's
  // activation handler runs again.
  int ShowModal();
  // Ends the modal showing (or hides a plain form).
  void Close();
  bool Showing() const { return showing_; }
  // True while the close handler runs.
  bool Closing() const { return closing_; }
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int r) { modalResult_ = r; }

  // Handlers a form may give; each runs inside the exception guard.
  // FormShow runs as a modal showing begins, before the window appears.
  virtual void FormShow() {}
  virtual void FormActivate() {}
  virtual void FormClose() {}
  virtual void FormPaint() {}
  // Runs the activation handler through the guard.
  void Activate();

  // The client area the components are placed on (absolute positions).
  QWidget* Client() const { return client_; }
  // A fixed, non-resizable border.
  void SetFixedBorder();
  // Which buttons the title bar offers. A border the user cannot size offers
  // no maximise box on any window manager.
  enum class BorderIcons { MinimiseAndClose, CloseOnly, None };
  // Some managers draw a minimise box whatever the window asks for; on a
  // window without one, minimising is undone at once.
  void SetBorderIcons(BorderIcons icons);
  // The design position of the window's frame in screen pixels (not
  // scaled), kept for every later showing. Forms without one open centred
  // over the window that opened them.
  void SetPosition(int left, int top);
  // Fixes the window's size; a shown window keeps its design position
  // (Qt would move it by its rounding of the position on the way).
  void SetFixedWindowSize(int width, int height);
  bool HasDesignPosition() const { return hasPosition_; }
  QPoint DesignPosition() const { return position_; }
  std::string Caption() const;
  void SetCaption(const std::string& caption);

  // Work that only a shown window needs (fonts that load new faces, text
  // measured for placement) waits for the first showing or the window's
  // preparation, whichever comes first: start-up builds every window but
  // shows only the main one.
  void WhenFirstShown(std::function<void()> step);
  void setVisible(bool visible) override;
  // The work of the first showing, and the layout's measuring, done while
  // the window is still hidden, so that its first showing is quick. A shown
  // window is left alone.
  void PrepareWhileHidden();

  // Runs changes to the actions on the menu bar and lays the bar out once
  // afterwards: a shown bar measures every title again at each change.
  void ChangeMenuBar(const std::function<void()>& changes);

  static TForm* MainForm();
  static void SetMainForm(TForm* form);
  static int ModalDepth();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void SetClient(QWidget* client);

 private:
  // Moves the frame once the window manager has framed the window.
  void PlaceFrame(const QPoint& topLeft);
  void PlaceBeforeMapping();
  // Qt's pixels per screen pixel, and a screen point in Qt's pixels.
  qreal ScreenRatio() const;
  QPoint QtPoint(const QPoint& screen) const;
  void RunFirstShownSteps();
  void CentreOver(const QWidget* opener);

  QWidget* client_ = nullptr;
  bool minimisable_ = true;
  std::string caption_;
  QPoint position_;
  bool hasPosition_ = false;
  // Where the frame was asked to be as the window was first mapped, if that
  // names a screen pixel exactly: placing it there again has nothing to do
  // while it stays shown there.
  std::optional<QPoint> mappedAt_;
  bool mapped_ = false;
  QEventLoop* loop_ = nullptr;
  std::vector<std::function<void()>> firstShown_;
  bool showing_ = false;
  bool closing_ = false;
  int modalResult_ = mrNone;
};

// The window a message box or form opens over: the modal form on top, else
// the active window, else the main window. nullptr when none is shown.
QWidget* OpenerWindow();

// Lets pending window messages run (the long loops call it between files).
void ProcessMessages();

// The hourglass for the lifetime of the object.
class HourglassCursor {
 public:
  HourglassCursor();
  ~HourglassCursor();
  HourglassCursor(const HourglassCursor&) = delete;
  HourglassCursor& operator=(const HourglassCursor&) = delete;
};

// Finds the visible top-level form with this caption and runs its paint
// handler at once, as a paint message sent to it would.
bool RepaintWindowTitled(const std::string& caption);

// Once the watched window has painted for the first time, prepares the
// hidden forms (PrepareWhileHidden) one per turn of the message loop. Forms
// destroyed meanwhile are skipped.
void PrepareWhenPainted(QWidget* watched, const std::vector<TForm*>& forms);

}  // namespace ui
