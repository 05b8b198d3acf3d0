// Running out of memory on demand. The test binary that links this replaces operator new: while
// an AllocationLimit lives, allocations it names throw std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wendalore::testing {

class AllocationLimit {
 public:
  // Allocations of `largest` bytes or more fail (0: none), and so does the `nth` allocation
  // from now (from 1; 0: none).
  AllocationLimit(std::size_t largest, std::uint64_t nth);
  ~AllocationLimit();
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;

  // How many allocations have failed so far.
  std::uint64_t failures() const;
};

}  // namespace wendalore::testing
