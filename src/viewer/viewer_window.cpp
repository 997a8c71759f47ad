/*
 * Shows the viewer's picture in a scroll area whose single label holds either the pixmap or the
 * reason nothing is shown. ShowPicture and ShowAt set the image, the path and the folder's list;
 * FitWindowToPicture then sizes the window and chooses fitted or one-to-one, and calls Present,
 * which builds the pixmap at the screen's device ratio, and UpdateTitle. Keys and a left double
 * click drive StepBy, ToggleFit and AskForPicture, and resizeEvent presents again whenever the
 * shown size depends on the window. Files are chosen through a replaceable function held in a
 * function-local static, so an answer can be given without a dialog.
 */
#include "viewer/viewer_window.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <exception>
#include <unistd.h>

#include "platform/paths.h"
#include "ui/components.h"
#include "ui/dialogs.h"
#include "ui/scale.h"

namespace viewer {

namespace {

const char kTitle[] = "Pelmo";
// The first line of both the text shown in the window and the message boxes of a failed load.
const char kCannotShow[] = "画像を表示できません";

PictureChooser& Chooser() {
  // Built on first use; an empty function means the real file dialog is used.
  static PictureChooser chooser;
  return chooser;
}

std::string AskWithDialog(const std::string& folder) {
  const QString chosen = QFileDialog::getOpenFileName(
      nullptr, QString::fromUtf8("画像を開く - Pelmo"), ui::Q(folder),
      QString::fromUtf8("画像 (*.bmp *.dib *.jpg *.jpeg *.jpe *.jfif *.png *.gif "
                        "*.BMP *.DIB *.JPG *.JPEG *.JPE *.JFIF *.PNG *.GIF);;すべてのファイル (*)"));
  // A cancelled dialog gives an empty text, which every caller reads as nothing chosen.
  return chosen.isEmpty() ? std::string() : ui::U(chosen);
}

std::string ChoosePicture(const std::string& folder) {
  return Chooser() ? Chooser()(folder) : AskWithDialog(folder);
}

std::string CurrentFolder() {
  std::vector<char> buf(4096);
  // A failing getcwd, such as for a path longer than the buffer, gives an empty folder.
  return ::getcwd(buf.data(), buf.size()) ? std::string(buf.data()) : std::string();
}

Extent ToExtent(const QSize& s) { return {s.width(), s.height()}; }
QSize ToSize(const Extent& e) { return {e.width, e.height}; }

}  // namespace

void SetPictureChooser(PictureChooser chooser) { Chooser() = std::move(chooser); }

ViewerWindow::ViewerWindow(std::string pluginFolder)
    : pluginFolder_(std::move(pluginFolder)), canvas_(new QLabel) {
  setWindowTitle(QString::fromUtf8(kTitle));
  // Closing only hides the window; whoever holds the pointer deletes it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFocusPolicy(Qt::StrongFocus);
  canvas_->setAlignment(Qt::AlignCenter);
  canvas_->setWordWrap(true);
  setWidget(canvas_);
  // The label keeps the size Present gives it, so a picture larger than the viewport brings up
  // scroll bars.
  setWidgetResizable(false);
  setAlignment(Qt::AlignCenter);
  setBackgroundRole(QPalette::Dark);
  resize(ui::S(480), ui::S(360));
}

QSize ViewerWindow::Room() const {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  // Nine tenths of the screen's usable area: 1920×1040 gives 1728×936. With no screen at all,
  // 800×600 design pixels.
  return s ? s->availableSize() * 9 / 10 : QSize(ui::S(800), ui::S(600));
}

QSize ViewerWindow::ShownSize() const { return canvas_->size(); }

void ViewerWindow::SetImage(const graphics::Bitmap& bitmap) {
  // A null image is what Present, ToggleFit and UpdateTitle take as nothing to show.
  if (bitmap.Empty()) {
    image_ = QImage();
    return;
  }
  // Stored pixels are 0xFFRRGGBB rows, exactly Format_RGB32; copy so the
  // image outlives the bitmap.
  image_ = QImage(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                  static_cast<qsizetype>(bitmap.Width()) * 4, QImage::Format_RGB32)
               .copy();
}

void ViewerWindow::ShowPicture(const graphics::Bitmap& bitmap, const std::string& path) {
  SetImage(bitmap);
  path_ = path;
  // The caller already loaded the picture, so no problem remains; the list is rebuilt from the
  // folder and the path inserted when the listing lacks it, so index_ always names the shown file.
  problem_.clear();
  pictures_.clear();
  index_ = 0;
  if (!path.empty()) {
    pictures_ = FolderPictures(platform::FolderOf(path), KindsOfPlugins(pluginFolder_));
    index_ = PlaceInList(pictures_, path);
  }
  FitWindowToPicture();
}

void ViewerWindow::ShowAt(size_t index) {
  if (index >= pictures_.size()) return;
  // The new position and path are kept even when loading fails, so stepping carries on from the
  // unreadable file.
  index_ = index;
  path_ = pictures_[index];
  problem_.clear();
  graphics::Bitmap bitmap;
  try {
    LoadViewerPicture(path_, pluginFolder_, bitmap);
  } catch (const std::exception& e) {
    problem_ = e.what();
    bitmap = graphics::Bitmap();
  }
  SetImage(bitmap);
  FitWindowToPicture();
}

void ViewerWindow::StepBy(Step step) {
  if (pictures_.empty()) return;
  const size_t next = StepIndex(index_, pictures_.size(), step);
  // Loads only when the step moves, so Next on the last picture reloads nothing.
  if (next != index_) ShowAt(next);
}

void ViewerWindow::ToggleFit() {
  if (image_.isNull()) return;
  fitted_ = !fitted_;
  Present();
}

void ViewerWindow::FitWindowToPicture() {
  // A picture larger than the room a window can have opens fitted.
  const QSize room = Room();
  const QSize natural = ToSize(OneToOneSize(ToExtent(image_.size()), devicePixelRatioF()));
  // Example: a 3000×2000 picture at ratio 1 in a 1728×936 room opens fitted.
  fitted_ = !image_.isNull() && (natural.width() > room.width() || natural.height() > room.height());
  // Both borders are added so that the viewport holds the one-to-one picture without scroll bars.
  const int frame = 2 * frameWidth();
  const QSize want = image_.isNull() ? QSize(ui::S(480), ui::S(360)) : natural + QSize(frame, frame);
  // A window the user made as large as the screen stays so, and one that
  // has nothing to show keeps its size.
  const bool keep = (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) || (image_.isNull() && isVisible());
  if (!keep) {
    // Never larger than the room and never below 160×120 design pixels.
    resize(want.boundedTo(room).expandedTo(QSize(ui::S(160), ui::S(120))));
  }
  Present();
  UpdateTitle();
}

void ViewerWindow::Present() {
  if (image_.isNull()) {
    canvas_->setPixmap(QPixmap());
    canvas_->setText(problem_.empty() ? QString() : ui::Q(std::string(kCannotShow) + "\n" + problem_));
    // The label fills the viewport so the centred reason sits in the middle of the window.
    canvas_->resize(viewport()->size());
    return;
  }
  const double ratio = devicePixelRatioF();
  const Extent natural = OneToOneSize(ToExtent(image_.size()), ratio);
  // While fitted no scroll bar is needed, so the whole window is the room.
  const Extent room = ToExtent(size() - QSize(2 * frameWidth(), 2 * frameWidth()));
  const QSize shown = ToSize(fitted_ ? FitInto(natural, room) : natural);
  setHorizontalScrollBarPolicy(fitted_ ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(fitted_ ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  QPixmap pixmap;
  // The picture is scaled in device pixels, shown × ratio, so that once the pixmap carries the
  // ratio it covers exactly shown units; a fitted picture that already fits is not scaled.
  if (fitted_ && shown != QSize(natural.width, natural.height)) {
    pixmap = QPixmap::fromImage(
        image_.scaled(shown * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  } else {
    pixmap = QPixmap::fromImage(image_);
  }
  pixmap.setDevicePixelRatio(ratio);
  canvas_->setText(QString());
  canvas_->setPixmap(pixmap);
  canvas_->resize(shown);
}

void ViewerWindow::UpdateTitle() {
  if (path_.empty()) {
    setWindowTitle(QString::fromUtf8(kTitle));
    return;
  }
  std::string title = platform::NameOf(path_);
  // Example title: "a.png - 640×480 - 3 / 12 - Pelmo"; the size is left out when nothing is shown.
  if (!image_.isNull()) title += " - " + std::to_string(image_.width()) + "×" + std::to_string(image_.height());
  if (!pictures_.empty()) {
    title += " - " + std::to_string(index_ + 1) + " / " + std::to_string(pictures_.size());
  }
  setWindowTitle(ui::Q(title + " - " + kTitle));
}

void ViewerWindow::AskForPicture() {
  // Starts in the shown file's folder, or in the working folder when nothing has been shown.
  const std::string folder = path_.empty() ? CurrentFolder() : platform::FolderOf(path_);
  const std::string chosen = ChoosePicture(folder);
  if (chosen.empty()) return;
  graphics::Bitmap bitmap;
  try {
    LoadViewerPicture(chosen, pluginFolder_, bitmap);
  } catch (const std::exception& e) {
    ui::MessageBox(std::string(kCannotShow) + "\n" + chosen + "\n" + e.what(), kTitle, ui::MB_OK);
    // A file that fails to load leaves the current picture as it was.
    return;
  }
  ShowPicture(bitmap, chosen);
}

void ViewerWindow::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Q:
      close();
      return;
    case Qt::Key_F:
      ToggleFit();
      return;
    case Qt::Key_O:
      AskForPicture();
      return;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
      StepBy(Step::Previous);
      return;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
      StepBy(Step::Next);
      return;
    case Qt::Key_Home:
      StepBy(Step::First);
      return;
    case Qt::Key_End:
      StepBy(Step::Last);
      return;
    default:
      // Other keys reach the scroll area, which scrolls with them.
      QScrollArea::keyPressEvent(e);
  }
}

void ViewerWindow::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    ToggleFit();
    return;
  }
  QScrollArea::mouseDoubleClickEvent(e);
}

void ViewerWindow::resizeEvent(QResizeEvent* e) {
  // The base runs first so the window has its new size; only a fitted picture or the centred
  // reason depends on that size.
  QScrollArea::resizeEvent(e);
  if (fitted_ || image_.isNull()) Present();
}

ViewerWindow* OpenViewer(const std::string& argument, const std::string& pluginFolder) {
  std::string path = PicturePathFromArgument(argument);
  if (path.empty()) path = ChoosePicture(CurrentFolder());
  if (path.empty()) return nullptr;
  graphics::Bitmap bitmap;
  try {
    // The picture is loaded before any window exists, so a failure leaves no window behind.
    LoadViewerPicture(path, pluginFolder, bitmap);
  } catch (const std::exception& e) {
    ui::MessageBox(std::string(kCannotShow) + "\n" + path + "\n" + e.what(), kTitle, ui::MB_OK);
    return nullptr;
  }
  auto* w = new ViewerWindow(pluginFolder);
  w->ShowPicture(bitmap, path);
  return w;
}

}  // namespace viewer
