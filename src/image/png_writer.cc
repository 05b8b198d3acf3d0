/*
 * Turns a surface into a PNG by finding an encoder, announcing the image to it, converting the
 * surface's pixels in place and pushing them in one block. Every step that can refuse comes before
 * the conversion, except the push and the final EndImage, so an earlier failure leaves the pixels
 * as they were.
 */
#include "image/png_writer.h"

#include <string>
#include <vector>

#include "platform/paths.h"

namespace wendalore {
namespace {

constexpr std::uint32_t kKeyPixel = PixelOf(kTransparentKey);
constexpr std::uint32_t kTransparentWhite = 0x00FFFFFF;

}  // namespace

std::uint32_t PixelFormatForBits(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1:
      return PixelFormat1bppIndexed;
    case 4:
      return PixelFormat4bppIndexed;
    case 8:
      return PixelFormat8bppIndexed;
    case 16:
      return PixelFormat16bppRGB565;
    case 24:
      return PixelFormat24bppRGB;
    // Covers 32 and every depth not listed above.
    default:
      return PixelFormat32bppARGB;
  }
}

ErrorOr<WrittenFile> WritePng(Surface& surface, const std::u16string& path,
                              ImageEncoderRegistry& registry) {
  const auto fail = [](std::string why) { return Status::Error(std::move(why)); };
  if (!FitsPathBuffer(path)) {
    return fail("the path is longer than " + std::to_string(kPathCapacity - 1) + " characters");
  }
  const BitmapInfoHeader& header = surface.Header();
  const std::int32_t width = header.biWidth;
  const std::int32_t height = header.biHeight;

  const std::vector<ImageCodecInfo> codecs = registry.GetInstalledEncoders();
  // Points into `codecs`, which must therefore live until the encoder has been created.
  const ImageCodecInfo* png = nullptr;
  for (const ImageCodecInfo& codec : codecs) {
    if (codec.mimeType == u"image/png") {
      png = &codec;
      break;
    }
  }
  if (png == nullptr) return fail("no PNG encoder is installed");
  std::unique_ptr<ImageEncoder> encoder = registry.CreateImageEncoderToFile(png->codecId, path);
  if (!encoder) return fail("the PNG encoder cannot write to that path");

  const int bitsPerPixel = surface.BitsPerPixel();
  ImageInfo info;
  info.pixelFormat = PixelFormatForBits(bitsPerPixel);
  info.width = width;
  info.height = height;
  info.flags = SinkFlagsBottomUp | SinkFlagsFullWidth;
  // Only the 32-bit format has an alpha channel to announce.
  if (info.pixelFormat == PixelFormat32bppARGB) info.flags |= SinkFlagsHasAlpha;
  if (Status begun = encoder->BeginImage(info); !begun.ok()) return begun;

  // The last row in memory is the top row of the picture; the negative stride walks upwards.
  const std::int64_t rowBytes = (std::int64_t{width} * bitsPerPixel + 31) / 32 * 4;
  BitmapData data;
  data.width = width;
  data.height = height;
  // Rows are padded to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // units, 12 bytes. The minus sign makes each next row lie lower in memory.
  data.stride = static_cast<std::int32_t>(-rowBytes);
  data.pixelFormat = info.pixelFormat;
  data.scan0 = reinterpret_cast<const unsigned char*>(surface.Bits()) +
               (std::int64_t{height} - 1) * surface.BytesPerRow();

  std::uint32_t* pixel = surface.Bits();
  std::uint32_t* const end = pixel + std::size_t(width) * std::size_t(height);
  if (surface.HasRealAlpha()) {
    // The alpha is the picture's own; a pixel nothing covers is written as the key's would be.
    for (; pixel != end; ++pixel) {
      // Such a pixel may still hold some colour; writing one fixed value makes all invisible
      // pixels equal.
      if ((*pixel >> 24) == 0) *pixel = kTransparentWhite;
    }
  } else {
    // The key is compared on all 32 bits before any alpha is set. A pixel 0x00102030 becomes
    // 0xFF102030, and a key pixel becomes 0x00FFFFFF.
    for (; pixel != end; ++pixel) {
      *pixel = *pixel == kKeyPixel ? kTransparentWhite : *pixel | 0xFF000000u;
    }
  }

  // `data` points at the surface's own memory, so the conversion has to be finished before this
  // call.
  if (Status pushed = encoder->PushPixelData(data); !pushed.ok()) return pushed;
  return encoder->EndImage();
}

}  // namespace wendalore
