// 32-bit arithmetic for the numbers of layouts and settings, which may be anything: results that
// wrap as a 32-bit machine's would, or that hold at the ends of the range.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

namespace wendalore {

// The low 32 bits of `value`, as a signed number.
constexpr std::int32_t Wrap32(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// `value` held to the 32-bit range.
constexpr std::int32_t Saturate32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Decimal text as atol reads it: leading white space, an optional sign, digits up to the first
// other character; no digits give 0. Values beyond the 32-bit range are held at its ends.
template <typename Char>
constexpr std::int32_t ReadDecimal32(std::basic_string_view<Char> text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  // Past 2^31 every magnitude gives an end of the range.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = std::min(magnitude * 10 + (text[i] - '0'), kLimit);
  }
  return Saturate32(negative ? -magnitude : magnitude);
}

}  // namespace wendalore
