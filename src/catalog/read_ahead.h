#pragma once
// Loading the next pictures of a build on worker threads while the window
// thread draws the current one. Results come back strictly in file order.
// The thread that takes them loads too while the file it needs is still in
// a worker's hands, so one worker fewer than cores keeps every core
// decoding without a thread waiting for one. No file more than `ahead`
// beyond the one being taken is begun, so memory stays bounded by a few
// pictures.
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
  // One worker runs `prelude` before its first file (work the window thread
  // would otherwise wait for later, such as faulting in memory).
  ReadAhead(std::vector<ThumbnailJob> jobs, int workers, int ahead, Loader loader,
            std::function<void()> prelude = {});
  // Stops and joins the workers; nothing is loaded after it returns.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The result of file k, for k = 0, 1, 2, ... in turn. Loads it on the
  // calling thread when no worker has begun it (after Stop, for one); while
  // a worker has it, loads the next files here instead of waiting. Rethrows
  // what the loader threw for it.
  ThumbnailResult Take(int k);
  // No worker begins another file and Take loads only its own; those in
  // progress finish.
  void Stop();

  // For this machine: the taker and the workers make one thread per core,
  // and each core may be one file ahead.
  static int DefaultWorkers();
  static int DefaultAhead();

 private:
  enum class State { Waiting, Running, Done };
  struct Slot {
    State state = State::Waiting;
    ThumbnailResult result;
    std::exception_ptr error;
  };

  void Work();
  ThumbnailResult Run(size_t k);
  // Loads file k on this thread; called and returns with the lock held.
  void LoadHere(size_t k, std::unique_lock<std::mutex>& lock);
  // Workers may go `ahead` files beyond the one being taken; the taker
  // leaves the last of those to a worker, which would otherwise sit idle
  // when its own file is done before the taker's.
  bool MayBegin(size_t k, bool taker) const {
    return !stopped_ && k < jobs_.size() && k + (taker ? 1 : 0) <= current_ + ahead_;
  }

  const std::vector<ThumbnailJob> jobs_;
  const size_t ahead_;
  const Loader loader_;
  std::function<void()> prelude_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;
  size_t next_ = 0;     // first file no one has begun
  size_t current_ = 0;  // the file being taken or drawn
  bool stopped_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace catalog
