/*
 * Lists folder entries as FindEntry records for the callers of dir_search.h. OpenFolder opens the
 * folder as a descriptor, so FindFiles and ForEachName can look up each name read by readdir
 * relative to it with fstatat. FindFile looks up a single path instead. The three builders fill a
 * record from a stat result, from a dangling link or for "." and "..". A true result always sets
 * the last error to success; failures go through internal::Fail or FailCode.
 */
#include "platform/dir_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fs_internal.h"
#include "platform/last_error.h"
#include "platform/paths.h"

namespace platform {

namespace {

FindEntry FromStat(const std::string& name, const struct stat& st) {
  FindEntry e;
  e.name = name;
  e.directory = S_ISDIR(st.st_mode);
  // Only the low 32 bits are kept: a 5368709120-byte file (5 GiB) reports 1073741824.
  e.size = e.directory ? 0u : static_cast<uint32_t>(static_cast<uint64_t>(st.st_size));
  e.hidden = !name.empty() && name[0] == '.';
  // Only the owner write bit counts; group and other bits are not looked at.
  e.readOnly = (st.st_mode & S_IWUSR) == 0;
  return e;
}

FindEntry DanglingLink(const std::string& name) {
  FindEntry e;
  e.name = name;
  e.size = 0;
  e.directory = false;
  e.hidden = !name.empty() && name[0] == '.';
  e.readOnly = false;
  return e;
}

FindEntry DotEntry(const char* name) {
  FindEntry e;
  e.name = name;
  e.size = 0;
  e.directory = true;
  e.hidden = false;
  e.readOnly = false;
  return e;
}

// Opens a folder for reading; on failure sets the last error and gives null.
DIR* OpenFolder(const std::string& folder) {
  if (!internal::CheckPathArg(folder)) return nullptr;
  // O_DIRECTORY makes an existing non-folder fail with ENOTDIR, reported below as path not found.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    // A search inside something that is no folder finds no path.
    if (err == ENOENT || err == ENOTDIR) internal::FailCode(kErrorPathNotFound);
    else internal::Fail(folder, err);
    return nullptr;
  }
  DIR* dir = ::fdopendir(fd);
  // The descriptor is closed here because no DIR took it over; null goes back with the error
  // already set.
  if (!dir) {
    const int err = errno;
    ::close(fd);
    internal::Fail(folder, err);
  }
  return dir;
}

}  // namespace

bool FindFiles(const std::string& folder, std::vector<FindEntry>& out) {
  out.clear();
  DIR* dir = OpenFolder(folder);
  if (!dir) return false;
  const int fd = ::dirfd(dir);
  out.push_back(DotEntry("."));
  out.push_back(DotEntry(".."));
  for (;;) {
    errno = 0;
    const dirent* d = ::readdir(dir);
    if (!d) break;
    const char* n = d->d_name;
    if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0) continue;
    struct stat st;
    // Following links first gives a link its target's attributes; only when that fails does the
    // no-follow lookup tell a dangling link from another entry.
    if (::fstatat(fd, n, &st, 0) == 0) {
      out.push_back(FromStat(n, st));
    } else if (::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(st.st_mode)) {
        out.push_back(DanglingLink(n));
      } else {
        out.push_back(FromStat(n, st));
      }
    } else if (errno != ENOENT) {
      // Unreadable attributes: report what the folder itself says.
      FindEntry e = DanglingLink(n);
      // On a file system that reports DT_UNKNOWN this stays false.
      e.directory = d->d_type == DT_DIR;
      out.push_back(e);
    }
    // ENOENT: removed while we listed; leave it out.
  }
  ::closedir(dir);
  SetLastError(kErrorSuccess);
  return true;
}

bool ForEachName(const std::string& folder,
                 const std::function<void(const char* name, bool directory)>& visit) {
  DIR* dir = OpenFolder(folder);
  if (!dir) return false;
  const int fd = ::dirfd(dir);
  for (;;) {
    const dirent* d = ::readdir(dir);
    if (!d) break;
    const char* n = d->d_name;
    // Characters are compared directly, so a name such as ".x" or "..x" is still visited.
    if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
    if (d->d_type == DT_DIR) {
      visit(n, true);
    } else if (d->d_type != DT_UNKNOWN && d->d_type != DT_LNK) {
      visit(n, false);
    } else {
      struct stat st;
      if (::fstatat(fd, n, &st, 0) == 0) {
        visit(n, S_ISDIR(st.st_mode));
      } else if (errno != ENOENT || ::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        visit(n, false);  // a dangling link, or attributes we may not read
      }
    }
  }
  ::closedir(dir);
  SetLastError(kErrorSuccess);
  return true;
}

bool FindFile(const std::string& path, FindEntry& out) {
  if (!internal::CheckPathArg(path)) return false;
  struct stat st;
  std::string name = NameOf(path);
  if (::stat(path.c_str(), &st) == 0) {
    out = FromStat(name, st);
    return true;
  }
  // errno is saved before lstat can overwrite it, so the error reported is the one from the
  // followed lookup.
  const int err = errno;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    out = DanglingLink(name);
    return true;
  }
  return internal::Fail(path, err);
}

}  // namespace platform
