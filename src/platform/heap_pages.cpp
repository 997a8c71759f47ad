#include "platform/heap_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace platform {

namespace {
std::atomic<bool> g_keeping{false};
}  // namespace

bool KeepFreedMemory() {
  const bool mmapSet = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapBlockLimit)) == 1;
  const bool trimSet = mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024) == 1;
  g_keeping = mmapSet && trimSet;
  return g_keeping;
}

HeapPagesAhead::HeapPagesAhead(size_t bytes) {
  if (!g_keeping || bytes == 0 || bytes > kHeapBlockLimit) return;
  // Taken and given back at once: the heap keeps the room for this thread's
  // next blocks, untouched.
  void* room = std::malloc(bytes);
  if (!room) return;
  const uintptr_t from = reinterpret_cast<uintptr_t>(room);
  std::free(room);
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  begin_ = (from + page - 1) & ~(page - 1);
  end_ = (from + bytes) & ~(page - 1);
  if (end_ <= begin_) begin_ = end_ = 0;
}

void HeapPagesAhead::Populate() const {
#ifdef MADV_POPULATE_WRITE
  // A system without it (before Linux 5.14) refuses; the pages then fault
  // in where they are first written, as they would anyway.
  if (end_ > begin_) ::madvise(reinterpret_cast<void*>(begin_), end_ - begin_, MADV_POPULATE_WRITE);
#endif
}

}  // namespace platform
