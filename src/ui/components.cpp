/*
 * Wraps Qt widgets in the small interface the layouts call. Text crosses between file-system bytes
 * and QString only through Q and U, and each user-facing event reaches its std::function handler
 * through Guard. ExtentList widens the horizontal scroll range for both list classes, and
 * TFolderList rebuilds its rows from directory_ on every move, keeping paths_ row for row beside
 * them. TComboBox shrinks its edit's font through LargestFittingSize, TLabeledEdit and FitLabels
 * place labels beside controls, and TMemo puts off laying out its text until it is shown or read.
 */
#include "ui/components.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QScrollBar>
#include <QShowEvent>
#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/dir_search.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "ui/guard.h"
#include "ui/scale.h"

namespace ui {

QString Q(const std::string& s) {
  // The conversion itself is platform::BytesToUtf16; the QString is built from its UTF-16 code
  // units as they stand.
  const std::u16string text = platform::BytesToUtf16(s);
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::string U(const QString& s) {
  // utf16() and size() both count UTF-16 code units, so the view covers the whole string,
  // surrogates included.
  return platform::Utf16ToBytes(
      std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size())));
}

ExtentList::ExtentList(QWidget* parent) : QListWidget(parent) {
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void ExtentList::SetHorizontalExtent(int pixels) {
  extent_ = pixels;
  setHorizontalScrollBarPolicy(pixels > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
  updateGeometries();
}

void ExtentList::updateGeometries() {
  // The base class sets the range from the rows' own width first; the extent can only raise the
  // maximum, never lower it.
  QListWidget::updateGeometries();
  if (extent_ <= 0) return;
  QScrollBar* bar = horizontalScrollBar();
  // With an extent of 800 and a 500-pixel viewport, room is 300, so the bar scrolls at least 300
  // pixels.
  const int room = std::max(0, extent_ - viewport()->width());
  bar->setRange(0, std::max(bar->maximum(), room));
  bar->setPageStep(viewport()->width());
}

TListBox::TListBox(QWidget* parent) : ExtentList(parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
    if (OnDblClick) Guard(OnDblClick);
  });
}

void TListBox::Clear() { clear(); }

void TListBox::Add(const std::string& line) { addItem(Q(line)); }

std::string TListBox::Line(int i) const {
  const QListWidgetItem* it = item(i);
  return it ? U(it->text()) : std::string();
}

int TListBox::ItemIndex() const {
  if (count() == 0) return -1;
  const int row = currentRow();
  // A list with lines but no current row still reports its first line, so -1 means only an empty
  // list.
  return row < 0 ? 0 : row;
}

// NoUpdate moves the focus without touching which lines are selected.
void TListBox::SetItemIndex(int i) { setCurrentRow(i, QItemSelectionModel::NoUpdate); }

bool TListBox::Selected(int i) const {
  const QListWidgetItem* it = item(i);
  return it && it->isSelected();
}

void TListBox::SetSelected(int i, bool on) {
  if (QListWidgetItem* it = item(i)) it->setSelected(on);
}

int TListBox::SelCount() const { return static_cast<int>(selectedItems().size()); }

TFolderList::TFolderList(QWidget* parent) : ExtentList(parent) {
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) {
    // The row is taken when the click arrives, before OpenItem refills the list and removes that
    // item.
    const int row = this->row(it);
    Guard([this, row] { OpenItem(row); });
  });
}

namespace {

std::string Normalise(const std::string& folder) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(folder, ec);
  if (ec) p = folder;
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s.empty() ? std::string("/") : s;
}

}  // namespace

bool TFolderList::SetDirectory(const std::string& folder) {
  const std::string target = Normalise(folder);
  std::vector<platform::FindEntry> probe;
  // The listing is only a test that the folder can be read; Fill lists it again itself.
  if (!platform::FindFiles(target, probe)) return false;
  const bool changed = target != directory_;
  directory_ = target;
  // The list is refilled even when the folder is unchanged, so it picks up new or removed
  // subfolders; only OnChange depends on a change.
  Fill();
  if (changed && OnChange) Guard(OnChange);
  return true;
}

void TFolderList::Update() {
  Fill();
  if (OnChange) Guard(OnChange);
}

std::string TFolderList::ItemPath(int i) const {
  // An index out of range gives an empty path, which OpenItem treats as nothing to open.
  if (i < 0 || i >= static_cast<int>(paths_.size())) return {};
  return paths_[static_cast<size_t>(i)];
}

void TFolderList::OpenItem(int i) {
  const std::string path = ItemPath(i);
  if (!path.empty()) SetDirectory(path);
}

