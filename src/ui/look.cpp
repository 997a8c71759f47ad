#include "ui/look.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QLibraryInfo>
#include <QProxyStyle>
#include <QStyleOptionComplex>
#include <QLocale>
#include <QTranslator>
#include <algorithm>

#include "ui/scale.h"

namespace ui {
namespace {

// A style icon fetched from the style the first time it is drawn or
// measured. Every menu bar asks for its overflow button's icon, which reads
// image files (and probes the image plug-ins) though the button rarely shows.
class DeferredStyleIcon : public QIconEngine {
 public:
  DeferredStyleIcon(const QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return Icon().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  bool isNull() override { return Icon().isNull(); }
  QIconEngine* clone() const override { return new DeferredStyleIcon(style_, which_); }

 private:
  const QIcon& Icon() {
    if (!fetched_) {
      icon_ = style_->standardIcon(which_);
      fetched_ = true;
    }
    return icon_;
  }

  const QStyle* style_;
  QStyle::StandardPixmap which_;
  QIcon icon_;
  bool fetched_ = false;
};

// The native style's drawing, with the small metrics of the design: an
// indicator of 13 and a drop button of 17 design pixels, a two-pixel frame.
class FormStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    switch (metric) {
      case PM_IndicatorWidth:
      case PM_IndicatorHeight:
      case PM_ExclusiveIndicatorWidth:
      case PM_ExclusiveIndicatorHeight:
        return S(13);
      case PM_CheckBoxLabelSpacing:
      case PM_RadioButtonLabelSpacing:
        return S(3);
      default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }

  QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
    if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
      return QIcon(new DeferredStyleIcon(baseStyle(), which));
    return QProxyStyle::standardIcon(which, option, widget);
  }

  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget) const override {
    if (control == CC_ComboBox && (sub == SC_ComboBoxArrow || sub == SC_ComboBoxEditField)) {
      const QRect r = option->rect;
      const int frame = 2;
      const int button = std::min(S(17), r.width() / 2);
      const QRect arrow(r.right() - frame - button + 1, r.top() + frame, button, r.height() - 2 * frame);
      const QRect edit(r.left() + frame, r.top() + frame, arrow.left() - r.left() - frame, r.height() - 2 * frame);
      return visualRect(option->direction, r, sub == SC_ComboBoxArrow ? arrow : edit);
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
  }
};

}  // namespace

bool LoadQtTranslations() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  // Dates, sizes and file-type names in the save dialog follow the
  // program's language, not the session's.
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  auto* translator = new QTranslator(app);
  if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  return true;
}

void BuildUnderFont(const QFont& formFont, const std::function<void()>& build) {
  // Set on QGuiApplication: QApplication's own setter would also drop the
  // fonts the platform gives per class (menus, tool tips).
  {
    // The default comes back however build ends.
    struct Restore {
      QFont font = QGuiApplication::font();
      ~Restore() { QGuiApplication::setFont(font); }
    } restore;
    QGuiApplication::setFont(formFont);
    build();
  }
  // Windows that name no font of their own took the default when built.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->testAttribute(Qt::WA_SetFont)) continue;
    QEvent change(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(w, &change);
  }
}

void InstallFormStyle() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  if (dynamic_cast<FormStyle*>(QApplication::style())) return;
  QApplication::setStyle(new FormStyle);
}

}  // namespace ui
