// GIF through giflib: the first frame on the logical screen, transparent where the graphics
// control extension says so and where the frame does not reach.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/pictures/picture_codecs.h"

namespace wendalore {
namespace {

// An LZW code of b bits (b at most 12) stands for fewer than 2^b pixels: under 2731 a byte.
constexpr std::uint64_t kGifMaxPixelsPerByte = 4096;

// The position never passes the end of the bytes, since GifRead advances it by a clamped count;
// the subtraction there relies on this.
struct GifInput {
  std::string_view bytes;
  std::size_t position = 0;
};

// Near the end of the input this hands over what is left and returns the smaller count: with 3
// bytes left and 10 asked for it returns 3. giflib takes a short count as a failed read, so a
// truncated file ends in GIF_ERROR.
int GifRead(GifFileType* gif, GifByteType* dst, int size) {
  auto* input = static_cast<GifInput*>(gif->UserData);
  if (size <= 0) return 0;
  const std::size_t n =
      std::min(static_cast<std::size_t>(size), input->bytes.size() - input->position);
  std::memcpy(dst, input->bytes.data() + input->position, n);
  input->position += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

}  // namespace

std::unique_ptr<Picture> DecodeGif(std::string_view bytes) {
  GifInput input{bytes};
  int error = 0;
  // giflib keeps the pointer to `input` and reads through it until the close, so `input` is
  // declared first and destroyed last.
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&input, GifRead, &error));
  if (!gif) return nullptr;

  // NO_TRANSPARENT_COLOR is -1, which no pixel index equals, so without a control extension every
  // pixel of the frame is drawn.
  int transparent = NO_TRANSPARENT_COLOR;
  for (bool atImage = false; !atImage;) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return nullptr;
    if (type == IMAGE_DESC_RECORD_TYPE) {
      atImage = true;
    } else if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return nullptr;
      GraphicsControlBlock control;
      // The first byte of a block is its length and the data starts after it. When several control
      // extensions precede the frame, the last one counts.
      if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr &&
          DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
        transparent = control.TransparentColor;
      }
      // The remaining sub-blocks have to be read off, or the next record type would be taken from
      // the middle of this extension.
      while (block != nullptr) {
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return nullptr;
      }
    } else {
      return nullptr;  // the file ends before its first frame
    }
  }
  if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return nullptr;

  const GifImageDesc& frame = gif->Image;
  // A frame's own colour map takes precedence over the screen's.
  const ColorMapObject* colors = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
  // The canvas grows when the frame sticks out of the screen: a screen 10 wide with a frame 5 wide
  // at left 8 gives 13. The copy loop below depends on it to stay inside `pixels`.
  const std::int64_t canvasWidth =
      std::max<std::int64_t>(gif->SWidth, std::int64_t{frame.Left} + frame.Width);
  const std::int64_t canvasHeight =
      std::max<std::int64_t>(gif->SHeight, std::int64_t{frame.Top} + frame.Height);
  if (colors == nullptr || frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 ||
      frame.Top < 0 ||
      !PictureSizeAllowed(canvasWidth, canvasHeight, bytes.size(), kGifMaxPixelsPerByte)) {
    return nullptr;
  }

  const auto frameWidth = static_cast<std::size_t>(frame.Width);
  const auto frameHeight = static_cast<std::size_t>(frame.Height);
  std::vector<GifPixelType> indices(frameWidth * frameHeight);
  // Interlaced frames deliver their rows in four passes.
  static constexpr std::size_t kPassStart[] = {0, 4, 2, 1};
  static constexpr std::size_t kPassStep[] = {8, 8, 4, 2};
  const int passes = frame.Interlace ? 4 : 1;
  // With 10 rows, the passes deliver rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
  // Each row goes straight to its final place, so the copy below need not know about interlacing.
  for (int pass = 0; pass < passes; ++pass) {
    const std::size_t start = frame.Interlace ? kPassStart[pass] : 0;
    const std::size_t step = frame.Interlace ? kPassStep[pass] : 1;
    for (std::size_t y = start; y < frameHeight; y += step) {
      if (DGifGetLine(gif.get(), &indices[y * frameWidth], frame.Width) == GIF_ERROR) {
        return nullptr;
      }
    }
  }

  const auto width = static_cast<std::size_t>(canvasWidth);
  // Zero is a fully transparent pixel; whatever the frame skips or does not cover stays that way.
  std::vector<std::uint32_t> pixels(width * static_cast<std::size_t>(canvasHeight), 0u);
  for (std::size_t y = 0; y < frameHeight; ++y) {
    std::uint32_t* dst = &pixels[(y + static_cast<std::size_t>(frame.Top)) * width +
                                 static_cast<std::size_t>(frame.Left)];
    for (std::size_t x = 0; x < frameWidth; ++x) {
      const int index = indices[y * frameWidth + x];
      if (index == transparent) continue;
      std::uint32_t color = 0xFF000000u;  // an index beyond the colour map is black
      if (index < colors->ColorCount) {
        const GifColorType& c = colors->Colors[index];
        // Red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
        color |= std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
      }
      dst[x] = color;
    }
  }
  return std::make_unique<Picture>(static_cast<int>(canvasWidth), static_cast<int>(canvasHeight),
                                   std::move(pixels));
}

}  // namespace wendalore
