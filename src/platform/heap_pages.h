#pragma once
// Freed memory kept in the process, and pages faulted in ahead of use.
#include <cstddef>
#include <cstdint>

namespace platform {

// Blocks up to the largest size the heap serves stay in it when freed, and
// the heap is not given back to the system until a gigabyte of it is free:
// pictures come and go one after another at the same sizes, and a fresh
// page costs more than reuse. False where the allocator does not take
// these settings (a sanitizer's, say).
bool KeepFreedMemory();
// The largest block the heap serves once KeepFreedMemory has run.
constexpr size_t kHeapBlockLimit = size_t{32} << 20;

// Room at the end of the calling thread's heap for its next large blocks,
// whose pages another thread faults in (Populate) while this one works on:
// a first write to a fresh page traps into the system, which clears it.
// Does nothing unless KeepFreedMemory has run, so that the room stays in
// the heap. Populating never changes memory's contents, so it is harmless
// even where the room has been given away meanwhile.
class HeapPagesAhead {
 public:
  HeapPagesAhead() = default;
  explicit HeapPagesAhead(size_t bytes);
  // On any thread, at any time: maps the room's pages without writing to
  // them, so blocks already placed there keep their contents.
  void Populate() const;
  size_t Bytes() const { return end_ - begin_; }

 private:
  uintptr_t begin_ = 0;
  uintptr_t end_ = 0;
};

}  // namespace platform
