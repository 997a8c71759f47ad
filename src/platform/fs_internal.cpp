#include "platform/fs_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/last_error.h"
#include "platform/paths.h"

namespace platform::internal {

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace {
int g_fallbackLevel = 0;
bool g_namedTemp = false;
}  // namespace

void SetNoReplaceFallbackForTesting(int level) { g_fallbackLevel = level; }

int NoReplaceFallbackForTesting() { return g_fallbackLevel; }

void SetNamedTempForTesting(bool on) { g_namedTemp = on; }

bool NamedTempForTesting() { return g_namedTemp; }

// Renames from to to unless to exists; 0 or an errno value (EEXIST when to
// exists). Where the file system refuses the no-replace flag, a hard link
// (files) or a freshly made folder (folders) claims the name first, so an
// existing entry is never replaced.
int RenameNoReplace(const std::string& from, const std::string& to, bool isDir) {
  const int fallback = NoReplaceFallbackForTesting();
  if (fallback == 0) {
    if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int err = errno;
    if (err != EINVAL && err != ENOSYS) return err;
  }

  if (!isDir) {
    const bool linked = fallback < 2 && ::link(from.c_str(), to.c_str()) == 0;
    if (linked) {
      if (::unlink(from.c_str()) == 0) return 0;
      const int unlinkErr = errno;
      ::unlink(to.c_str());
      return unlinkErr;
    }
    const int linkErr = fallback < 2 ? errno : EPERM;
    if (linkErr != EPERM && linkErr != EOPNOTSUPP && linkErr != EMLINK) return linkErr;
    // No hard links here: claim the name with an empty placeholder that
    // the rename then replaces.
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    ::close(fd);
    if (::rename(from.c_str(), to.c_str()) == 0) return 0;
    const int renameErr = errno;
    ::unlink(to.c_str());
    return renameErr;
  }

  // A folder may only replace an empty folder, which we make ourselves.
  if (::mkdir(to.c_str(), 0700) != 0) return errno;
  if (::rename(from.c_str(), to.c_str()) == 0) return 0;
  const int renameErr = errno;
  ::rmdir(to.c_str());
  return renameErr;
}


bool CheckPathArg(const std::string& path) {
  if (path.empty()) return FailCode(kErrorBadPathname);
  if (path.find('\0') != std::string::npos) return FailCode(kErrorInvalidName);
  return true;
}

uint32_t ErrorForPath(const std::string& path, int err) {
  if (err == ENOENT) {
    const std::string folder = FolderOf(path);
    struct stat st;
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kErrorPathNotFound;
    return kErrorFileNotFound;
  }
  return WinErrorFromErrno(err);
}

bool Fail(const std::string& path, int err) {
  SetLastError(ErrorForPath(path, err));
  return false;
}

bool FailCode(uint32_t code) {
  SetLastError(code);
  return false;
}

}  // namespace platform::internal
