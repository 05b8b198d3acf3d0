// Windows bitmap files: uncompressed 1, 4, 8, 16, 24 and 32 bits a pixel, with or without bit
// fields, rows bottom-up or top-down. Every read is checked against the file's length.
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/pictures/picture_codecs.h"

namespace wendalore {
namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;
constexpr std::uint32_t kOpaque = 0xFF000000u;

// Little-endian reads from the file's bytes. The readers do not check their offsets, so a caller
// must have had a true answer from Has for the range first.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}
  bool Has(std::uint64_t offset, std::uint64_t size) const {
    // Written as a subtraction because offset + size could wrap; the first test keeps the
    // difference from going below zero.
    return offset <= data_.size() && size <= data_.size() - offset;
  }
  // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed and would
  // spoil the bits above it.
  std::uint32_t U8(std::uint64_t at) const { return static_cast<unsigned char>(data_[at]); }
  std::uint32_t U16(std::uint64_t at) const { return U8(at) | U8(at + 1) << 8; }
  std::uint32_t U32(std::uint64_t at) const { return U16(at) | U16(at + 2) << 16; }
  std::size_t size() const { return data_.size(); }

 private:
  std::string_view data_;
};

struct Masks {
  std::uint32_t red = 0;
  std::uint32_t green = 0;
  std::uint32_t blue = 0;
  std::uint32_t alpha = 0;
};

// The masked field of `pixel` scaled to 0..255.
std::uint32_t Channel(std::uint32_t pixel, std::uint32_t mask) {
  // An empty mask would give a shift of 32 and a division by zero below.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const std::uint64_t max = mask >> shift;
  const std::uint64_t value = (pixel & mask) >> shift;
  // Adding max / 2 rounds to nearest: 16 in a 5-bit field gives (4080 + 15) / 31 = 132. The 64-bit
  // operands keep value * 255 from overflowing under a wide mask.
  return static_cast<std::uint32_t>((value * 255 + max / 2) / max);
}

std::uint32_t FromMasks(std::uint32_t pixel, const Masks& m) {
  const std::uint32_t alpha = m.alpha != 0 ? Channel(pixel, m.alpha) : 255;
  return alpha << 24 | Channel(pixel, m.red) << 16 | Channel(pixel, m.green) << 8 |
         Channel(pixel, m.blue);
}

}  // namespace

