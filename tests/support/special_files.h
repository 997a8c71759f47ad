#pragma once
// Files that are not pictures although named like them, and a way to see
// what a decode really costs.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

// Named like pictures: a FIFO, a link to a character device and, where the
// test may create device nodes (root), a device node of its own. Pairs of
// { what, path }.
inline std::vector<std::pair<std::string, std::string>> MakeSpecialFiles(const std::string& dir,
                                                                         const std::string& ext) {
  std::vector<std::pair<std::string, std::string>> made;
  const std::string fifo = dir + "/f" + ext;
  if (::mkfifo(fifo.c_str(), 0644) == 0) made.push_back({"FIFO", fifo});
  // /dev/null rather than /dev/zero: should a reader wrongly read it, the
  // test fails at once instead of filling the memory.
  const std::string link = dir + "/z" + ext;
  if (::symlink("/dev/null", link.c_str()) == 0) made.push_back({"device link", link});
  const std::string node = dir + "/n" + ext;
  if (::mknod(node.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0) made.push_back({"device node", node});
  return made;
}

// While alive, opens the FIFO for writing now and then, so that a reader
// wrongly blocked on it wakes up (and the test fails instead of hanging).
class FifoUnblocker {
 public:
  explicit FifoUnblocker(std::string path) : path_(std::move(path)), thread_([this] { Run(); }) {}
  ~FifoUnblocker() {
    stop_ = true;
    thread_.join();
  }
  FifoUnblocker(const FifoUnblocker&) = delete;
  FifoUnblocker& operator=(const FifoUnblocker&) = delete;

 private:
  void Run() {
    while (!stop_) {
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  std::string path_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Runs fn in a child process and answers how far it raised the child's
// peak resident memory, in KiB (-1 when the child did not finish cleanly).
inline long ExtraPeakMemoryKb(const std::function<void()>& fn) {
  int pipeFd[2];
  if (::pipe(pipeFd) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::close(pipeFd[0]);
    rusage before {}, after {};
    ::getrusage(RUSAGE_SELF, &before);
    fn();
    ::getrusage(RUSAGE_SELF, &after);
    const long extra = after.ru_maxrss - before.ru_maxrss;
    const bool written = ::write(pipeFd[1], &extra, sizeof extra) == static_cast<ssize_t>(sizeof extra);
    ::_exit(written ? 0 : 1);
  }
  ::close(pipeFd[1]);
  long extra = -1;
  if (::read(pipeFd[0], &extra, sizeof extra) != static_cast<ssize_t>(sizeof extra)) extra = -1;
  ::close(pipeFd[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? extra : -1;
}

}  // namespace testsupport
