/*
 * Renames files of the list, one to a typed name or several to a numbered series. A single rename
 * goes through RenameFileStamped, which moves the file inside the shown folder and refuses names
 * with path parts or names already taken. It then stamps the file with the current time. A series
 * needs BeginSerial first, which parses the start number and takes the digit width from the typed
 * length. RenameWithSerial then asks SearchSerialName, for each selected file, for the first
 * number from SerialStart that is not yet given out and whose name is free. SerialStart,
 * SerialNext, SerialDigits, SerialText and g_usedNumbers carry the series from one file to the
 * next.
 */
#include "fileops/rename.h"

#include <cstdio>
#include <limits>
#include <set>

#include "app/startup.h"
#include "app/tovra1.h"
#include "browser/file_list.h"
#include "catalog/catlog1.h"
#include "fileops/file_error.h"
#include "fileops/selection.h"
#include "forms/form1.h"
#include "forms/takefile.h"
#include "platform/file_ops.h"
#include "platform/paths.h"
#include "ui/dialogs.h"

// Builds SerialText by padding to SerialDigits digits, and only ever pads: with SerialDigits 1, 7
// gives "7" and 42 gives "42"; with 2, 7 gives "07"; with any other width, 7 gives "007" and 1234
// gives "1234".
void FormatSerial(int32_t number) {
  const char* format = "%03d";
  if (SerialDigits == 1) {
    format = number < 10 ? "%1d" : number < 100 ? "%02d" : "%03d";
  } else if (SerialDigits == 2) {
    format = number < 100 ? "%02d" : "%03d";
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, format, number);
  SerialText = buf;
}

namespace {
// Numbers the running series has given out. A number goes to one file only,
// even when another extension would leave its name free.
std::set<int32_t> g_usedNumbers;
}  // namespace

// Accepts leading blanks or tabs, one sign and then digits only up to the end; "", "  ", "-", "12
// " and "1e3" all give nullopt.
std::optional<int32_t> ParseStartNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // The cap is one above the int32 maximum, so "-2147483648" still parses, while "2147483648"
    // gets through the loop and is refused by the range check below.
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

std::string StartNumberErrorText(const std::string& text) {
  return "'" + text + "' は整数ではないので中止します";
}

// The extension keeps its dot: "a.b.jpg" gives ".jpg", and "readme" gives "".
std::string ExtensionOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

SerialOutcome SearchSerialName(const std::string& currentName,
                               const std::function<int32_t(const std::string&)>& tryRename) {
  constexpr int32_t kLast = std::numeric_limits<int32_t>::max();
  // Right after BeginSerial, SerialNext is 0, so a start of 0 becomes 1 here; a start already at
  // the int32 maximum ends the series.
  if (SerialNext == SerialStart) {
    if (SerialStart == kLast) return SerialOutcome::Exhausted;
    ++SerialStart;
    ++SerialNext;
  }
  // Every call scans again from SerialStart. Numbers already given out are skipped, and numbers
  // whose name was taken are tried again for the next file.
  SerialNext = SerialStart;
  const std::string ext = ExtensionOf(currentName);
  for (;;) {
    const int32_t number = SerialNext;
    FormatSerial(number);
    // The number after the largest one is never formed: the series ends there.
    if (number < kLast) ++SerialNext;
    if (!g_usedNumbers.contains(number)) {
      // With DialogTarget "pic", SerialDigits 1, number 5 and "a.jpg", the target is "pic5.jpg";
      // if it exists, tryRename returns -2 and "pic6.jpg" is tried next.
      const std::string target = DialogTarget + SerialText + ext;
      // A file that already carries its series name keeps it and still uses up the number.
      if (currentName == target) {
        g_usedNumbers.insert(number);
        return SerialOutcome::AlreadyNamed;
      }
      const int32_t r = tryRename(target);
      if (r == 1) {
        g_usedNumbers.insert(number);
        return SerialOutcome::Renamed;
      }
      // Only -2 (name taken) goes on to the next number; any other failure has already been
      // reported and stops the search.
      if (r != -2) return SerialOutcome::Failed;
    }
    if (number == kLast) return SerialOutcome::Exhausted;
  }
}

