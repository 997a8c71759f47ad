/*
 * Runs a loader over a fixed list of jobs on worker threads and hands the results back in file
 * order through Take. All shared state sits under one mutex: a slot per file (Waiting, Running,
 * Done), next_ as the first file nobody has begun, current_ as the file being taken, and stopped_.
 * Workers sleep on changed_ until MayBegin lets them start next_. Take, called with k rising,
 * loads its own file if it is still waiting, helps with later files while a worker holds it, and
 * otherwise waits. Stop, then the destructor's join, ends everything.
 */
#include "catalog/read_ahead.h"

#include <algorithm>
#include <utility>

namespace catalog {

ReadAhead::ReadAhead(std::vector<ThumbnailJob> jobs, int workers, int ahead, Loader loader,
                     std::function<void()> prelude)
    : jobs_(std::move(jobs)),
      ahead_(static_cast<size_t>(std::max(ahead, 1))),
      loader_(std::move(loader)),
      prelude_(std::move(prelude)),
      slots_(jobs_.size()) {
  // The threads start in the body, after every member is built, because Work reads them at once.
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

ReadAhead::~ReadAhead() {
  Stop();
  for (std::thread& t : workers_) t.join();
}

namespace {
// hardware_concurrency may report 0. The clamp turns that into 1, which gives DefaultWorkers 0, so
// Take loads every file itself.
int Cores() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)); }
}  // namespace

int ReadAhead::DefaultWorkers() { return Cores() - 1; }
int ReadAhead::DefaultAhead() { return Cores(); }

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
    // The error is stored under the lock because slots_ is shared. Take rethrows it on the window
    // thread.
    slots_[k].error = std::current_exception();
    return ThumbnailResult{};
  }
}

void ReadAhead::LoadHere(size_t k, std::unique_lock<std::mutex>& lock) {
  slots_[k].state = State::Running;
  // The max keeps next_ from moving back when Take loads a file behind it.
  next_ = std::max(next_, k + 1);
  lock.unlock();
  ThumbnailResult r = Run(k);
  lock.lock();
  slots_[k].result = std::move(r);
  slots_[k].state = State::Done;
  changed_.notify_all();
}

void ReadAhead::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (prelude_ && !stopped_) {
    // The prelude is moved out under the lock so that exactly one worker runs it. That worker runs
    // it unlocked.
    const std::function<void()> prelude = std::move(prelude_);
    prelude_ = nullptr;
    lock.unlock();
    prelude();
    lock.lock();
  }
  for (;;) {
    changed_.wait(lock, [this] { return stopped_ || next_ >= jobs_.size() || MayBegin(next_, false); });
    if (stopped_ || next_ >= jobs_.size()) return;
    LoadHere(next_, lock);
  }
}

ThumbnailResult ReadAhead::Take(int k) {
  const size_t i = static_cast<size_t>(k);
  std::unique_lock<std::mutex> lock(mutex_);
  if (current_ != i) {
    current_ = i;
    changed_.notify_all();  // the window moved on: workers may begin more
  }
  while (slots_[i].state != State::Done) {
    if (slots_[i].state == State::Waiting) {
      LoadHere(i, lock);  // no one has begun it
    } else if (MayBegin(next_, true)) {
      LoadHere(next_, lock);  // a worker has it: load the next one meanwhile
    } else {
      changed_.wait(lock);
    }
  }
  // Taking the slot frees its bitmap at once. Its state stays Done, so nobody loads the file
  // again.
  Slot done = std::move(slots_[i]);
  slots_[i] = Slot{State::Done, {}, nullptr};
  lock.unlock();
  if (done.error) std::rethrow_exception(done.error);
  return std::move(done.result);
}

}  // namespace catalog
