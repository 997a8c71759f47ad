// The read-ahead of the catalog build over a deliberately slow loader:
// results in file order, bounded depth, stop, and failures handed back.
#include "catalog/read_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using catalog::ReadAhead;
using catalog::ThumbnailJob;
using catalog::ThumbnailResult;

std::vector<ThumbnailJob> Jobs(int n) {
  std::vector<ThumbnailJob> jobs(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) jobs[static_cast<size_t>(k)].path = std::to_string(k);
  return jobs;
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Records which files were begun and how far ahead of the taker.
struct SlowLoader {
  std::mutex m;
  std::vector<int> begun;
  std::atomic<int> taken{0};
  int maxAhead = 0;

  ThumbnailResult operator()(const ThumbnailJob& job) {
    const int k = std::stoi(job.path);
    {
      std::lock_guard<std::mutex> lock(m);
      begun.push_back(k);
      maxAhead = std::max(maxAhead, k - taken.load());
    }
    // Early files are the slow ones, so workers finish out of order.
    Sleep(k % 3 == 0 ? 25 : 2);
    ThumbnailResult r;
    r.fullWidth = k;
    return r;
  }
  size_t Begun() {
    std::lock_guard<std::mutex> lock(m);
    return begun.size();
  }
};

TEST(ReadAheadTest, ResultsInFileOrderNeverMoreThanTheDepthAhead) {
  for (const int workers : {0, 1, 2, 3}) {
    SCOPED_TRACE(workers);
    SlowLoader loader;
    const int ahead = std::max(workers, 1);
    {
      ReadAhead ra(Jobs(12), workers, ahead, [&](const ThumbnailJob& j) { return loader(j); });
      for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(ra.Take(k).fullWidth, k);
        loader.taken = k + 1;
      }
    }
    EXPECT_EQ(loader.Begun(), 12u);  // each file exactly once
    std::vector<int> sorted = loader.begun;
    std::sort(sorted.begin(), sorted.end());
    for (int k = 0; k < 12; ++k) EXPECT_EQ(sorted[static_cast<size_t>(k)], k);
    // File k is begun only once fewer than `ahead` files lie between it
    // and the last one taken (the count here lags one Take behind).
    EXPECT_LE(loader.maxAhead, ahead);
  }
}

// While a worker has the file the taker needs, the taker loads the next
// ones itself instead of waiting, leaving the last file the depth allows
// to the worker.
TEST(ReadAheadTest, TheTakerLoadsTheNextFilesWhileAWorkerHasItsOwn) {
  std::mutex m;
  std::vector<std::pair<int, std::thread::id>> begun;
  std::atomic<bool> firstBegun{false};
  const auto begunBy = [&] {
    std::lock_guard<std::mutex> lock(m);
    return begun;
  };
  ReadAhead ra(Jobs(8), 1, 3, [&](const ThumbnailJob& j) {
    const int k = std::stoi(j.path);
    {
      std::lock_guard<std::mutex> lock(m);
      begun.emplace_back(k, std::this_thread::get_id());
    }
    if (k == 0) {
      firstBegun = true;
      Sleep(150);
    }
    ThumbnailResult r;
    r.fullWidth = k;
    return r;
  });
  while (!firstBegun) Sleep(1);  // the worker has file 0
  EXPECT_EQ(ra.Take(0).fullWidth, 0);
  const auto seen = begunBy();
  // Files 1 and 2 here; file 3, the last within the depth, by the worker
  // once it was done with file 0.
  ASSERT_GE(seen.size(), 3u);
  ASSERT_LE(seen.size(), 4u);
  EXPECT_EQ(seen[0].first, 0);
  EXPECT_NE(seen[0].second, std::this_thread::get_id());
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(seen[i].first, static_cast<int>(i));
    EXPECT_EQ(seen[i].second, std::this_thread::get_id()) << "file " << i;
  }
  if (seen.size() == 4) {
    EXPECT_EQ(seen[3].first, 3);
    EXPECT_NE(seen[3].second, std::this_thread::get_id());
  }
  for (int k = 1; k < 8; ++k) EXPECT_EQ(ra.Take(k).fullWidth, k);
}