void TFolderList::Fill() {
  clear();
  paths_.clear();
  // The chain from the root down to the current folder.
  std::vector<std::string> chain;
  for (std::string p = directory_;; p = platform::FolderOf(p)) {
    chain.push_back(p);
    // The walk also stops on an empty result, so a path that never reaches "/" still ends.
    if (p == "/" || p.empty()) break;
  }
  std::reverse(chain.begin(), chain.end());
  int depth = 0;
  for (const std::string& p : chain) {
    const std::string name = p == "/" ? "/" : platform::NameOf(p);
    // Each level indents two more spaces: in a chain of three folders the root has none, the
    // current folder four, and its subfolders six.
    addItem(Q(std::string(static_cast<size_t>(depth) * 2, ' ') + name));
    paths_.push_back(p);
    ++depth;
  }
  // The current folder is the last row of the chain, added before any subfolder.
  const int current = count() - 1;
  std::vector<platform::FindEntry> entries;
  platform::FindFiles(directory_, entries);
  std::vector<std::string> subfolders;
  for (const auto& e : entries) {
    // Only visible real subfolders are listed; files and the . and .. entries are skipped.
    if (!e.directory || e.hidden || e.name == "." || e.name == "..") continue;
    subfolders.push_back(e.name);
  }
  std::sort(subfolders.begin(), subfolders.end(),
            [](const std::string& a, const std::string& b) { return platform::CompareBytes(a, b) < 0; });
  for (const std::string& name : subfolders) {
    addItem(Q(std::string(static_cast<size_t>(depth) * 2, ' ') + name));
    paths_.push_back(platform::JoinPath(directory_, name));
  }
  setCurrentRow(current);
}

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
  // Editable through an edit of its own: setEditable would also build the
  // drop-down list's window now, long before anyone opens it.
  auto* edit = new QLineEdit(this);
  // The new edit takes the combo's palette so it is drawn like the box it sits in.
  edit->setPalette(palette());
  setLineEdit(edit);
  setInsertPolicy(QComboBox::NoInsert);
  // textEdited comes only from typing, never from setEditText, so code that sets the text raises
  // no OnChange.
  connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) {
    FitText();
    if (OnChange) Guard(OnChange);
  });
  connect(this, &QComboBox::activated, this, [this](int) {
    if (OnChange) Guard(OnChange);
  });
}

std::string TComboBox::Text() const { return U(currentText()); }

void TComboBox::SetText(const std::string& text) {
  // The blocker holds back the combo's own signals while the text changes.
  const QSignalBlocker block(this);
  setEditText(Q(text));
  FitText();
  // A text wider than the box shows from its first character.
  lineEdit()->setCursorPosition(0);
}

void TComboBox::SetFitText(bool on) {
  fit_ = on;
  FitText();
}

void TComboBox::resizeEvent(QResizeEvent* e) {
  QComboBox::resizeEvent(e);
  FitText();
}

int LargestFittingSize(int full, int room, const std::function<int(int)>& widthAt) {
  // With full 20, floor is 14; with room 150 and a full width of 200, guess is 20*150/200 = 15,
  // and if size 15 fits but 16 does not, the result is 15.
  const int floor = std::max(1, full * 7 / 10);
  const int fullWidth = widthAt(full);
  // Below a full size of two, the floor equals the full size, so no search is made.
  if (fullWidth <= room || full <= floor) return full;
  // Widths grow about in step with the size, so the search starts where the
  // full width points and measures (loading the face at) one or two sizes.
  const long long guess = static_cast<long long>(full) * std::max(0, room) / std::max(1, fullWidth);
  int px = static_cast<int>(std::clamp<long long>(guess, floor, full - 1));
  // A guess that fits, or one already at the floor, is grown one size at a time; otherwise it
  // shrinks until it fits or reaches the floor.
  if (px == floor || widthAt(px) <= room) {
    while (px + 1 < full && widthAt(px + 1) <= room) ++px;
  } else {
    do --px;
    while (px > floor && widthAt(px) > room);
  }
  return px;
}

void TComboBox::FitText() {
  if (!fit_) return;
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  // QLineEdit keeps two pixels each side of its text.
  const int room = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this).width() - 4;
  QFont f = font();
  const int full = f.pixelSize();
  // A font sized in points rather than pixels has no pixel size, and its text is left unfitted.
  if (full <= 0) return;
  const QString text = currentText();
  const int px = LargestFittingSize(full, room, [&](int size) {
    f.setPixelSize(size);
    return QFontMetrics(f).horizontalAdvance(text);
  });
  f.setPixelSize(px);
  // Only the edit's font changes; the drop-down items keep the combo's font.
  lineEdit()->setFont(f);
}

void TComboBox::ClearItems() {
  const QSignalBlocker block(this);
  const QString text = currentText();
  // clear and addItem can replace the edit's text, so the text is saved first and put back with
  // signals blocked.
  clear();
  setEditText(text);
}

void TComboBox::AddItem(const std::string& item) {
  const QSignalBlocker block(this);
  const QString text = currentText();
  addItem(Q(item));
  setEditText(text);
}

std::vector<std::string> TComboBox::Items() const {
  std::vector<std::string> items;
  for (int i = 0; i < count(); ++i) items.push_back(U(itemText(i)));
  return items;
}

TLabeledEdit::TLabeledEdit(QWidget* parent, const std::string& label, int labelSpacing)
    : QWidget(parent), label_(new QLabel(Q(label), parent)), edit_(new QLineEdit(parent)),
      spacing_(labelSpacing) {
  // Only a holder: the label and the edit sit on the parent.
  QWidget::setVisible(false);
}

