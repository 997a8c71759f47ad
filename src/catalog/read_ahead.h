#pragma once
// Loading the next pictures of a build on worker threads while the window
// thread draws the current one. Results come back strictly in file order,
// and no more than `ahead` files beyond the last one taken are ever loaded
// or held, so memory stays bounded by a few pictures.
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "catalog/thumbnail_loader.h"

namespace catalog {

class ReadAhead {
 public:
  using Loader = std::function<ThumbnailResult(const ThumbnailJob&)>;

  // Starts the workers at once; with workers 0 every file is loaded by Take.
  ReadAhead(std::vector<ThumbnailJob> jobs, int workers, int ahead, Loader loader);
  // Stops and joins the workers; nothing is loaded after it returns.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The result of file k, for k = 0, 1, 2, ... in turn. Waits while a worker
  // loads it, and loads it on the calling thread when no worker has begun
  // it (after Stop, for one). Rethrows what the loader threw for it.
  ThumbnailResult Take(int k);
  // No worker begins another file; those in progress finish.
  void Stop();

  // Workers and queue depth for this machine: one per core.
  static int DefaultWorkers();

 private:
  enum class State { Waiting, Running, Done };
  struct Slot {
    State state = State::Waiting;
    ThumbnailResult result;
    std::exception_ptr error;
  };

  void Work();
  ThumbnailResult Run(size_t k);

  const std::vector<ThumbnailJob> jobs_;
  const size_t ahead_;
  const Loader loader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;
  size_t next_ = 0;   // first file no one has begun
  size_t taken_ = 0;  // files handed to the window thread
  bool stopped_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace catalog
