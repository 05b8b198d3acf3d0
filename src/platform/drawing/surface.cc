/*
 * Checks the size, then builds the header, then allocates zeroed pixels, returning null if any
 * step fails.
 */
#include "platform/drawing/surface.h"

#include <new>

namespace wendalore {

Surface::Surface(int width, int height) {
  header_.biWidth = width;
  header_.biHeight = height;
  // Create's area limit keeps this within 32 bits: at most 67108864 pixels times 4 is 268435456.
  header_.biSizeImage = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height) * 4;
}

std::unique_ptr<Surface> Surface::Create(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide ||
      static_cast<long long>(width) * height > kMaxSurfacePixels) {
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<Surface> surface(new (std::nothrow) Surface(width, height));
  if (!surface) return nullptr;
  try {
    surface->pixels_.assign(static_cast<std::size_t>(width) * height, 0u);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return surface;
}

}  // namespace wendalore
