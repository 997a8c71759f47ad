#pragma once
// The font configuration, loaded beside the start's other work.
#include <thread>

namespace ui {

// Loads the system's font configuration and font caches on a thread of its
// own. Reading them is the largest single piece of the start, and nothing
// before the first font needs them, so the application's own set-up runs
// meanwhile on the other core. Wait() before the first font is made; Qt then
// finds the configuration loaded.
class FontConfigLoad {
 public:
  FontConfigLoad();
  ~FontConfigLoad();
  FontConfigLoad(const FontConfigLoad&) = delete;
  FontConfigLoad& operator=(const FontConfigLoad&) = delete;
  void Wait();

 private:
  std::thread thread_;
};

}  // namespace ui
