#pragma once
// A new file's content written where a kill leaves nothing behind: an
// unnamed file (O_TMPFILE) in the destination's folder, linked into place on
// Commit. Where the file system or /proc does not allow that, a short hidden
// name (".tv" and six characters) stands in, which also fits beside a
// destination name of 255 bytes.
#include <string>
#include <sys/types.h>

namespace platform {

class TempOutput {
 public:
  // Opens the file in target's folder; check ok() and error().
  explicit TempOutput(const std::string& target);
  ~TempOutput();
  TempOutput(const TempOutput&) = delete;
  TempOutput& operator=(const TempOutput&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  int error() const { return err_; }
  bool unnamed() const { return unnamed_; }

  // Flushes the data to disk and gives the file target's name: replacing
  // an existing file when replace, else failing with EEXIST when the name
  // is taken. 0 or an errno value; on failure nothing is left behind.
  int Commit(bool replace);

 private:
  int LinkAs(const std::string& name) const;

  std::string target_;
  std::string folder_;
  std::string named_;  // the short name, when the file has one
  int fd_ = -1;
  int err_ = 0;
  bool unnamed_ = false;
};

// Makes a short hidden name in folder that did not exist a moment ago.
std::string ShortTempName(const std::string& folder);

}  // namespace platform
