/*
 * Reads picture files through POSIX descriptors and writes them so the target is replaced only on
 * commit. OpenPictureFile refuses anything that is not a regular file, and OpenMeasured adds a
 * size cap. ReadWholeFile and ReadFileBytes read to end of file under that cap, even if the file
 * grows meanwhile. AtomicFileWriter writes a stdio stream onto a duplicate of a
 * platform::TempOutput descriptor; Commit gives the file the kept mode and owner before TempOutput
 * commits it over the target. CommitQueue runs one Commit at a time on a thread and reports its
 * failure at the next Finish or Add.
 */
#include "graphics/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

#include "graphics/picture_error.h"
#include "platform/temp_output.h"

namespace graphics {

namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

// Owns a descriptor and closes it on scope exit, unless release hands it on.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// The umask can only be read by setting it, so it is set to 0 and restored at once.
unsigned CurrentUmask() {
  const mode_t old = ::umask(0);
  ::umask(old);
  return old;
}

const char* NotRegularText(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder";
  if (S_ISFIFO(mode)) return "is a FIFO, not a picture file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a picture file";
  if (S_ISSOCK(mode)) return "is a socket, not a picture file";
  return "is not a regular file";
}

}  // namespace

int OpenPictureFile(const std::string& path, std::string* why) {
  // A look before opening spares a device the open; the look after it
  // holds for the file really opened.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (why) *why = "Cannot read file \"" + path + "\": " + NotRegularText(st.st_mode);
    return -1;
  }
  // O_NONBLOCK keeps the open of a FIFO that slipped past the first look from waiting for a
  // writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (why) *why = "Cannot open file \"" + path + "\": " + ErrnoText(errno);
    return -1;
  }
  if (::fstat(fd, &st) != 0) {
    if (why) *why = "Cannot read file \"" + path + "\": " + ErrnoText(errno);
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    if (why) *why = "Cannot read file \"" + path + "\": " + NotRegularText(st.st_mode);
    ::close(fd);
    return -1;
  }
  return fd;
}

namespace {

// Opens a picture file for a whole read and gives its present size, refusing
// one larger than maxBytes.
int OpenMeasured(const std::string& path, size_t maxBytes, size_t* size) {
  std::string why;
  Fd fd(OpenPictureFile(path, &why));
  if (fd.get() < 0) throw PictureError(why);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    throw PictureError("Cannot read file \"" + path + "\": " + ErrnoText(errno));
  }
  // A file larger than maxBytes is refused before reading.
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    throw PictureError("File too large: \"" + path + "\"");
  }
  *size = static_cast<size_t>(st.st_size);
  // release keeps fd's destructor from closing the descriptor that is returned.
  return fd.release();
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& path, size_t maxBytes) {
  size_t size = 0;
  Fd fd(OpenMeasured(path, maxBytes, &size));
  std::vector<uint8_t> data;
  data.reserve(size);
  uint8_t buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw PictureError("Cannot read file \"" + path + "\": " + ErrnoText(errno));
    }
    if (n == 0) break;
    // This is checked on every chunk, so a file that grows after it was measured still stops at
    // maxBytes.
    if (data.size() + static_cast<size_t>(n) > maxBytes) {
      throw PictureError("File too large: \"" + path + "\"");
    }
    data.insert(data.end(), buf, buf + n);
  }
  return data;
}

FileBytes ReadFileBytes(const std::string& path, size_t maxBytes) {
  size_t capacity = 0;
  Fd fd(OpenMeasured(path, maxBytes, &capacity));
  FileBytes data;
  const auto grow = [&](size_t to) {
    std::unique_ptr<uint8_t[]> bigger(new (std::nothrow) uint8_t[to]);
    if (!bigger) throw PictureError("Out of memory reading \"" + path + "\"");
    if (data.size) std::memcpy(bigger.get(), data.bytes.get(), data.size);
    data.bytes = std::move(bigger);
    capacity = to;
  };
  // At least one byte is allocated, so an empty file still gets a buffer.
  grow(std::max<size_t>(capacity, 1));
  for (;;) {
    // When the buffer is full, a small probe read tells end of file from growth before the buffer
    // is enlarged.
    if (data.size == capacity) {
      // The file grew since it was measured: read on, as far as allowed.
      uint8_t probe[4096];
      const ssize_t n = ::read(fd.get(), probe, sizeof probe);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw PictureError("Cannot read file \"" + path + "\": " + ErrnoText(errno));
      }
      if (n == 0) break;
      if (data.size + static_cast<size_t>(n) > maxBytes) {
        throw PictureError("File too large: \"" + path + "\"");
      }
      // Capacity doubles, capped at maxBytes and never below what is held: a file measured at 1000
      // bytes that grows by 50 gets max(2000, 1050) = 2000.
      grow(std::min(maxBytes, std::max(capacity * 2, data.size + static_cast<size_t>(n))));
      std::memcpy(data.bytes.get() + data.size, probe, static_cast<size_t>(n));
      data.size += static_cast<size_t>(n);
      continue;
    }
    const ssize_t n = ::read(fd.get(), data.bytes.get() + data.size, capacity - data.size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw PictureError("Cannot read file \"" + path + "\": " + ErrnoText(errno));
    }
    if (n == 0) break;
    data.size += static_cast<size_t>(n);
  }
  return data;
}

