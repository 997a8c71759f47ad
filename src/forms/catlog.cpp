// Layout of the catalog window.
#include "forms/catlog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "catalog/catlog1.h"
#include "ui/components.h"
#include "ui/guard.h"
#include "ui/scale.h"

namespace {

// One menu bar item: the field that receives its action, its caption, the hint the status line
// shows while the pointer is over it, and its handler.
struct MenuItem {
  QAction* Tcatlog_f::*member;
  const char* caption;
  const char* hint;
  void (Tcatlog_f::*handler)();
};

// The items appear on the menu bar in this order; an empty hint clears the status line on hover.
const MenuItem kMenu[] = {
    {&Tcatlog_f::Exit1, "終了", "", &Tcatlog_f::Exit1Click},
    {&Tcatlog_f::Save1, "保存", "表示されている画像をＭＡＰ用のＪＰＧ　Ｆｉｌｅとして保存",
     &Tcatlog_f::Save1Click},
    {&Tcatlog_f::N1, "コピ－", "選択されたＦｉｌｅ　を　コピ－", &Tcatlog_f::N1Click},
    {&Tcatlog_f::GoTo1, "移動", "選択されたＦｉｌｅ　を移動", &Tcatlog_f::GoTo1Click},
    {&Tcatlog_f::N2, "名前の変更", "選択されたＦｉｌｅ　のリネ－ム", &Tcatlog_f::N2Click},
    {&Tcatlog_f::Delete1, "削除", "選択されたＦｉｌｅを削除", &Tcatlog_f::Delete1Click},
    {&Tcatlog_f::N3, "選択", "全画像の選択（トグル）", &Tcatlog_f::N3Click},
    {&Tcatlog_f::N4, "作成", "表示されている画像からＨＴＭＬのＭａｐ，Ｔａｂｌｅのソ－スを作成",
     &Tcatlog_f::N4Click},
    {&Tcatlog_f::N5, "縮小", "選択された画像を縮小セ－ブ（サムネイル用として）", &Tcatlog_f::N5Click},
    {&Tcatlog_f::Help1, "Help", "", &Tcatlog_f::Help1Click},
    {&Tcatlog_f::INFO1, "リソ－ス", "", &Tcatlog_f::INFO1Click},
};

}  // namespace

// The title and design size of the catalog window.
Tcatlog_f::Tcatlog_f() : ui::TForm("一覧表示", 676, 361) {
  // Where every activation puts the window, so that it first appears there.
  SetPosition(100, 20);
  SetBorderIcons(BorderIcons::CloseOnly);
  setFont(ui::MakeFont("ＭＳ Ｐゴシック", 20));
  setBackgroundRole(QPalette::Button);

  for (const MenuItem& m : kMenu) {
    QAction* a = menuBar()->addAction(ui::Q(m.caption));
    this->*(m.member) = a;
    // The handler is called through its member pointer on this window.
    ui::OnTriggered(a, [this, h = m.handler] { (this->*h)(); });
    // The status line shows the hint of the item under the pointer.
    const std::string hint = m.hint;
    connect(a, &QAction::hovered, this, [this, hint] { SetStatusText(hint); });
  }

  // No margins or spacing, because ApplyCanvasLayout adds up only the menu, status line, frame and
  // viewport heights; any gap would hide part of the last row.
  auto* layout = new QVBoxLayout(Client());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  StatusBar1 = new QLabel(Client());
  // ApplyCanvasLayout reads this fixed, scaled height back through StatusBar1->height().
  StatusBar1->setFixedHeight(ui::S(30));
  StatusBar1->setAutoFillBackground(true);
  // Its own roles, not the ones the button-face window would hand down.
  StatusBar1->setBackgroundRole(QPalette::Window);
  StatusBar1->setForegroundRole(QPalette::WindowText);
  QPalette sp = StatusBar1->palette();
  // The background takes the palette's highlighted-text colour and the text is black.
  sp.setColor(QPalette::Window, sp.color(QPalette::HighlightedText));
  sp.setColor(QPalette::WindowText, Qt::black);
  StatusBar1->setPalette(sp);
  // Its own family is looked up (through the font matcher's aliases) only
  // when the window first shows.
  WhenFirstShown([this] { StatusBar1->setFont(ui::MakeFont("MS UI Gothic", 15)); });
  // File names containing "<" or "&" are shown as typed, not read as rich text.
  StatusBar1->setTextFormat(Qt::PlainText);
  StatusBar1->setContentsMargins(ui::S(4), 0, ui::S(4), 0);
  layout->addWidget(StatusBar1);

  // Both scroll bars start off; ApplyCanvasLayout turns the vertical one on when the layout asks
  // for it.
  ScrollBox1 = new QScrollArea(Client());
  ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The view keeps the canvas's size instead of the viewport's; ShowCanvas resizes it when the
  // bitmap's size changes.
  ScrollBox1->setWidgetResizable(false);
  ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ScrollBox1->setBackgroundRole(QPalette::Mid);
  // Each arrow step scrolls 110 pixels.
  ScrollBox1->verticalScrollBar()->setSingleStep(110);
  layout->addWidget(ScrollBox1, 1);

  Image1 = new ui::TCanvasView(ScrollBox1);
  Image1->setToolTip(ui::Q("左画像表示，右選択"));
  Image1->SetBitmap(&Canvas);
  Image1->OnMouseDown = [this](Qt::MouseButton b, Qt::MouseButtons held, int x, int y) {
    Image1MouseDown(b, held, x, y);
  };
  Image1->OnMouseMove = [this](int x, int y) { Image1MouseMove(x, y); };
  ScrollBox1->setWidget(Image1);
}

