/*
 * Splits and rewrites folder paths, and carries out the main window's make-folder and
 * rename-folder commands. The path helpers work on strings alone. The commands pass their value to
 * a modal dialog through DialogTarget or DialogValue and read the user's answer back from the same
 * variable. They check the typed name before touching the disk. On failure they set FileOpKind and
 * call ReportFileError.
 */
#include "fileops/folder_commands.h"

#include "app/startup.h"
#include "app/tovra1.h"
#include "fileops/copy_move_delete.h"
#include "fileops/file_error.h"
#include "forms/form1.h"
#include "forms/rendir.h"
#include "forms/takefile.h"
#include "platform/file_ops.h"
#include "platform/paths.h"

FolderSplit SplitFolderPath(const std::string& path) {
  FolderSplit s;
  // For "/a/b/c" this gives the parent "/a/b/" and the name "c". A path with no '/' leaves found
  // false.
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return s;
  s.found = true;
  s.parent = path.substr(0, slash + 1);
  s.name = path.substr(slash + 1);
  return s;
}

std::string FolderToRename(const std::string& current, const std::string& itemPath) {
  // The selected item is renamed only when it lies directly inside the shown folder. Otherwise the
  // shown folder itself is renamed.
  if (!itemPath.empty() && itemPath != current && platform::FolderOf(itemPath) == current) {
    return itemPath;
  }
  return current;
}

std::string FolderAfterRename(const std::string& shown, const std::string& old,
                              const std::string& renamed) {
  if (shown == old) return renamed;
  // A shown folder below the old one keeps its tail after the old folder's prefix and moves under
  // the new name.
  const std::string prefix = FolderWithSeparator(old);
  if (shown.compare(0, prefix.size(), prefix) == 0) {
    return FolderWithSeparator(renamed) + shown.substr(prefix.size());
  }
  return shown;
}

namespace {

// The name the user typed after the parent folder the dialog showed; a path
// that does not start there counts whole, and its '/' refuses it.
std::string TypedName(const std::string& path, const std::string& parent) {
  // With parent "/a/" and path "/a/new", the result is "new".
  if (path.compare(0, parent.size(), parent) == 0) return path.substr(parent.size());
  return path;
}

}  // namespace

void TForm1::MkDir1Click() {
  DialogTarget = "MKDIR";
  DialogValue = FolderWithSeparator(DirectoryListBox1->Directory());
  const std::string parent = DialogValue;
  TakeFile->ShowModal();
  // An empty DialogTarget after the dialog means the user cancelled.
  if (DialogTarget.empty()) return;
  if (platform::CheckEntryName(TypedName(DialogTarget, parent)) && platform::CreateDirectory(DialogTarget)) {
    DirectoryListBox1->Update();
  } else {
    FileOpKind = fileop_kind::MakeFolder;
    ReportFileError();
  }
}

void TForm1::RENDIR1Click() {
  const std::string current = DirectoryListBox1->Directory();
  // The dialog opens with the folder to rename, and that path is kept as the move's source.
  DialogValue = FolderToRename(current, DirectoryListBox1->ItemPath(DirectoryListBox1->ItemIndex()));
  const std::string old = DialogValue;
  RENDIR->ShowModal();
  if (DialogValue.empty()) return;
  if (!platform::CheckEntryName(TypedName(DialogValue, RENDIR->ParentFolder)) ||
      !platform::MoveFile(old, DialogValue)) {
    FileOpKind = fileop_kind::Rename;
    ReportFileError();
    return;
  }
  // Renaming the shown folder (or one it lies in) moves the list with it.
  const std::string shown = FolderAfterRename(current, old, DialogValue);
  // If the list cannot be moved to the new path, it is refreshed in place instead.
  if (shown != current && DirectoryListBox1->SetDirectory(shown)) return;
  DirectoryListBox1->Update();
}
