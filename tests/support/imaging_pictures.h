// Tiny picture files made in the tests: PNG, JPEG and GIF through the libraries, BMP by hand.
#pragma once

// clang-format off
#include <cstdio>  // before jpeglib.h, which needs FILE and size_t
#include <jpeglib.h>
// clang-format on
#include <gif_lib.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace wendalore {

// rows needs one entry for each of the height rows, each long enough for its packed samples: 5
// palette pixels of 2 bits are 10 bits, so 2 bytes. An interlaced picture takes the same complete
// rows.
struct PngSpec {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlace = false;
  std::vector<std::string> rows = {};                 // packed samples of each row, top row first
  std::vector<png_color> palette = {};                // for PNG_COLOR_TYPE_PALETTE
  std::vector<png_byte> paletteAlpha = {};            // tRNS of a palette
  std::optional<png_color_16> transparentColor = {};  // tRNS of a grey or RGB picture
};

// The io pointer is the output string that MakePng registers with png_set_write_fn.
inline void AppendPngBytes(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), size);
}

// Returns the encoded file, or an empty string when libpng reports an error. The spec is taken by
// value because libpng wants non-const pointers to its rows, palette and alpha bytes.
inline std::string MakePng(PngSpec spec) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows = {};
  for (std::string& row : spec.rows) rows.push_back(reinterpret_cast<png_bytep>(row.data()));
  // libpng reports an error by jumping back here with a nonzero value, which leads to the else
  // branch. The string and the row list are made before this point, so the jump does not skip
  // their destructors.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &out, AppendPngBytes, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
                 spec.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty()) {
      png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    }
    if (!spec.paletteAlpha.empty()) {
      png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()),
                   nullptr);
    }
    if (spec.transparentColor) png_set_tRNS(png, info, nullptr, 0, &*spec.transparentColor);
    // Writes the chunks that come before the pixels, so the palette and transparency must be set
    // by now.
    png_write_info(png, info);
    // Handles the interlace passes itself and reads one row pointer for each row of the declared
    // height.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
  } else {
    out.clear();
  }
  png_destroy_write_struct(&png, &info);
  return out;
}

// `rgb` holds width x height pixels of `components` bytes, top row first.
inline std::string MakeJpeg(int width, int height, int components, bool progressive,
                            const std::string& samples) {
  jpeg_compress_struct cinfo{};
  // cinfo keeps a pointer to this, so it must live until the compressor is destroyed. The standard
  // handler ends the process on a fatal error, so there is no failure result to return.
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer libjpeg allocates the memory itself and leaves it to the caller to free.
  // Pointer and size are final only after jpeg_finish_compress.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  // The defaults store colour at a lower resolution than brightness for RGB input. Factors of 1
  // give each pixel its own colour samples, so neighbouring colours are not averaged together.
  // This must follow jpeg_set_defaults, which would overwrite it.
  for (int i = 0; i < cinfo.num_components; ++i) {
    cinfo.comp_info[i].h_samp_factor = 1;
    cinfo.comp_info[i].v_samp_factor = 1;
  }
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  // libjpeg takes non-const rows, hence the copy. It must hold width x height x components bytes:
  // for 3 pixels of 3 components, scanline 2 starts at byte 18.
  std::string copy = samples;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(
        &copy[std::size_t{cinfo.next_scanline} * static_cast<std::size_t>(width * components)]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string out(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return out;
}

struct GifFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool interlace = false;
  int transparentIndex = -1;               // written in a graphics control extension when >= 0
  std::vector<GifColorType> colors = {};   // local colour map, when not empty
  std::vector<std::uint8_t> indices = {};  // width x height, top row first
};

// Returning the full size tells giflib that the write succeeded; a smaller count would count as an
// error.
inline int AppendGifBytes(GifFileType* gif, const GifByteType* data, int size) {
  static_cast<std::string*>(gif->UserData)
      ->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  return size;
}

// Colour maps must hold a power of two of entries.
inline std::string MakeGif(int screenWidth, int screenHeight,
                           std::vector<GifColorType> screenColors, std::vector<GifFrame> frames) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendGifBytes, &error);
  // Selects GIF89a, the version that defines the graphics control extension used for transparency.
  EGifSetGifVersion(gif, true);
  ColorMapObject* screenMap =
      screenColors.empty()
          ? nullptr
          : GifMakeMapObject(static_cast<int>(screenColors.size()), screenColors.data());
  EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, screenMap);
  // giflib has made its own copy of the map, so this one can go at once. Freeing null does
  // nothing.
  GifFreeMapObject(screenMap);
  for (GifFrame& frame : frames) {
    if (frame.transparentIndex >= 0) {
      // Bit 0 of the first byte switches transparency on, the two zeros are the delay, and the
      // last byte is the transparent index. The extension applies to the image that follows, so it
      // goes out before the image descriptor.
      const GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(frame.transparentIndex)};
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    }
    ColorMapObject* map =
        frame.colors.empty()
            ? nullptr
            : GifMakeMapObject(static_cast<int>(frame.colors.size()), frame.colors.data());
    EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlace, map);
    GifFreeMapObject(map);
    // An interlaced frame's rows go out in the order of the four passes.
    std::vector<int> order;
    if (frame.interlace) {
      for (int pass = 0; pass < 4; ++pass) {
        // For a height of 5 the passes give row 0, then 4, then 2, then 1 and 3.
        static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        for (int y = kStart[pass]; y < frame.height; y += kStep[pass]) order.push_back(y);
      }
    } else {
      for (int y = 0; y < frame.height; ++y) order.push_back(y);
    }
    for (int y : order) {
      EGifPutLine(gif, &frame.indices[static_cast<std::size_t>(y * frame.width)], frame.width);
    }
  }
  EGifCloseFile(gif, &error);
  return out;
}