AtomicFileWriter::AtomicFileWriter(const std::string& path) : target_(path) {
  if (path.empty()) throw PictureError("Cannot create file: empty name");
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // Replace the file the link points to, not the link.
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) target_ = resolved;
  }
  // A new file gets the mode open would give it: 0666 minus the umask, for example 0644 under
  // umask 022.
  mode_ = 0666u & ~CurrentUmask();
  if (::stat(target_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw PictureError("Cannot create file \"" + path + "\": is a folder");
    // Only the owner's write bit is checked.
    if (!(st.st_mode & S_IWUSR)) {
      throw PictureError("Cannot create file \"" + path + "\": the file is read-only");
    }
    mode_ = st.st_mode & 07777;
    replaced_ = true;
    uid_ = st.st_uid;
    gid_ = st.st_gid;
  }
  // An unnamed file, or a short hidden name: a save killed half-way leaves
  // nothing, and a name of 255 bytes still has room beside it.
  temp_ = std::make_unique<platform::TempOutput>(target_);
  if (!temp_->ok()) throw PictureError("Cannot create file \"" + path + "\": " + ErrnoText(temp_->error()));
  // A duplicate descriptor lets fclose close the stream while temp_'s own descriptor stays open
  // for fchown, fchmod and its commit.
  const int fd = ::fcntl(temp_->fd(), F_DUPFD_CLOEXEC, 0);
  file_ = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (!file_) {
    const int err = errno;
    if (fd >= 0) ::close(fd);
    temp_.reset();
    throw PictureError("Cannot create file \"" + path + "\": " + ErrnoText(err));
  }
}

AtomicFileWriter::~AtomicFileWriter() {
  if (file_) std::fclose(file_);
}

void AtomicFileWriter::Write(const void* data, size_t size) {
  if (size && std::fwrite(data, 1, size, file_) != size) {
    throw PictureError("Cannot write file \"" + target_ + "\": " + ErrnoText(errno));
  }
}

void AtomicFileWriter::Commit() {
  if (std::fflush(file_) != 0 || std::ferror(file_)) {
    throw PictureError("Cannot write file \"" + target_ + "\": " + ErrnoText(errno));
  }
  const int rc = std::fclose(file_);
  // file_ is cleared before the result is checked, so the destructor never closes it again.
  file_ = nullptr;
  if (rc != 0) throw PictureError("Cannot write file \"" + target_ + "\": " + ErrnoText(errno));
  // The replaced file's owner where we may (root); chown clears setuid and
  // setgid, so the mode comes after it.
  if (replaced_) {
    // A failed chown is ignored, and the file then keeps the writer's owner.
    [[maybe_unused]] const int owned = ::fchown(temp_->fd(), uid_, gid_);
  }
  ::fchmod(temp_->fd(), mode_);
  if (const int err = temp_->Commit(true)) {
    throw PictureError("Cannot create file \"" + target_ + "\": " + ErrnoText(err));
  }
}

CommitQueue::~CommitQueue() {
  // An unfinished commit is waited for; any error it stored is dropped with the object.
  if (thread_.joinable()) thread_.join();
}

void CommitQueue::Add(std::unique_ptr<AtomicFileWriter> file) {
  // Finish comes first, so only one commit runs at a time and an earlier failure is thrown before
  // the new file is taken.
  Finish();
  file_ = std::move(file);
  try {
    // The thread reaches the file only through file_, which stays set until Finish, and it stores
    // any exception for Finish to rethrow.
    thread_ = std::thread([this] {
      try {
        file_->Commit();
      } catch (...) {
        error_ = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    // No thread to be had: commit here and now.
    std::unique_ptr<AtomicFileWriter> now = std::move(file_);
    // Without a thread, the commit runs here and its exception goes straight to the caller.
    now->Commit();
  }
}

void CommitQueue::Finish() {
  if (thread_.joinable()) thread_.join();
  file_.reset();  // a file that failed leaves nothing behind
  // exchange clears the stored error, so it is thrown only once.
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

}  // namespace graphics
