/*
 * Each TempDir is a fresh mkdtemp folder inside one process-wide root folder, which is created on
 * first use and removed when the process exits. A TempDir's destructor restores permissions and
 * deletes its own folder. The free helpers read a whole file, list a folder's entry names and test
 * whether a path exists.
 */
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// One private folder per test process holds every TempDir, so a test that
// looks beside its folder never sees what other processes left in /tmp.
class ProcessRoot {
 public:
  ProcessRoot() {
    // mkdtemp overwrites the trailing XXXXXX in place, so the template must be a writable buffer.
    std::string templ = (fs::temp_directory_path() / "tovra-run-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
  }
  ~ProcessRoot() {
    std::error_code ec;
    // The error_code overload makes a failed removal quiet instead of throwing from a destructor.
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

const std::string& Root() {
  // A function-local static, so the root is made on the first TempDir and removed at process exit.
  static ProcessRoot root;
  return root.path();
}

}  // namespace

TempDir::TempDir() {
  std::string templ = Root() + "/tovra-test-XXXXXX";
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Give write permission back so read-only fixtures can be removed.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    ::chmod(it->path().c_str(), 0755);
  }
  ::chmod(path_.c_str(), 0755);
  fs::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  fs::path p = fs::path(path_) / name;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p.string();
}

std::string TempDir::MakeDir(const std::string& name) const {
  fs::path p = fs::path(path_) / name;
  fs::create_directories(p);
  return p.string();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

bool Exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling symlink still counts as existing.
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace testsupport
