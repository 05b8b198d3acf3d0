/*
 * Replaces the global operator new and delete with malloc and free, and makes chosen allocations
 * fail while a limit is set. The forms of new defined here lead to Allocate, which asks Refused to
 * check the request against one shared Limit. AllocationLimit sets that state when built and
 * clears it when destroyed, so limits must not overlap.
 */
#include "out_of_memory/allocation_limit.h"

#include <cstdlib>
#include <new>

namespace wendalore::testing {
namespace {

// The one limit in force; the tests run one at a time.
struct Limit {
  std::size_t largest = 0;
  std::uint64_t countdown = 0;
  std::uint64_t failures = 0;
};

Limit& Current() {
  static Limit limit;
  return limit;
}

bool Refused(std::size_t size) {
  Limit& limit = Current();
  // A request refused for its size leaves the countdown alone. With nth 3 the countdown goes 2, 1,
  // 0 and the third request fails; at 0 it is off, so later ones pass.
  const bool refused = (limit.largest != 0 && size >= limit.largest) ||
                       (limit.countdown != 0 && --limit.countdown == 0);
  if (refused) ++limit.failures;
  return refused;
}

void* Allocate(std::size_t size) {
  if (Refused(size)) throw std::bad_alloc();
  // malloc may return null for size 0, which would look like a failure.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace

AllocationLimit::AllocationLimit(std::size_t largest, std::uint64_t nth) {
  Current() = Limit{largest, nth, 0};
}

AllocationLimit::~AllocationLimit() { Current() = Limit{}; }

std::uint64_t AllocationLimit::failures() const { return Current().failures; }

}  // namespace wendalore::testing

// Every ordinary form, so that what these allocate their counterparts free.
void* operator new(std::size_t size) { return wendalore::testing::Allocate(size); }
void* operator new[](std::size_t size) { return wendalore::testing::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // An exception leaving a noexcept function would end the program.
  try {
    return wendalore::testing::Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
