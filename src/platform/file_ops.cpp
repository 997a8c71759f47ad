#include "platform/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <vector>

#include "platform/fs_internal.h"
#include "platform/last_error.h"
#include "platform/paths.h"
#include "platform/temp_output.h"

namespace platform {

using internal::CheckPathArg;
using internal::Fail;
using internal::FailCode;
using internal::RenameNoReplace;

namespace {

bool Succeed() {
  SetLastError(kErrorSuccess);
  return true;
}

bool IsReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Umask of the process, read without changing it.
mode_t CurrentUmask() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      try {
        return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
      } catch (...) {
        break;
      }
    }
  }
  return 022;
}

bool WriteAll(int fd, const char* data, size_t size, int& err) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

enum class ExistingTarget { Replace, Fail80, Fail183 };

// Extended attributes of in, as far as out's file system takes them: a
// namespace the process may not write (trusted, security) or a file system
// without them (ENOTSUP) is skipped, the rest still goes.
void CopyXattrs(int in, int out) {
  ssize_t size = ::flistxattr(in, nullptr, 0);
  if (size <= 0) return;
  std::vector<char> names(static_cast<size_t>(size));
  size = ::flistxattr(in, names.data(), names.size());
  if (size <= 0) return;
  std::vector<char> value;
  for (size_t at = 0; at < static_cast<size_t>(size);) {
    const char* name = names.data() + at;
    at += std::char_traits<char>::length(name) + 1;
    const ssize_t n = ::fgetxattr(in, name, nullptr, 0);
    if (n < 0) continue;
    value.resize(static_cast<size_t>(n));
    const ssize_t got = ::fgetxattr(in, name, value.data(), value.size());
    if (got < 0) continue;
    ::fsetxattr(out, name, value.data(), static_cast<size_t>(got), 0);
  }
}

// Owner, group, attributes and every mode bit, as far as the process may
// set them. chown clears setuid and setgid, so the mode comes after it.
void KeepOwnership(int in, int out, const struct stat& sst) {
  if (::fchown(out, sst.st_uid, sst.st_gid) != 0) {
    // Not root: the group may still be one of ours.
    [[maybe_unused]] const int group = ::fchown(out, static_cast<uid_t>(-1), sst.st_gid);
  }
  CopyXattrs(in, out);
  ::fchmod(out, sst.st_mode & 07777);
}

// wholeFile: a move, which keeps owner, group, every mode bit and the
// extended attributes as well; a copy keeps the permission bits and times.
bool CopyImpl(const std::string& src, const std::string& dst, ExistingTarget existing, bool wholeFile = false) {
  if (!CheckPathArg(src) || !CheckPathArg(dst)) return false;
  // Non-blocking so that a FIFO given as source cannot hang us.
  const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (in < 0) return Fail(src, errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{in};
  struct stat sst;
  if (::fstat(in, &sst) != 0) return Fail(src, errno);
  if (!S_ISREG(sst.st_mode)) return FailCode(kErrorAccessDenied);
  ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK);

  struct stat dst_st;
  const bool dstExists = ::stat(dst.c_str(), &dst_st) == 0;
  if (!dstExists && errno != ENOENT) return Fail(dst, errno);
  if (dstExists) {
    if (SameInode(sst, dst_st)) return FailCode(kErrorSharingViolation);
    if (S_ISDIR(dst_st.st_mode)) return FailCode(kErrorAccessDenied);
    if (existing == ExistingTarget::Fail80) return FailCode(kErrorFileExists);
    if (existing == ExistingTarget::Fail183) return FailCode(kErrorAlreadyExists);
    if (IsReadOnly(dst_st)) return FailCode(kErrorAccessDenied);
  }

  TempOutput tmp(dst);
  if (!tmp.ok()) return Fail(dst, tmp.error());

  std::vector<char> buf(256 * 1024);
  for (;;) {
    const ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(src, errno);
    }
    if (n == 0) break;
    int err = 0;
    if (!WriteAll(tmp.fd(), buf.data(), static_cast<size_t>(n), err)) return Fail(dst, err);
  }
  // Kept where the file system can hold them; one that cannot (a FAT
  // stick) still gets the data.
  if (wholeFile) {
    KeepOwnership(in, tmp.fd(), sst);
  } else {
    ::fchmod(tmp.fd(), sst.st_mode & 0777);
  }
  const struct timespec times[2] = {sst.st_atim, sst.st_mtim};
  ::futimens(tmp.fd(), times);

  const int err = tmp.Commit(existing == ExistingTarget::Replace);
  if (err == EEXIST && existing != ExistingTarget::Replace) {
    return FailCode(existing == ExistingTarget::Fail80 ? kErrorFileExists : kErrorAlreadyExists);
  }
  if (err != 0) return Fail(dst, err);
  return Succeed();
}

// Whether src and dst name one and the same directory entry.
bool SameEntry(const std::string& src, const std::string& dst, const struct stat& sst) {
  struct stat dst_st;
  if (::lstat(dst.c_str(), &dst_st) != 0 || !SameInode(sst, dst_st)) return false;
  const std::string sf = FolderOf(src), df = FolderOf(dst);
  struct stat a, b;
  if (::stat(sf.empty() ? "." : sf.c_str(), &a) != 0 || ::stat(df.empty() ? "." : df.c_str(), &b) != 0 ||
      !SameInode(a, b)) {
    return false;
  }
  if (NameOf(src) == NameOf(dst)) return true;
  // Two names for one inode in one folder: a hard link, unless the inode
  // has a single name, which means a file system that ignores letter case.
  return S_ISDIR(sst.st_mode) || sst.st_nlink == 1;
}

