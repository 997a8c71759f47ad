#pragma once
// File reading and replace-by-rename writing shared by the codecs.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace platform {
class TempOutput;
}

namespace graphics {

// Opens a picture file for reading. Anything but a regular file (a folder,
// FIFO, device or socket) is refused before it is read, and opening never
// waits for a writer. Returns the descriptor (the caller closes it), or -1
// with the reason in *why.
int OpenPictureFile(const std::string& path, std::string* why);

// Whole file into memory; PictureError when it cannot be opened or read,
// is not a regular file, or is larger than maxBytes.
std::vector<uint8_t> ReadWholeFile(const std::string& path, size_t maxBytes = size_t{1} << 31);

// A whole file read straight into memory that was not filled first.
struct FileBytes {
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
  const uint8_t* data() const { return bytes.get(); }
};
// The same refusals and messages as ReadWholeFile.
FileBytes ReadFileBytes(const std::string& path, size_t maxBytes = size_t{1} << 31);

// Writes a new file in the destination's folder (unnamed where the file
// system allows) and puts it in place on Commit, so a failed or killed save
// leaves any old file intact and no partial file.
// A read-only destination (owner write bit clear) is refused, also for root.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(const std::string& path);  // throws PictureError
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  FILE* File() const { return file_; }
  void Write(const void* data, size_t size);  // throws PictureError
  void Commit();                              // throws PictureError

 private:
  std::string target_;
  std::unique_ptr<platform::TempOutput> temp_;
  FILE* file_ = nullptr;
  unsigned mode_ = 0;
  bool replaced_ = false;
  unsigned uid_ = 0, gid_ = 0;
};

// Commits written files on a second thread, one at a time and in order, so
// that one file's flush to disk overlaps the work on the next. A failed
// commit is raised by the next call; neither its file nor any later one is
// put in place then.
class CommitQueue {
 public:
  CommitQueue() = default;
  ~CommitQueue();  // waits for the file in progress
  CommitQueue(const CommitQueue&) = delete;
  CommitQueue& operator=(const CommitQueue&) = delete;

  // Raises the failure of the file before; else starts committing this one.
  void Add(std::unique_ptr<AtomicFileWriter> file);
  // Waits for the last file and raises its failure.
  void Finish();

 private:
  std::unique_ptr<AtomicFileWriter> file_;
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace graphics
