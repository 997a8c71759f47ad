#include "ui/look.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QProxyStyle>
#include <QStyleOptionComplex>
#include <QLocale>
#include <QTranslator>
#include <algorithm>

#include "ui/scale.h"

namespace ui {
namespace {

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

void InstallFormStyle() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  if (dynamic_cast<FormStyle*>(QApplication::style())) return;
  QApplication::setStyle(new FormStyle);
}

}  // namespace ui