void TLabeledEdit::setVisible(bool visible) {
  label_->setVisible(visible);
  edit_->setVisible(visible);
}

void TLabeledEdit::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange) {
    // A change to the holder's enabled state is passed on to both parts.
    label_->setEnabled(isEnabled());
    edit_->setEnabled(isEnabled());
  }
  QWidget::changeEvent(e);
}

std::string TLabeledEdit::Text() const { return U(edit_->text()); }
void TLabeledEdit::SetText(const std::string& text) { edit_->setText(Q(text)); }
void TLabeledEdit::SetReadOnly(bool on) { edit_->setReadOnly(on); }

void TLabeledEdit::PlaceEdit(int left, int top, int width, int height) {
  Place(edit_, left, top, width, height);
  label_->adjustSize();
  // With the edit at x 100, a scaled spacing of 6 and a label 40 wide, the label is placed at x
  // 54, centred on the edit's height.
  const int labelWidth = label_->sizeHint().width();
  label_->move(edit_->x() - S(spacing_) - labelWidth,
               edit_->y() + (edit_->height() - label_->sizeHint().height()) / 2);
}

TPanel::TPanel(QWidget* parent) : QWidget(parent) {}

void TPanel::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The handler runs after the base class has applied the new size.
  if (OnResize) Guard(OnResize);
}

void TPanel::paintEvent(QPaintEvent* e) {
  QWidget::paintEvent(e);
  if (OnPaint) Guard(OnPaint);
}

void FitLabels(QWidget* container) {
  const QList<QWidget*> kids = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* w : kids) {
    // Group boxes and panels are fitted inside first, then may be fitted as labels of this
    // container only if they are labels, which they are not.
    if (qobject_cast<QGroupBox*>(w) || qobject_cast<TPanel*>(w)) FitLabels(w);
    auto* label = qobject_cast<QLabel*>(w);
    if (!label || label->wordWrap() || label->text().isEmpty()) continue;
    const QSize hint = label->sizeHint();
    // A label whose text already fits is left as it is.
    if (hint.width() <= label->width() && hint.height() <= label->height()) continue;
    int right = container->width();
    for (const QWidget* other : kids) {
      if (other == label || other->isHidden()) continue;
      const QRect g = other->geometry();
      if (g.contains(label->geometry())) continue;  // a frame around it
      const bool besideIt = g.top() < label->geometry().bottom() && g.bottom() > label->geometry().top();
      // Only a visible sibling overlapping the label's rows and starting at or right of its right
      // edge limits it; the nearest such left edge, less one pixel, wins.
      if (besideIt && g.left() >= label->geometry().right()) right = std::min(right, g.left() - 1);
    }
    // A label at x 10, 50 wide, with a hint of 120 and a sibling at 100, becomes max(50, min(120,
    // 89)) = 89 wide; it never narrows.
    const int width = std::max(label->width(), std::min(hint.width(), right - label->x()));
    label->resize(width, std::max(label->height(), hint.height()));
  }
}

void StyleGroupFrame(QGroupBox* group) {
  const QFontMetrics fm(group->font());
  // A top margin of half the font height runs the frame's top line through the middle of the
  // caption.
  const int half = fm.height() / 2;
  group->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 0px;"
                                      " margin-top: %1px; padding: 0px; }"
                                      " QGroupBox::title { subcontrol-origin: margin;"
                                      " subcontrol-position: top left; left: %2px; padding: 0px %3px; }")
                           .arg(half)
                           .arg(S(3))
                           .arg(std::max(1, S(1))));
}

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  // Lines wrap at the memo's width; only a vertical scroll bar, if any.
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Connected first, so that an edit from outside drops the lines still
  // waiting before anyone else hears of it.
  connect(this, &QPlainTextEdit::textChanged, this, [this] { hasPending_ = false; });
}

void TMemo::SetLines(const std::vector<std::string>& lines) {
  QStringList list;
  for (const auto& l : lines) list << Q(l);
  pending_ = list.join('\n');
  hasPending_ = true;
  // A visible memo shows the lines at once; a hidden one keeps them in pending_.
  if (isVisible()) TakePendingLines();
}

void TMemo::TakePendingLines() {
  if (!hasPending_) return;
  const QString text = std::move(pending_);
  pending_.clear();
  hasPending_ = false;
  setPlainText(text);
}

void TMemo::showEvent(QShowEvent* e) {
  // The text is set before the base class shows the memo, so it appears already filled.
  TakePendingLines();
  QPlainTextEdit::showEvent(e);
}

std::vector<std::string> TMemo::Lines() const {
  // Reading flushes any pending lines first, so the lines come back as they were given, even from
  // a memo never shown.
  const_cast<TMemo*>(this)->TakePendingLines();
  std::vector<std::string> lines;
  // Splitting on newlines turns an empty text into one empty line.
  for (const QString& l : toPlainText().split('\n')) lines.push_back(U(l));
  return lines;
}

}  // namespace ui