// repaint paints at once rather than queueing, so pixels drawn during a long loop appear without
// waiting for the event loop.
void Tcatlog_f::ShowCanvas() {
  if (Image1->width() != Canvas.Width() || Image1->height() != Canvas.Height()) {
    Image1->FitToBitmap();
  }
  Image1->repaint();
}

void Tcatlog_f::ShowCanvas(const graphics::Rect& part) {
  if (Image1->width() != Canvas.Width() || Image1->height() != Canvas.Height()) {
    Image1->FitToBitmap();
  }
  // The Rect's right and bottom are exclusive: left 10 and right 120 give a width of 110.
  Image1->repaint(QRect(part.left, part.top, part.right - part.left, part.bottom - part.top));
}

void Tcatlog_f::SetStatusText(const std::string& text) { StatusBar1->setText(ui::Q(text)); }

std::string Tcatlog_f::StatusText() const { return ui::U(StatusBar1->text()); }

catalog::SystemMetrics Tcatlog_f::CurrentSystemMetrics() const {
  const QStyle* s = style();
  catalog::SystemMetrics m{};
  m.captionHeight = s->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
  // The larger of the style's default frame and the scroll area's own frame is reported.
  m.frameWidth = std::max(s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this),
                          ScrollBox1->frameWidth());
  m.scrollBarExtent = s->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  // Without any screen, 768 is taken as the usable height.
  m.fullScreenHeight = screen ? screen->availableGeometry().height() : 768;
  return m;
}

void Tcatlog_f::ApplyCanvasLayout(const catalog::CanvasLayout& layout) {
  ScrollBox1->setVerticalScrollBarPolicy(layout.scrollBar ? Qt::ScrollBarAlwaysOn
                                                          : Qt::ScrollBarAlwaysOff);
  // The window system draws the title bar and frame; what we size is the
  // menu, the status line and a viewport of whole rows.
  const int frame = 2 * ScrollBox1->frameWidth();
  const int menuHeight = menuBar()->sizeHint().height();
  // A negative visibleHeight counts as 0.
  const int height = menuHeight + StatusBar1->height() + frame + std::max(layout.visibleHeight, 0);
  const int bar = layout.scrollBar ? ScrollBox1->verticalScrollBar()->sizeHint().width() : 0;
  // The width always covers the whole grid: a pitch of 110, 6 columns, a frame of 2 and no bar
  // give at least 662.
  const int width = std::max(layout.canvasWidth,
                             CellPitch * ColumnCount + frame + bar);
  // The border is fixed: the window sizes itself to its grid.
  SetFixedWindowSize(width, height);
}

void Tcatlog_f::keyPressEvent(QKeyEvent* e) {
  // Esc is handed on as 27, the code FormKeyDown tests; every other key passes its Qt value
  // unchanged.
  int key = e->key() == Qt::Key_Escape ? 27 : e->key();
  const int before = key;
  ui::Guard([this, &key] { FormKeyDown(key); });
  // A key that FormKeyDown cleared to 0 is consumed here; a key that was 0 from the start is not
  // taken as handled and goes on to the base class.
  if (key == 0 && before != 0) {
    e->accept();
    return;
  }
  ui::TForm::keyPressEvent(e);
}