bool MoveAcrossDevices(const std::string& src, const std::string& dst, const struct stat& sst) {
  if (S_ISDIR(sst.st_mode)) return FailCode(kErrorNotSameDevice);
  if (S_ISLNK(sst.st_mode)) {
    std::vector<char> target(4096);
    const ssize_t n = ::readlink(src.c_str(), target.data(), target.size() - 1);
    if (n < 0) return Fail(src, errno);
    target[static_cast<size_t>(n)] = '\0';
    if (::symlink(target.data(), dst.c_str()) != 0) return Fail(dst, errno);
    [[maybe_unused]] const int owned = ::lchown(dst.c_str(), sst.st_uid, sst.st_gid);
    const struct timespec times[2] = {sst.st_atim, sst.st_mtim};
    ::utimensat(AT_FDCWD, dst.c_str(), times, AT_SYMLINK_NOFOLLOW);
  } else if (!CopyImpl(src, dst, ExistingTarget::Fail183, true)) {
    return false;
  }
  if (::unlink(src.c_str()) != 0) {
    // Leave things as they were rather than with two copies.
    const int err = errno;
    ::unlink(dst.c_str());
    return Fail(src, err);
  }
  return Succeed();
}

}  // namespace

bool CopyFile(const std::string& src, const std::string& dst, bool failIfExists) {
  return CopyImpl(src, dst, failIfExists ? ExistingTarget::Fail80 : ExistingTarget::Replace);
}

bool MoveFile(const std::string& src, const std::string& dst) {
  if (!CheckPathArg(src) || !CheckPathArg(dst)) return false;
  struct stat sst;
  if (::lstat(src.c_str(), &sst) != 0) return Fail(src, errno);
  const bool isDir = S_ISDIR(sst.st_mode);
  const int err = RenameNoReplace(src, dst, isDir);
  if (err == 0) return Succeed();
  if (err == EEXIST || err == ENOTEMPTY) {
    if (SameEntry(src, dst, sst)) {
      if (NameOf(src) == NameOf(dst)) return Succeed();
      // Only the letter case changes: the entry replaces itself.
      if (::rename(src.c_str(), dst.c_str()) != 0) return Fail(dst, errno);
      return Succeed();
    }
    return FailCode(kErrorAlreadyExists);
  }
  if (err == EXDEV) return MoveAcrossDevices(src, dst, sst);
  if (err == ENOENT) {
    // The source was there a moment ago, so it is dst's folder that is missing.
    struct stat again;
    if (::lstat(src.c_str(), &again) != 0) return Fail(src, errno);
    return FailCode(kErrorPathNotFound);
  }
  return Fail(dst, err);
}

bool DeleteFile(const std::string& path) {
  if (!CheckPathArg(path)) return false;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return Fail(path, errno);
  if (S_ISDIR(st.st_mode)) return FailCode(kErrorAccessDenied);
  // Root could unlink it anyway; read-only must still protect the file. A
  // link has no read-only of its own, and removing it leaves its target.
  if (!S_ISLNK(st.st_mode) && IsReadOnly(st)) return FailCode(kErrorAccessDenied);
  if (::unlink(path.c_str()) != 0) return Fail(path, errno);
  return Succeed();
}

bool CreateDirectory(const std::string& path) {
  if (!CheckPathArg(path)) return false;
  if (::mkdir(path.c_str(), 0777) == 0) return Succeed();
  const int err = errno;
  if (err == ENOENT || err == ENOTDIR) return FailCode(kErrorPathNotFound);
  return FailCode(WinErrorFromErrno(err));
}

bool SetArchiveOnly(const std::string& path) {
  if (!CheckPathArg(path)) return false;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return Fail(path, errno);
  // chmod would follow a link and unprotect a file that is not the one
  // being deleted or moved.
  if (S_ISLNK(st.st_mode)) return Succeed();
  if (::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0) return Fail(path, errno);
  return Succeed();
}

bool CheckEntryName(const std::string& name) {
  if (name == "." || name == ".." || name.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
    return FailCode(kErrorBadPathname);
  }
  return Succeed();
}

bool FileExists(const std::string& path) {
  if (!CheckPathArg(path)) return false;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Fail(path, errno);
  if (S_ISDIR(st.st_mode)) return FailCode(kErrorFileNotFound);
  return Succeed();
}

bool TouchFileTime(const std::string& path, std::time_t when) {
  if (!CheckPathArg(path)) return false;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Fail(path, errno);
  if (IsReadOnly(st)) return FailCode(kErrorAccessDenied);
  struct timespec times[2];
  times[0].tv_sec = when;
  times[0].tv_nsec = 0;
  times[1] = times[0];
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return Fail(path, errno);
  return Succeed();
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
  if (!CheckPathArg(path)) return false;
  struct stat st;
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return Fail(path, errno);
  if (exists && (S_ISDIR(st.st_mode) || IsReadOnly(st))) return FailCode(kErrorAccessDenied);

  TempOutput tmp(path);
  if (!tmp.ok()) return Fail(path, tmp.error());
  int err = 0;
  if (!WriteAll(tmp.fd(), bytes.data(), bytes.size(), err)) return Fail(path, err);
  if (exists) {
    // Best effort: only root can give the file back to its owner; chown
    // clears setuid and setgid, so the mode comes after it.
    [[maybe_unused]] const int owned = ::fchown(tmp.fd(), st.st_uid, st.st_gid);
    ::fchmod(tmp.fd(), st.st_mode & 07777);
  } else {
    ::fchmod(tmp.fd(), 0666 & ~CurrentUmask());
  }
  if ((err = tmp.Commit(true)) != 0) return Fail(path, err);
  return Succeed();
}

}  // namespace platform
