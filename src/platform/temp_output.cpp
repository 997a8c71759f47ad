/*
 * Writes a new file under a temporary identity and gives it its final name only on Commit. The
 * constructor first tries an unnamed O_TMPFILE file in the target's folder, used only when
 * /proc/self/fd exists for the later link; otherwise it creates a short hidden name exclusively.
 * Commit syncs the data, then links or renames the file into place. The destructor closes the
 * descriptor and removes any short name still held, so an output that is never committed, or fails
 * to commit, leaves no file.
 */
#include "platform/temp_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/fs_internal.h"
#include "platform/paths.h"

namespace platform {

namespace {

// The path through which linkat reaches the open file itself, since an unnamed file has no name of
// its own.
std::string FdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

std::string ShortTempName(const std::string& folder) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::mt19937 rng{std::random_device{}()};
  std::string name = ".tv";
  for (int i = 0; i < 6; ++i) name += kLetters[rng() % (sizeof kLetters - 1)];
  return JoinPath(folder, name);
}

TempOutput::TempOutput(const std::string& target) : target_(target) {
  folder_ = FolderOf(target);
  if (folder_.empty()) folder_ = ".";
#ifdef O_TMPFILE
  if (!internal::NamedTempForTesting() && ::access("/proc/self/fd", X_OK) == 0) {
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      unnamed_ = true;
      return;
    }
    // EISDIR and EOPNOTSUPP say the kernel or the file system has no unnamed
    // files; any other reason the named file will meet as well.
  }
#endif
  // Reached when the unnamed file is off or refused. O_EXCL makes a taken name fail with EEXIST,
  // and only that failure earns another try.
  for (int attempt = 0; attempt < 100; ++attempt) {
    named_ = ShortTempName(folder_);
    fd_ = ::open(named_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ >= 0) return;
    if (errno != EEXIST) break;
  }
  // After 100 taken names, errno is still EEXIST.
  err_ = errno;
  named_.clear();
}

TempOutput::~TempOutput() {
  if (fd_ >= 0) ::close(fd_);
  if (!named_.empty()) ::unlink(named_.c_str());
}

int TempOutput::LinkAs(const std::string& name) const {
  if (::linkat(AT_FDCWD, FdPath(fd_).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) return errno;
  return 0;
}

int TempOutput::Commit(bool replace) {
  if (fd_ < 0) return err_ ? err_ : EBADF;
  if (::fsync(fd_) != 0) return errno;
  if (unnamed_) {
    if (!replace) return LinkAs(target_);
    // linkat never replaces: link under a short name, then rename over.
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = ShortTempName(folder_);
      const int err = LinkAs(name);
      if (err == EEXIST) continue;
      if (err != 0) return err;
      if (::rename(name.c_str(), target_.c_str()) != 0) {
        const int renameErr = errno;
        ::unlink(name.c_str());
        return renameErr;
      }
      return 0;
    }
    return EEXIST;
  }
  int err = 0;
  if (replace) {
    if (::rename(named_.c_str(), target_.c_str()) != 0) err = errno;
  } else {
    err = internal::RenameNoReplace(named_, target_, false);
  }
  // On success the file lives only under target_, so the destructor has no short name to remove;
  // on failure named_ is kept and the destructor unlinks it.
  if (err == 0) named_.clear();
  return err;
}

}  // namespace platform
