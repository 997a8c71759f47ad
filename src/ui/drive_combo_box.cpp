/*
 * Lists the mounted drives in a combo box and moves a folder list from drive to drive, remembering
 * the last folder visited on each. The mount table is read from paths set by SetMountSource, or
 * the system's own when they are empty. TDriveComboBox reads the mounts only when first shown,
 * read or opened, keeps its items in the same order as mounts_, and re-reads them each time its
 * list drops down. Choosing an item stores the list's current folder in FolderHistory, then opens
 * the newest remembered folder on the chosen mount, falling back to its mount point.
 */
#include "ui/drive_combo_box.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>

#include "platform/text.h"
#include "ui/components.h"
#include "ui/guard.h"

namespace ui {

namespace {

struct MountSource {
  std::string mountinfoPath;
  std::string byLabelDir;
  std::string sysBlockDir;
};

MountSource& Source() {
  static MountSource source;
  return source;
}

// Most recent last; one entry per folder.
std::vector<std::string>& FolderHistory() {
  static std::vector<std::string> history;
  return history;
}

// Enough to remember a folder on every mount a machine has.
constexpr size_t kHistoryLimit = 1000;

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(' ');
  // Only spaces are trimmed, not tabs or other white space.
  return s.substr(b, e - b + 1);
}

}  // namespace

void SetMountSource(const std::string& mountinfoPath, const std::string& byLabelDir,
                    const std::string& sysBlockDir) {
  // Each empty path means the system's default for that source.
  Source() = {mountinfoPath, byLabelDir, sysBlockDir};
}

std::vector<platform::Mount> ReadDriveMounts() {
  const MountSource& s = Source();
  return platform::ReadMounts(s.mountinfoPath.empty() ? "/proc/self/mountinfo" : s.mountinfoPath,
                              s.byLabelDir.empty() ? "/dev/disk/by-label" : s.byLabelDir,
                              s.sysBlockDir.empty() ? "/sys/block" : s.sysBlockDir);
}

std::string VolumeLabelText(const std::string& label) {
  if (label.empty()) return {};
  // The label gets a leading space before CutToColumns cuts it to 8 columns.
  return platform::CutToColumns(" " + label, 8);
}

std::string DriveEntryText(const platform::Mount& m, const std::string& volumeText,
                           const std::string& universalName) {
  using platform::DriveType;
  const std::string& root = m.mountPoint;
  switch (m.type) {
    case DriveType::Unknown:
    case DriveType::NoRootDir:
      return root + " ?";
    case DriveType::Removable:
      return root + " Rm";
    case DriveType::Fixed:
      // A fixed drive "/mnt/d" labelled "Data" gets " Data", trimmed to "Data", and shows as
      // "/mnt/d[Data]".
      return root + "[" + Trim(volumeText) + "]";
    case DriveType::Remote:
      return root + universalName;
    case DriveType::CdRom:
      return volumeText.empty() ? root + "[CDROM]" : root + volumeText;
    case DriveType::RamDisk:
      return root + " [RAM]";
  }
  return root;
}

std::string DriveEntryText(const platform::Mount& m) {
  return DriveEntryText(m, VolumeLabelText(m.label), m.type == platform::DriveType::Remote ? m.universalName : "");
}

const platform::Mount* MountOfEntry(const std::string& text, const std::vector<platform::Mount>& mounts) {
  for (const platform::Mount& m : mounts) {
    // An exact match with an entry's text wins outright.
    if (DriveEntryText(m) == text) return &m;
  }
  const platform::Mount* best = nullptr;
  for (const platform::Mount& m : mounts) {
    const std::string& mp = m.mountPoint;
    if (mp.empty() || text.compare(0, mp.size(), mp) != 0) continue;
    const std::string rest = text.substr(mp.size());
    // A prefix counts only where the mount point ends at a boundary: for "/mnt/data[X]", "/mnt/d"
    // is followed by "a" and fails, while "/mnt/data" is followed by "[" and matches.
    const bool boundary = mp == "/" || rest.empty() || rest[0] == ' ' || rest[0] == '[' || rest[0] == '/' ||
                          (!m.universalName.empty() && rest.compare(0, m.universalName.size(), m.universalName) == 0);
    // The longest matching mount point wins, so "/" catches only what no deeper mount claims.
    if (boundary && (!best || mp.size() > best->mountPoint.size())) best = &m;
  }
  return best;
}

void RememberDriveFolder(const std::string& folder) {
  if (folder.empty()) return;
  auto& h = FolderHistory();
  // Any older copy of the folder is removed first, keeping one entry per folder with the newest
  // last.
  h.erase(std::remove(h.begin(), h.end(), folder), h.end());
  h.push_back(folder);
  // Past the limit the oldest entry is dropped.
  if (h.size() > kHistoryLimit) h.erase(h.begin());
}