int32_t RenameFileStampedIn(const std::string& folder, const std::string& newName) {
  // CurrentFilePath is overwritten with the joined path, so a caller that renames again must reset
  // it to the bare name first.
  CurrentFilePath = JoinFolderName(folder, CurrentFilePath);
  const std::string newPath = JoinFolderName(folder, newName);
  // A typed "../x" or "a/b" would move the file out of its folder.
  if (!platform::CheckEntryName(newName)) {
    FileOpKind = fileop_kind::Rename;
    ReportFileError();
    return -1;
  }
  // A taken name returns -2 without a message, so the caller decides whether it is an error or the
  // next number.
  if (platform::FileExists(newPath)) return -2;
  if (!platform::MoveFile(CurrentFilePath, newPath)) {
    FileOpKind = fileop_kind::Rename;
    ReportFileError();
    return -1;
  }
  TouchFileTime(newPath);
  // DialogValue ends up holding the new full path.
  DialogValue = newPath;
  return 1;
}

int32_t RenameFileStamped(const std::string& newName) {
  return RenameFileStampedIn(Form1->DirectoryListBox1->Directory(), newName);
}

void TouchFileTime(const std::string& path) { platform::TouchFileTime(path, std::time(nullptr)); }

bool BeginSerial(const std::string& startText) {
  const std::optional<int32_t> start = ParseStartNumber(startText);
  if (!start) {
    ui::ShowMessage(StartNumberErrorText(startText));
    return false;
  }
  SerialStart = *start;
  SerialNext = 0;
  g_usedNumbers.clear();
  // The width is the typed length, sign and blanks included: "05" and " 5" both give 2.
  SerialDigits = static_cast<int32_t>(startText.size());
  return true;
}

int32_t RenameWithSerial(int index) {
  const std::string name = ImageFileList[static_cast<size_t>(index)].FileName;
  const SerialOutcome outcome = SearchSerialName(name, [&name](const std::string& target) {
    // This reset is needed because RenameFileStampedIn replaced CurrentFilePath with a joined
    // path; without it, a second try would join the folder twice.
    CurrentFilePath = name;
    return RenameFileStamped(target);
  });
  switch (outcome) {
    case SerialOutcome::Renamed:
    case SerialOutcome::AlreadyNamed:
      return 1;
    case SerialOutcome::Exhausted:
      ui::ShowMessage(kSerialExhaustedText);
      return -1;
    // The failure was already reported by RenameFileStampedIn, so no further message is shown.
    case SerialOutcome::Failed:
      break;
  }
  return -1;
}

void TForm1::Rename1Click() {
  if (RequireSelection() == -1) return;
  const int line = ListBox1->ItemIndex();
  if (line < 0 || line >= ImageFileCount) return;
  CurrentFilePath = ImageFileList[static_cast<size_t>(line)].FileName;
  TakeFile->ShowModal();
  // An empty DialogTarget ends the command without renaming anything.
  if (DialogTarget.empty()) return;
  if (SelectedCount == 1) {
    // A name equal to the current one is left alone; a -1 has already shown its own error.
    if (DialogTarget != CurrentFilePath && RenameFileStamped(DialogTarget) == -2) {
      ui::ShowMessage("同じ名前のフアイルがあり，変更できません");
    }
    RefreshFileList();
    return;
  }
  // DialogValue holds the series' start text here; it is read before any rename overwrites it.
  if (!BeginSerial(DialogValue)) return;
  for (int i = 0; i < ImageFileCount; ++i) {
    if (!ListBox1->Selected(i)) continue;
    // The first failure or exhausted series stops the remaining renames; the list is refreshed
    // either way.
    if (RenameWithSerial(i) == -1) break;
  }
  RefreshFileList();
}
