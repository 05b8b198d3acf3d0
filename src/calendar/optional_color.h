// A colour attribute of a layout element.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace wendalore {

struct OptionalColor {
  std::int32_t notGiven = 0;  // 1 when the attribute was absent
  COLORREF value = 0;         // counts when notGiven is 0
};

}  // namespace wendalore