std::string DriveFolder(const platform::Mount& m, const std::vector<platform::Mount>& mounts) {
  const auto& h = FolderHistory();
  // Searched newest first, so the latest folder on that mount is chosen.
  for (auto it = h.rbegin(); it != h.rend(); ++it) {
    const platform::Mount* on = platform::MountOf(*it, mounts);
    if (on && on->mountPoint == m.mountPoint) return *it;
  }
  return m.mountPoint;
}

void ForgetDriveFolders() { FolderHistory().clear(); }

bool SetListDrive(TFolderList* list, const platform::Mount& m, const std::vector<platform::Mount>& mounts) {
  if (!list) return false;
  const std::string current = list->Directory();
  const platform::Mount* on = platform::MountOf(current, mounts);
  // Already on that drive: nothing moves and nothing is remembered.
  if (on && on->mountPoint == m.mountPoint) return false;
  // The folder being left is remembered before the move, so coming back to its drive returns to
  // it.
  RememberDriveFolder(current);
  const std::string target = DriveFolder(m, mounts);
  if (list->SetDirectory(target)) return true;
  // The remembered folder is gone: the mount point itself.
  return target != m.mountPoint && list->SetDirectory(m.mountPoint);
}

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  connect(this, &QComboBox::activated, this, [this](int i) { Guard([this, i] { ChooseItem(i); }); });
}

void TDriveComboBox::SetFolderList(TFolderList* list) {
  list_ = list;
  // Mounts are read here only if already read or the box is showing; otherwise reading waits for
  // first use.
  if (mountsRead_ || isVisible()) Refresh();
}

void TDriveComboBox::ReadMountsOnce() const {
  // The const readers share this lazy read, which fills mounts_ and the items.
  if (!mountsRead_) const_cast<TDriveComboBox*>(this)->Refresh();
}

const std::vector<platform::Mount>& TDriveComboBox::Mounts() const {
  ReadMountsOnce();
  return mounts_;
}

void TDriveComboBox::Refresh() {
  // Set first, so the reads inside SyncToFolderList do not call Refresh again.
  mountsRead_ = true;
  mounts_ = ReadDriveMounts();
  const QSignalBlocker block(this);
  clear();
  // Items are added in mounts_ order, so an item's index is its mount's index.
  for (const platform::Mount& m : mounts_) addItem(Q(DriveEntryText(m)));
  SyncToFolderList();
}

void TDriveComboBox::SyncToFolderList() {
  if (!list_) return;
  ReadMountsOnce();
  const platform::Mount* on = platform::MountOf(list_->Directory(), mounts_);
  const QSignalBlocker block(this);
  // The pointer's offset in mounts_ is its item's index; a folder on no known mount leaves nothing
  // selected.
  setCurrentIndex(on ? static_cast<int>(on - mounts_.data()) : -1);
}

void TDriveComboBox::ChooseItem(int i) {
  ReadMountsOnce();
  if (i < 0 || i >= static_cast<int>(mounts_.size())) return;
  // The list may move and fire its change: work on a copy of the mounts.
  const std::vector<platform::Mount> mounts = mounts_;
  SetListDrive(list_, mounts[static_cast<size_t>(i)], mounts);
  // The box follows wherever the list ended up, even if it did not move.
  SyncToFolderList();
}

std::vector<std::string> TDriveComboBox::Items() const {
  ReadMountsOnce();
  std::vector<std::string> items;
  for (int i = 0; i < count(); ++i) items.push_back(U(itemText(i)));
  return items;
}

std::string TDriveComboBox::Text() const {
  ReadMountsOnce();
  return U(currentText());
}

void TDriveComboBox::showEvent(QShowEvent* e) {
  ReadMountsOnce();
  QComboBox::showEvent(e);
  // The selection is synced after the base class has shown the box.
  SyncToFolderList();
}

void TDriveComboBox::showPopup() {
  // Mounts come and go while the window is open.
  Refresh();
  // The list is as wide as its longest entry, never cut in the middle.
  int widest = width();
  const QFontMetrics fm(view()->font());
  // Besides the text, each entry needs both frame edges, a scroll bar's width and 16 more pixels.
  const int frame = 2 * view()->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16;
  for (int i = 0; i < count(); ++i) widest = std::max(widest, fm.horizontalAdvance(itemText(i)) + frame);
  view()->setMinimumWidth(widest);
  QComboBox::showPopup();
}

}  // namespace ui
