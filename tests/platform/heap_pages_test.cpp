// Room kept at the end of the heap and faulted in by another thread.
#include "platform/heap_pages.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

long MinorFaultsOfThisThread() {
  rusage use{};
  getrusage(RUSAGE_THREAD, &use);
  return use.ru_minflt;
}

// What is placed in the room keeps its bytes while another thread populates
// it, and a block placed there afterwards is written without faults.
TEST(HeapPagesAheadTest, PopulatedRoomKeepsItsContentsAndSparesTheFaults) {
  if (!platform::KeepFreedMemory()) GTEST_SKIP() << "this allocator keeps rules of its own";
  const size_t bytes = size_t{8} << 20;
  const platform::HeapPagesAhead room(bytes);
  ASSERT_GT(room.Bytes(), bytes - 2 * 4096);

  const size_t firstBytes = bytes / 2;
  auto* first = static_cast<unsigned char*>(std::malloc(firstBytes));
  ASSERT_NE(first, nullptr);
  for (size_t i = 0; i < firstBytes; ++i) first[i] = static_cast<unsigned char>(i * 7 + 3);
  std::thread([&] { room.Populate(); }).join();
  size_t changed = 0;
  for (size_t i = 0; i < firstBytes; ++i) changed += first[i] != static_cast<unsigned char>(i * 7 + 3);
  EXPECT_EQ(changed, 0u);

  const size_t laterBytes = bytes / 4;
  auto* later = static_cast<unsigned char*>(std::malloc(laterBytes));
  ASSERT_NE(later, nullptr);
  const long before = MinorFaultsOfThisThread();
  std::memset(later, 0xA5, laterBytes);
  const long faults = MinorFaultsOfThisThread() - before;
  // Unpopulated, each of its 512 pages would fault once.
  EXPECT_LT(faults, 16);
  std::free(later);
  std::free(first);
}

TEST(HeapPagesAheadTest, NoRoomBeyondWhatTheHeapServes) {
  // Without the allocator's settings there is never any room.
  platform::KeepFreedMemory();
  EXPECT_EQ(platform::HeapPagesAhead(platform::kHeapBlockLimit + 1).Bytes(), 0u);
  EXPECT_EQ(platform::HeapPagesAhead(0).Bytes(), 0u);
  platform::HeapPagesAhead().Populate();  // an empty room is nothing to do
}

}  // namespace
