#include "catalog/read_ahead.h"

#include <algorithm>
#include <utility>

namespace catalog {

ReadAhead::ReadAhead(std::vector<ThumbnailJob> jobs, int workers, int ahead, Loader loader)
    : jobs_(std::move(jobs)),
      ahead_(static_cast<size_t>(std::max(ahead, 1))),
      loader_(std::move(loader)),
      slots_(jobs_.size()) {
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

ReadAhead::~ReadAhead() {
  Stop();
  for (std::thread& t : workers_) t.join();
}

int ReadAhead::DefaultWorkers() {
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

void ReadAhead::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

ThumbnailResult ReadAhead::Run(size_t k) {
  try {
    return loader_(jobs_[k]);
  } catch (...) {
    // Handed to the window thread, which decides as if it had loaded.
    std::lock_guard<std::mutex> lock(mutex_);
    slots_[k].error = std::current_exception();
    return ThumbnailResult{};
  }
}

void ReadAhead::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] {
      return stopped_ || next_ >= jobs_.size() || next_ < taken_ + ahead_;
    });
    if (stopped_ || next_ >= jobs_.size()) return;
    const size_t k = next_++;
    slots_[k].state = State::Running;
    lock.unlock();
    ThumbnailResult r = Run(k);
    lock.lock();
    slots_[k].result = std::move(r);
    slots_[k].state = State::Done;
    changed_.notify_all();
  }
}

ThumbnailResult ReadAhead::Take(int k) {
  const size_t i = static_cast<size_t>(k);
  std::unique_lock<std::mutex> lock(mutex_);
  if (slots_[i].state == State::Waiting && next_ == i) {
    // No worker has begun it: load it here rather than wait.
    slots_[i].state = State::Running;
    next_ = i + 1;
    lock.unlock();
    ThumbnailResult r = Run(i);
    lock.lock();
    slots_[i].result = std::move(r);
    slots_[i].state = State::Done;
  }
  changed_.wait(lock, [&] { return slots_[i].state == State::Done; });
  Slot done = std::move(slots_[i]);
  slots_[i] = Slot{State::Done, {}, nullptr};
  taken_ = i + 1;
  lock.unlock();
  changed_.notify_all();
  if (done.error) std::rethrow_exception(done.error);
  return std::move(done.result);
}

}  // namespace catalog
