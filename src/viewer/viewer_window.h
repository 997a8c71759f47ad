#pragma once
// The default viewer's window: one picture, at one picture pixel per screen
// pixel or fitted to the window, and the folder's other pictures a key away.
#include <QImage>
#include <QScrollArea>
#include <functional>
#include <string>
#include <vector>

#include "graphics/bitmap.h"
#include "viewer/viewer_core.h"

class QLabel;

namespace viewer {

class ViewerWindow : public QScrollArea {
  Q_OBJECT
 public:
  explicit ViewerWindow(std::string pluginFolder = std::string());
  // Shows the picture loaded from path (an empty bitmap shows nothing) and
  // the folder's pictures around it for stepping.
  void ShowPicture(const graphics::Bitmap& bitmap, const std::string& path);
  // Loads and shows the picture at that position of the folder's list; one
  // that cannot be read leaves the window empty with the reason in it.
  void ShowAt(size_t index);
  void StepBy(Step step);
  void ToggleFit();

  const QImage& Picture() const { return image_; }
  bool Fitted() const { return fitted_; }
  // The picture's size on the screen, in window units.
  QSize ShownSize() const;
  const std::vector<std::string>& Pictures() const { return pictures_; }
  size_t Position() const { return index_; }
  // The reason the current file is not shown, empty when it is.
  const std::string& Problem() const { return problem_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void SetImage(const graphics::Bitmap& bitmap);
  void Present();
  void FitWindowToPicture();
  void UpdateTitle();
  void AskForPicture();
  QSize Room() const;

  std::string pluginFolder_;
  QLabel* canvas_;
  QImage image_;
  std::vector<std::string> pictures_;
  size_t index_ = 0;
  std::string path_;
  std::string problem_;
  bool fitted_ = false;
};

// Opens the picture named by the argument. Without one it asks for a picture
// with the file dialog; nothing chosen gives no window. A file that cannot be
// shown gives one message box and no window (nullptr); the caller owns the
// window.
ViewerWindow* OpenViewer(const std::string& argument, const std::string& pluginFolder);

// The file dialog the viewer asks with, given the folder it starts in; it
// answers a path or nothing. An empty function restores the real dialog.
using PictureChooser = std::function<std::string(const std::string& folder)>;
void SetPictureChooser(PictureChooser chooser);

}  // namespace viewer
