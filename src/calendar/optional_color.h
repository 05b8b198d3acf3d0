// A colour attribute of a layout element.
#pragma once

#include <optional>

#include "platform/types.h"

namespace wendalore {

// Empty when the attribute is absent.
using OptionalColor = std::optional<COLORREF>;

}  // namespace wendalore