std::unique_ptr<Picture> DecodeBmp(std::string_view data) {
  const Bytes bytes(data);
  // The 14-byte file header and the 4-byte size field of the header after it, both needed for the
  // next two reads.
  if (!bytes.Has(0, 18)) return nullptr;
  const std::uint64_t pixelOffset = bytes.U32(10);
  const std::uint64_t headerSize = bytes.U32(14);
  // Covers the fixed fields read below: a 12-byte header ends at offset 26 and a 40-byte one at
  // 54, past the last field each branch reads.
  if (!bytes.Has(14, headerSize)) return nullptr;

  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint32_t bitCount = 0;
  std::uint32_t compression = kBiRgb;
  std::uint64_t colorsUsed = 0;
  std::uint64_t paletteEntrySize = 4;
  if (headerSize == 12) {  // the old core header: 16-bit sizes, 3-byte palette entries
    width = bytes.U16(18);
    height = bytes.U16(20);
    bitCount = bytes.U16(24);
    paletteEntrySize = 3;
  } else if (headerSize >= 40) {
    width = static_cast<std::int32_t>(bytes.U32(18));
    height = static_cast<std::int32_t>(bytes.U32(22));
    bitCount = bytes.U16(28);
    compression = bytes.U32(30);
    colorsUsed = bytes.U32(46);
  } else {
    return nullptr;
  }
  const bool topDown = height < 0;
  // The height is held in 64 bits, so even the lowest 32-bit value can be negated.
  if (topDown) height = -height;

  Masks masks;
  bool guessAlpha = false;  // 32-bit BI_RGB: the top byte is alpha only when any is non-zero
  if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
    if (bitCount != 16 && bitCount != 32) return nullptr;
    // In a 40-byte header the masks follow it; larger headers hold them.
    const bool withAlpha = compression == kBiAlphaBitfields || headerSize >= 56;
    // 54 is 14 + 40: just behind a 40-byte header, or inside a larger one. Only the first case can
    // reach past the header already checked, hence the test that follows.
    const std::uint64_t at = 54;
    if (!bytes.Has(at, withAlpha ? 16 : 12)) return nullptr;
    masks = {bytes.U32(at), bytes.U32(at + 4), bytes.U32(at + 8),
             withAlpha ? bytes.U32(at + 12) : 0};
  } else if (compression != kBiRgb) {
    return nullptr;
  } else if (bitCount == 16) {
    masks = {0x7C00, 0x03E0, 0x001F, 0};
  } else if (bitCount == 32) {
    masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    guessAlpha = true;
  }
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
      bitCount != 32) {
    return nullptr;
  }

  // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, which round up to 3
  // words or 12 bytes.
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4;
  // The pixel rows are checked here as one block; the loop below reads them without a test of its
  // own.
  if (!PictureSizeAllowed(width, height, bytes.size(), 8) ||
      !bytes.Has(pixelOffset, stride * static_cast<std::uint64_t>(height))) {
    return nullptr;
  }

  std::vector<std::uint32_t> palette;
  if (bitCount <= 8) {
    const std::uint64_t maxColors = std::uint64_t{1} << bitCount;
    const std::uint64_t count = colorsUsed == 0 || colorsUsed > maxColors ? maxColors : colorsUsed;
    // Sized for the largest index the bit depth can express, not for the count in the file, so
    // that a pixel's index stays inside the table.
    palette.assign(maxColors, kOpaque);  // entries the file lacks are black
    const std::uint64_t start = 14 + headerSize;
    // Three bytes are enough for an entry, as the fourth is not read. A palette cut short by the
    // end of the file ends the loop without failing the picture.
    for (std::uint64_t i = 0; i < count && bytes.Has(start + i * paletteEntrySize, 3); ++i) {
      const std::uint64_t at = start + i * paletteEntrySize;
      palette[i] = kOpaque | bytes.U8(at + 2) << 16 | bytes.U8(at + 1) << 8 | bytes.U8(at);
    }
  }

  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  std::vector<std::uint32_t> pixels(w * h);
  bool anyAlpha = false;
  for (std::size_t row = 0; row < h; ++row) {
    const std::uint64_t src = pixelOffset + row * stride;
    // Bottom-up files store the last row first, so their row 0 goes to h - 1.
    std::uint32_t* dst = &pixels[(topDown ? row : h - 1 - row) * w];
    for (std::size_t x = 0; x < w; ++x) {
      std::uint32_t out = 0;
      switch (bitCount) {
        case 1:
        case 4:
        case 8: {
          const std::uint64_t bit = x * bitCount;
          const std::uint32_t byte = bytes.U8(src + bit / 8);
          // The leftmost pixel is in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
          // 0.
          const std::uint32_t index = (byte >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
          out = palette[index];
          break;
        }
        case 16:
          out = FromMasks(bytes.U16(src + x * 2), masks);
          break;
        case 24:
          out = kOpaque | bytes.U8(src + x * 3 + 2) << 16 | bytes.U8(src + x * 3 + 1) << 8 |
                bytes.U8(src + x * 3);
          break;
        case 32:
          out = FromMasks(bytes.U32(src + x * 4), masks);
          anyAlpha = anyAlpha || (out >> 24) != 0;
          break;
      }
      dst[x] = out;
    }
  }
  // With alpha zero everywhere the picture would be wholly invisible, so the top byte is taken as
  // unused. Alpha given by the file's own masks is left as it is, even when all zero.
  if (guessAlpha && !anyAlpha) {
    for (std::uint32_t& p : pixels) p |= kOpaque;
  }
  return std::make_unique<Picture>(static_cast<int>(width), static_cast<int>(height),
                                   std::move(pixels));
}

}  // namespace wendalore