// MakeBmp writes these fields as given and does not compare them with the rows, so width, height
// and bitCount must be set to match the pixels when a consistent file is wanted.
struct BmpSpec {
  std::uint32_t headerSize = 40;  // 12 for the old core header
  std::int32_t width = 0;
  std::int32_t height = 0;  // negative: rows top-down
  std::uint16_t bitCount = 24;
  std::uint32_t compression = 0;
  std::vector<std::uint32_t> masks = {};    // after a 40-byte header, inside a larger one
  std::vector<std::uint32_t> palette = {};  // 0x00RRGGBB
  std::uint32_t colorsUsed = 0;
  std::vector<std::string> rows = {};  // in file order, without their padding
};

// Appends the low bytes of the value, lowest first: 62 in 4 bytes becomes 3E 00 00 00. A negative
// height cast to unsigned keeps its two's complement bits, so -2 becomes FE FF FF FF.
inline void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

inline std::string MakeBmp(const BmpSpec& spec) {
  std::string header;
  // The core header has 16-bit dimensions and no fields for compression or colours used, so those
  // parts of the spec are ignored here.
  if (spec.headerSize == 12) {
    PutLe(header, 12, 4);
    PutLe(header, static_cast<std::uint32_t>(spec.width), 2);
    PutLe(header, static_cast<std::uint32_t>(spec.height), 2);
    PutLe(header, 1, 2);
    PutLe(header, spec.bitCount, 2);
  } else {
    PutLe(header, spec.headerSize, 4);
    PutLe(header, static_cast<std::uint32_t>(spec.width), 4);
    PutLe(header, static_cast<std::uint32_t>(spec.height), 4);
    PutLe(header, 1, 2);
    PutLe(header, spec.bitCount, 2);
    PutLe(header, spec.compression, 4);
    PutLe(header, 0, 4);
    PutLe(header, 2835, 4);
    PutLe(header, 2835, 4);
    PutLe(header, spec.colorsUsed, 4);
    PutLe(header, 0, 4);
    for (std::uint32_t mask : spec.masks) PutLe(header, mask, 4);
    // Three masks bring the header to 52 bytes. With a headerSize of 40 they stay as extra bytes
    // after it; with 108 they lie inside it and zeros fill the rest.
    if (header.size() < spec.headerSize) header.resize(spec.headerSize, '\0');
  }
  // Low byte first turns 0x00RRGGBB into blue, green, red. The core header's entries stop there,
  // while the others carry a fourth byte.
  for (std::uint32_t color : spec.palette) PutLe(header, color, spec.headerSize == 12 ? 3 : 4);
  std::string pixels;
  for (const std::string& row : spec.rows) {
    pixels += row;
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes and become 12.
    // Rounding the total works because the earlier rows already end on such a multiple.
    pixels.resize((pixels.size() + 3) / 4 * 4, '\0');
  }
  std::string file = "BM";
  PutLe(file, static_cast<std::uint32_t>(14 + header.size() + pixels.size()), 4);
  PutLe(file, 0, 4);
  // Offset of the pixels from the start of the file. By now header also holds masks and palette,
  // so a 40-byte header with 2 palette entries gives 14 + 48 = 62.
  PutLe(file, static_cast<std::uint32_t>(14 + header.size()), 4);
  return file + header + pixels;
}

}  // namespace wendalore
