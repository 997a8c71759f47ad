#include "ui/scale.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <cmath>

namespace ui {
namespace {
double g_testFactor = 0;
}

double ScaleFactor() {
  if (g_testFactor > 0) return g_testFactor;
  QScreen* screen = QGuiApplication::primaryScreen();
  double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
  if (dpi <= 0) dpi = 96.0;
  return dpi / 120.0;
}

void SetScaleFactorForTesting(double factor) { g_testFactor = factor; }

int S(int designPixels) { return static_cast<int>(std::lround(designPixels * ScaleFactor())); }

void Place(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(S(left), S(top), S(width), S(height));
}

void PlaceAt(QWidget* w, int left, int top) { w->move(S(left), S(top)); }

QStringList FallbackFamilies(const std::string& family) {
  // IPA's fonts share the design fonts' metrics: a full-width character is
  // one em, a half-width one half an em, and the line is about one em high.
  if (family == "Terminal") return {"IPAGothic", "monospace"};
  if (family == "ＭＳ Ｐ明朝") return {"IPAPMincho", "IPAMincho", "Noto Serif CJK JP", "serif"};
  if (family == "ＭＳ 明朝") return {"IPAMincho", "IPAPMincho", "Noto Serif CJK JP", "serif"};
  if (family == "ＭＳ ゴシック") return {"IPAGothic", "IPAPGothic", "Noto Sans CJK JP", "sans-serif"};
  return {"IPAPGothic", "IPAGothic", "VL PGothic", "Noto Sans CJK JP", "sans-serif"};
}

namespace {

// The first installed family of a fall-back list, looked up once per list:
// windows ask for the same few lists many times, and each unresolved list
// would send the font matcher through the missing names again.
QStringList ResolvedFamilies(const QStringList& families) {
  static QHash<QString, QStringList> resolved;
  const QString key = families.join(QLatin1Char('\n'));
  const auto found = resolved.constFind(key);
  if (found != resolved.constEnd()) return *found;
  // An installed family is known from the database's list at once; only a
  // name it lacks is sent through fontconfig's aliases, which is slow.
  static const QStringList installed = QFontDatabase::families();
  QStringList result = families;
  for (const QString& f : families) {
    if (installed.contains(f, Qt::CaseInsensitive) || QFontDatabase::hasFamily(f)) {
      result = QStringList{f};
      break;
    }
  }
  resolved.insert(key, result);
  return result;
}

}  // namespace

QFont MakeFont(const std::string& family, int heightPixels, bool bold) {
  QFont font;
  QStringList families;
  // A system that has the named font uses it.
  families << QString::fromUtf8(family.c_str()) << FallbackFamilies(family);
  if (family == "Terminal") {
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
  } else if (family == "ＭＳ Ｐ明朝" || family == "ＭＳ 明朝") {
    font.setStyleHint(QFont::Serif);
  } else {
    font.setStyleHint(QFont::SansSerif);
  }
  font.setFamilies(ResolvedFamilies(families));
  font.setPixelSize(std::max(1, S(heightPixels)));
  font.setBold(bold);
  return font;
}

}  // namespace ui
