#pragma once
// Heap allocations made by the calling thread: every operator new of a program that links the
// engine is counted (one thread-local increment), so a benchmark or a test can tell how many
// allocations a stretch of code made by the difference of two readings.
#include <cstddef>
#include <cstdint>

namespace engine {

// Allocations through operator new (every form) on this thread since it started.
uint64_t AllocationCount();

// Called at each counted allocation on this thread while set (nullptr: none, the default). A
// debugging aid: a tool records where a stretch of code allocates. The observer runs inside
// operator new, so what it allocates itself is counted and observed again unless it guards
// against that.
using AllocationObserver = void (*)(std::size_t size);
void SetAllocationObserver(AllocationObserver observer);

// The allocations made on this thread between its construction and now.
class AllocationMeter {
 public:
  AllocationMeter() : start_(AllocationCount()) {}
  uint64_t count() const { return AllocationCount() - start_; }
  void Restart() { start_ = AllocationCount(); }

 private:
  uint64_t start_;
};

}  // namespace engine
