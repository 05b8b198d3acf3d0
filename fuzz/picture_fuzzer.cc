// Decodes hostile picture bytes and draws the result onto a small surface at an awkward place.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_support.h"
#include "platform/drawing/drawing.h"
#include "platform/drawing/surface.h"
#include "platform/pictures/pictures.h"

using namespace wendalore;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Watch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::WatchedInput watched;
  // Created on the first input and shared by all later ones; the surface and drawing context are
  // made anew for each picture.
  static const std::unique_ptr<Graphics> graphics = CreateGraphics();
  ErrorOr<std::unique_ptr<Picture>> decoded =
      DecodePicture(std::string_view(reinterpret_cast<const char*>(data), size));
  // A picture refused says why.
  if (!decoded.ok()) {
    if (decoded.reason().empty()) std::abort();
    return 0;
  }
  const std::unique_ptr<Picture> picture = decoded.release_value();
  if (!picture) std::abort();

  const std::int64_t width = picture->Width();
  const std::int64_t height = picture->Height();
  // The sides are bounded before they are multiplied, and the product is taken in 64 bits at four
  // bytes a pixel.
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
      static_cast<std::uint64_t>(width * height) * 4 > kMaxPictureBytes ||
      picture->Pixels().size() != static_cast<std::size_t>(width * height)) {
    std::abort();
  }

  // Drawn half off the surface, over both the transparent key and drawn pixels.
  const std::unique_ptr<Surface> surface = Surface::Create(17, 13);
  const std::unique_ptr<DrawingContext> dc = graphics->CreateCompatibleDC();
  dc->SelectSurface(surface.get());
  dc->FillRect(RECT{0, 0, 17, 13}, kTransparentKey);
  dc->FillRect(RECT{0, 0, 8, 13}, RGB(10, 20, 30));
  // The input's length picks the place, so a replay draws identically: x runs from -11 to 11 and y
  // from -9 to 9. A size of 25 gives x = -9 and y = -3.
  const int x = static_cast<int>(size % 23) - 11;
  const int y = static_cast<int>(size % 19) - 9;
  dc->DrawPicture(*picture, x, y);
  // Roughly centres the picture on the surface's last pixel, (16, 12), so larger pictures run over
  // the right and bottom edges.
  dc->DrawPicture(*picture, 16 - static_cast<int>(width) / 2, 12 - static_cast<int>(height) / 2);
  dc->SelectSurface(nullptr);
  return 0;
}