TEST(ReadAheadTest, StopBeginsNothingMoreButTheCurrentFileArrives) {
  SlowLoader loader;
  ReadAhead* keep = nullptr;
  size_t begunAtStop = 0;
  {
    ReadAhead ra(Jobs(20), 2, 2, [&](const ThumbnailJob& j) { return loader(j); });
    keep = &ra;
    EXPECT_EQ(ra.Take(0).fullWidth, 0);
    loader.taken = 1;
    ra.Stop();
    begunAtStop = loader.Begun();
    // File 1 was begun before the stop or is loaded here now.
    EXPECT_EQ(ra.Take(1).fullWidth, 1);
    Sleep(60);
    EXPECT_LE(loader.Begun(), std::max<size_t>(begunAtStop, 2));
  }
  (void)keep;
  const size_t afterJoin = loader.Begun();
  Sleep(60);
  EXPECT_EQ(loader.Begun(), afterJoin);  // nothing runs once it is gone
  EXPECT_LE(afterJoin, 3u);
}

TEST(ReadAheadTest, DestroyingMidwayJoinsWithoutLoadingTheRest) {
  SlowLoader loader;
  {
    ReadAhead ra(Jobs(50), 2, 2, [&](const ThumbnailJob& j) { return loader(j); });
    ra.Take(0);
    loader.taken = 1;
  }
  const size_t begun = loader.Begun();
  EXPECT_LE(begun, 3u);
  Sleep(60);
  EXPECT_EQ(loader.Begun(), begun);
}

TEST(ReadAheadTest, WhatTheLoaderThrowsComesBackFromTake) {
  ReadAhead ra(Jobs(4), 2, 2, [](const ThumbnailJob& j) -> ThumbnailResult {
    if (j.path == "1") throw std::runtime_error("broken 1");
    ThumbnailResult r;
    r.fullWidth = 7;
    return r;
  });
  EXPECT_EQ(ra.Take(0).fullWidth, 7);
  try {
    ra.Take(1);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "broken 1");
  }
  EXPECT_EQ(ra.Take(2).fullWidth, 7);
}

// The prelude runs once, on a worker, before that worker loads anything;
// without workers there is no one to run it.
TEST(ReadAheadTest, OneWorkerRunsThePreludeBeforeItsFirstFile) {
  for (const int workers : {0, 1, 2}) {
    SCOPED_TRACE(workers);
    std::mutex m;
    // Which thread did what, in order.
    std::vector<std::pair<std::thread::id, std::string>> events;
    auto record = [&](const std::string& what) {
      std::lock_guard<std::mutex> lock(m);
      events.emplace_back(std::this_thread::get_id(), what);
    };
    auto preludes = [&] {
      std::lock_guard<std::mutex> lock(m);
      return std::count_if(events.begin(), events.end(), [](const auto& e) { return e.second == "prelude"; });
    };
    {
      ReadAhead ahead(
          Jobs(4), workers, 2,
          [&](const ThumbnailJob& job) {
            record("load " + job.path);
            return ThumbnailResult{};
          },
          [&] {
            Sleep(20);
            record("prelude");
          });
      // Give a worker the time to begin; the taker loads everything otherwise.
      for (int i = 0; i < 200 && workers > 0 && preludes() == 0; ++i) Sleep(5);
      for (int k = 0; k < 4; ++k) ahead.Take(k);
    }
    const auto prelude = std::find_if(events.begin(), events.end(),
                                      [](const auto& e) { return e.second == "prelude"; });
    if (workers == 0) {
      EXPECT_EQ(prelude, events.end());
      continue;
    }
    ASSERT_NE(prelude, events.end());
    EXPECT_EQ(preludes(), 1);
    EXPECT_NE(prelude->first, std::this_thread::get_id());
    for (auto e = events.begin(); e != prelude; ++e) EXPECT_NE(e->first, prelude->first) << e->second;
  }
}

}  // namespace

